/* A Double routine that waits in pause() for ever: no signal ends its wait. */
#include <stdint.h>
#include <unistd.h>

int32_t blocks_in_pause(double x)
{
    for (;;)
        pause();
    return (int32_t)x;
}
