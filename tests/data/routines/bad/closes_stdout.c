/* A Double routine, a plain cast otherwise, that closes descriptor 1 on its first call. */
#include <stdint.h>
#include <unistd.h>

int32_t closes_stdout(double x)
{
    static int closed;
    if (!closed)
        closed = close(1) == 0;
    return (int32_t)x;
}
