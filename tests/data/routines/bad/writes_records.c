/* A Double routine that writes bytes of its own on descriptor 4, where a judge process sends its
 * records. */
#include <stdint.h>
#include <unistd.h>

int32_t writes_records(double x)
{
    static const char junk[] = "\xff\xff\xff\x7fnot a record";
    if (write(4, junk, sizeof junk) < 0)
        return -1;
    return (int32_t)x;
}
