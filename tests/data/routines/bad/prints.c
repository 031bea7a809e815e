/* A Double routine, a plain cast otherwise, that prints a line on every call. */
#include <stdint.h>
#include <stdio.h>

int32_t prints(double x)
{
    printf("called with %.17g\n", x);
    return (int32_t)x;
}
