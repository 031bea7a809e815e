/* A Double routine that never returns. */
#include <stdint.h>

int32_t endless_loop(double x)
{
    volatile double y = x;
    for (;;)
        y = y + 1.0;
    return 0;
}
