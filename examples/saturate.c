/* A saturating conversion, as a game engine or a language runtime might want: out-of-range
 * inputs clamp to the nearest end of the range and NaN gives 0, without a fault: the
 * "saturate" contract.
 *
 *   trunc32bench-batch --routine single=examples/saturate.c,contract=saturate --validate all
 */
#include <stdint.h>

int32_t trunc_saturate(float x)
{
    if (x != x)
        return 0;
    if (x >= 2147483648.0f)
        return INT32_MAX;
    if (x < -2147483648.0f)
        return INT32_MIN;
    return (int32_t)x;
}
