/* A Double routine that ends the process on its first call (END: exit(0), _exit(3), abort(),
 * raise(SIGKILL)), or while it loads when IN_CONSTRUCTOR is defined. */
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

static void end_now(void) { END; }

#ifdef IN_CONSTRUCTOR
__attribute__((constructor)) static void at_load(void) { end_now(); }
#endif

int32_t ends_process(double x)
{
    end_now();
    return (int32_t)x;
}
