#include "fpcontrol/AsmLeaf.inc"

/* Every call of a routine under validation goes through one of these (but the sweeps', which make
 * the same frame themselves, CheckedCall.inc), inside the calling convention's frame: the callee-saved registers hold values of our own and canary words sit
 * above the argument area; after the call (and an FWAIT, so that an exception the routine left
 * pending fires here) the registers, the canaries, the direction flag, the control word, TOP and
 * MXCSR's control bits are compared, and the tag word in the full invokers. Whatever changed is
 * stored in a CallFrameReport, the caller's state is put back, and Trunc32CheckCallFrame throws.
 * The fast invokers leave MXCSR and the tag word to their callers, who read them once per run.
 * Each call is made under the thread's checkpoint: a routine that crashes or hangs comes back
 * to the return address here, as if it had returned into a raise. */

#define ROUTINE     160
#define FRAME       184    /* six pushes and this keep the stack aligned at the call */

/* A CallerState (Invokers.h): the status word, the control word, MXCSR. */
#define CS_STATUS   0
#define CS_WORD     2
#define CS_MXCSR    4

#include "candidates/CheckedCall.inc"
#include "fpcontrol/CallCheckpoint.inc"

/* name(routine, x): the routine on *x inside the frame (CheckedCall.inc); full also compares
 * MXCSR and the tag word. The canaries sit right above the argument area: at 16 after an
 * Extended, at 0 otherwise. With given, name(routine, x, state): the status word, the control
 * word and MXCSR before the call come from the CallerState at rdx, read once by a caller that
 * makes many calls (FNSTSW and STMXCSR cost about 5 ns each on some processors, more than a
 * routine). */
.macro INVOKER name, copy, full, canary, type, given=0
LEAF(\name)
    SAVE_CALLEE_SAVED
    subq    $FRAME, %rsp         /* 184: aligned at the call with the six pushes */
    .cfi_adjust_cfa_offset FRAME
    \copy
    movq    %rdi, ROUTINE(%rsp)
    .if \given
    movzwl  CS_WORD(%rdx), %eax
    movw    %ax, R_WORD0(%rsp)
    movzwl  CS_STATUS(%rdx), %eax
    movw    %ax, R_STATUS0(%rsp)
    .else
    fnstcw  R_WORD0(%rsp)
    fnstsw  R_STATUS0(%rsp)
    .endif
    .if \full
    stmxcsr R_MXCSR0(%rsp)
    .endif
    SET_CANARY_WORDS \canary
    SET_CANARIES
    .if \given
    movl    CS_MXCSR(%rdx), %r8d
    movzwl  CS_WORD(%rdx), %r9d
    ARM_CHECKPOINT 7f, %rdi, %rsi, \type, , %r8d, %r9w
    .else
    ARM_CHECKPOINT 7f, %rdi, %rsi, \type
    .endif
    call    *ROUTINE(%rsp)
7:  DISARM_CHECKPOINT
    CHECK_FRAME \full, \canary, 9f
8:  movl    RESULT(%rsp), %eax
    movzwl  R_STATUS1(%rsp), %edx  /* the status word as the call left it, for callers that judge it */
    .cfi_remember_state
    addq    $FRAME, %rsp
    .cfi_adjust_cfa_offset -FRAME
    RESTORE_CALLEE_SAVED
    ret
    .cfi_restore_state
9:  REPORT_BROKEN_FRAME \full, \canary
    jmp     8b
END_LEAF(\name)
.endm

/* InvokeExtended(routine, x): the 80 bits at x copied into the argument area, the full frame. */
INVOKER InvokeExtended, COPY_EXTENDED, 1, 16, CK_EXTENDED
/* InvokeDouble(routine, x): the double at x in xmm0, the full frame. */
INVOKER InvokeDouble, COPY_DOUBLE, 1, 0, CK_DOUBLE
/* InvokeSingle(routine, x): the single at x in xmm0, the full frame. */
INVOKER InvokeSingle, COPY_SINGLE, 1, 0, CK_SINGLE
/* The same without MXCSR and the tag word, for the sweeps and the walk. */
INVOKER InvokeFastExtended, COPY_EXTENDED, 0, 16, CK_EXTENDED
INVOKER InvokeFastDouble, COPY_DOUBLE, 0, 0, CK_DOUBLE
INVOKER InvokeFastSingle, COPY_SINGLE, 0, 0, CK_SINGLE
/* The same with only the caller's state given, for calls one at a time in a run, the list calls. */
INVOKER InvokeFastExtendedWithState, COPY_EXTENDED, 0, 16, CK_EXTENDED, 1
INVOKER InvokeFastDoubleWithState, COPY_DOUBLE, 0, 0, CK_DOUBLE, 1
INVOKER InvokeFastSingleWithState, COPY_SINGLE, 0, 0, CK_SINGLE, 1

END_OF_ASM_UNIT
