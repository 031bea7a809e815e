/* A Double routine whose call to memcpy faults inside the C library. */
#include <stdint.h>
#include <string.h>

void* volatile nowhere = 0;
/* Called through a pointer, so that the compiler cannot turn the copy into a move of its own. */
void* (*volatile copy)(void*, const void*, size_t) = memcpy;

int32_t memcpy_fault(double x)
{
    copy(nowhere, &x, sizeof x);
    return (int32_t)x;
}
