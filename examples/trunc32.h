/* For routines loaded by trunc32bench and trunc32bench-batch (--routine). */
#ifndef TRUNC32_H
#define TRUNC32_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Refuses the input as the built-in routines do, with the tool's integer-overflow error. Call it
 * as the routine's last act, "return trunc32_raise_integer_overflow();": while the tool counts
 * refusals instead of raising them it returns INT32_MIN, otherwise it does not return, and the
 * routine's frames are left without being unwound (they need no call-frame information). The
 * tool's executables provide it; link nothing for it. */
int32_t trunc32_raise_integer_overflow(void);

#ifdef __cplusplus
}
#endif

#endif
