/* Wrong on purpose: CVTSD2SI rounds by MXCSR's rounding (to nearest by default) instead of
 * truncating, so 1.5 gives 2. The tool's diagnosis says where and how it fails.
 *
 *   trunc32bench-batch --routine double=examples/nearest.c,contract=indefinite --validate double
 */
#include <emmintrin.h>
#include <stdint.h>

int32_t trunc_nearest(double x)
{
    return _mm_cvtsd_si32(_mm_set_sd(x));
}
