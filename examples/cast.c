/* A plain C cast. With SSE2 it compiles to CVTTSD2SI, which truncates and gives 0x80000000 for
 * every input it cannot convert (out of range, infinite or NaN) without a fault: the
 * "indefinite" contract.
 *
 *   trunc32bench-batch --routine double=examples/cast.c,contract=indefinite --validate all
 */
#include <stdint.h>

int32_t trunc_cast(double x)
{
    return (int32_t)x;
}
