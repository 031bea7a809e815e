/* A Double routine that answers which of the descriptors 0 to 30 are open in its process, as a
 * bit mask, whatever its input. */
#include <fcntl.h>
#include <stdint.h>

int32_t open_descriptors(double x)
{
    (void)x;
    int32_t open = 0;
    for (int fd = 0; fd <= 30; ++fd)
        if (fcntl(fd, F_GETFD) != -1)
            open |= (int32_t)1 << fd;
    return open;
}
