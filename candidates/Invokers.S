#include "fpcontrol/AsmLeaf.inc"

/* Every call of a routine under validation goes through one of these, inside the calling
 * convention's frame: the callee-saved registers hold values of our own and canary words sit
 * above the argument area; after the call (and an FWAIT, so that an exception the routine left
 * pending fires here) the registers, the canaries, the direction flag, the control word, TOP and
 * MXCSR's control bits are compared, and the tag word in the full invokers. Whatever changed is
 * stored in a CallFrameReport, the caller's state is put back, and Trunc32CheckCallFrame throws.
 * The fast invokers leave MXCSR and the tag word to their callers, who read them once per run.
 * Each call is made under the thread's checkpoint: a routine that crashes or hangs comes back
 * to the return address here, as if it had returned into a raise. */

#define ARGS        0      /* the by-value argument area, the callee's (an Extended's 16 bytes) */
#define REPORT      32     /* a CallFrameReport, 96 bytes */
#define ENV         128    /* FNSTENV's 28 bytes */
#define ROUTINE     160
#define RESULT      168
#define FRAME       184    /* six pushes and this keep the stack aligned at the call */

#define R_REGS      REPORT+0
#define R_CANARIES  REPORT+48
#define R_MOVED     REPORT+64
#define R_MXCSR0    REPORT+72
#define R_MXCSR1    REPORT+76
#define R_WORD0     REPORT+80
#define R_WORD1     REPORT+82
#define R_STATUS0   REPORT+84
#define R_STATUS1   REPORT+86
#define R_TAG       REPORT+88
#define R_DF        REPORT+90

/* A CallerState (Invokers.h): the status word, the control word, MXCSR, whether the checkpoint
 * is primed. */
#define CS_STATUS   0
#define CS_WORD     2
#define CS_MXCSR    4
#define CS_PRIMED   8

#include "candidates/CallFrame.inc"
#include "fpcontrol/CallCheckpoint.inc"

.macro COPY_EXTENDED
    movq    (%rsi), %rax
    movq    %rax, ARGS(%rsp)
    movzwl  8(%rsi), %eax
    movq    %rax, ARGS+8(%rsp)
.endm

.macro COPY_DOUBLE
    movsd   (%rsi), %xmm0
.endm

.macro COPY_SINGLE
    movss   (%rsi), %xmm0
.endm

.macro EXPECT reg, value
    movabsq $\value, %rax
    cmpq    %rax, %\reg
    jne     9f
.endm

/* name(routine, x): the routine on *x inside the frame; full also compares MXCSR and the tag word.
 * The canaries sit right above the argument area: at 16 after an Extended, at 0 otherwise. With
 * given, name(routine, x, state): the status word, the control word and MXCSR before the call
 * come from the CallerState at rdx, read once by a caller that makes many calls (FNSTSW and
 * STMXCSR cost about 5 ns each on some processors, more than a routine). With held too, for a loop of calls: the
 * caller holds the frame's values in the callee-saved registers across its loop (they are
 * neither saved nor set here), and after the first call the checkpoint is only brought up to
 * date: the caller resets primed whenever anything else may have armed it. */
.macro INVOKER name, copy, full, canary, type, given=0, held=0
CANARY0 = \canary
CANARY1 = \canary + 8
LEAF(\name)
    .if !\held
    SAVE_CALLEE_SAVED
    .endif
    subq    $FRAME, %rsp         /* 184: aligned at the call with the six pushes or without */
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
    movabsq $CANARY_WORD, %rax
    movq    %rax, CANARY0(%rsp)
    movq    %rax, CANARY1(%rsp)
    .if !\held
    SET_CANARIES
    .endif
    .if \held
    /* armed whole by this invoker from this frame since the caller last reset primed: only what
     * changes from call to call */
    cmpl    $0, CS_PRIMED(%rdx)
    je      6f
    CHECKPOINT_ADDRESS
    movq    %rdi, CK_ROUTINE(%r11)
    movq    %rsi, CK_INPUT(%r11)
    incq    CK_ARMS(%r11)
    movq    %rsp, CK_STACK_POINTER(%r11)
    jmp     5f
6:  movl    CS_MXCSR(%rdx), %r8d
    movzwl  CS_WORD(%rdx), %r9d
    ARM_CHECKPOINT 7f, %rdi, %rsi, \type, , %r8d, %r9w
    movl    $1, CS_PRIMED(%rdx)
5:
    .elseif \given
    movl    CS_MXCSR(%rdx), %r8d
    movzwl  CS_WORD(%rdx), %r9d
    ARM_CHECKPOINT 7f, %rdi, %rsi, \type, , %r8d, %r9w
    .else
    ARM_CHECKPOINT 7f, %rdi, %rsi, \type
    .endif
    call    *ROUTINE(%rsp)
7:  DISARM_CHECKPOINT
    fwait
    movl    %eax, RESULT(%rsp)
    /* the flags kept for the direction flag's test: the checks before it use no string
     * instruction, and a set flag goes to the broken path, which clears it first (CLD costs
     * about a nanosecond on some processors, as much as the test) */
    pushfq
    popq    %rcx
    fnstcw  R_WORD1(%rsp)
    fnstsw  %ax
    movw    %ax, R_STATUS1(%rsp)
    xorw    R_STATUS0(%rsp), %ax   /* TOP as before the call */
    .if !\full
    testw   $0x3800, %ax
    jnz     9f
    .endif
    .if \full
    stmxcsr R_MXCSR1(%rsp)
    fnstenv ENV(%rsp)
    fldcw   R_WORD1(%rsp)        /* FNSTENV masked every exception */
    movzwl  ENV+8(%rsp), %eax
    movw    %ax, R_TAG(%rsp)
    cmpw    $0xFFFF, %ax
    jne     9f
    movl    R_MXCSR1(%rsp), %eax
    xorl    R_MXCSR0(%rsp), %eax
    testl   $0xFFC0, %eax
    jnz     9f
    .endif
    .if \full
    movzwl  R_STATUS1(%rsp), %eax
    xorw    R_STATUS0(%rsp), %ax
    testw   $0x3800, %ax
    jnz     9f
    .endif
    testl   $0x400, %ecx
    jnz     9f
    movzwl  R_WORD1(%rsp), %eax
    cmpw    R_WORD0(%rsp), %ax
    jne     9f
    EXPECT  rbx, CANARY_RBX
    EXPECT  rbp, CANARY_RBP
    EXPECT  r12, CANARY_R12
    EXPECT  r13, CANARY_R13
    EXPECT  r14, CANARY_R14
    EXPECT  r15, CANARY_R15
    movabsq $CANARY_WORD, %rax
    cmpq    %rax, CANARY0(%rsp)
    jne     9f
    cmpq    %rax, CANARY1(%rsp)
    jne     9f
8:  movl    RESULT(%rsp), %eax
    movzwl  R_STATUS1(%rsp), %edx  /* the status word as the call left it, for callers that judge it */
    .cfi_remember_state
    addq    $FRAME, %rsp
    .cfi_adjust_cfa_offset -FRAME
    .if !\held
    RESTORE_CALLEE_SAVED
    .endif
    ret
    .cfi_restore_state
9:  /* Broken: everything into the report, the caller's state back, then the throw. */
    cld
    movq    %rbx, R_REGS+0(%rsp)
    movq    %rbp, R_REGS+8(%rsp)
    movq    %r12, R_REGS+16(%rsp)
    movq    %r13, R_REGS+24(%rsp)
    movq    %r14, R_REGS+32(%rsp)
    movq    %r15, R_REGS+40(%rsp)
    movq    CANARY0(%rsp), %rax
    movq    %rax, R_CANARIES(%rsp)
    movq    CANARY1(%rsp), %rax
    movq    %rax, R_CANARIES+8(%rsp)
    movq    $0, R_MOVED(%rsp)
    shrl    $10, %ecx
    andl    $1, %ecx
    movw    %cx, R_DF(%rsp)
    .if \full
    stmxcsr R_MXCSR1(%rsp)
    .else
    stmxcsr R_MXCSR0(%rsp)       /* not compared here: the caller's to read and put back */
    stmxcsr R_MXCSR1(%rsp)
    .endif
    /* a fresh x87 environment: the word before, TOP before, every register empty */
    fnstenv ENV(%rsp)
    .if !\full
    movzwl  ENV+8(%rsp), %eax
    movw    %ax, R_TAG(%rsp)
    .endif
    movzwl  R_WORD0(%rsp), %eax
    movw    %ax, ENV(%rsp)
    movzwl  ENV+4(%rsp), %eax
    andl    $~0x3800, %eax
    movzwl  R_STATUS0(%rsp), %ecx
    andl    $0x3800, %ecx
    orl     %ecx, %eax
    movw    %ax, ENV+4(%rsp)
    movw    $0xFFFF, ENV+8(%rsp)
    fldenv  ENV(%rsp)
    /* MXCSR's control bits as they were, its flags as the call left them */
    movl    R_MXCSR0(%rsp), %eax
    andl    $0xFFC0, %eax
    movl    R_MXCSR1(%rsp), %ecx
    andl    $0x3F, %ecx
    orl     %ecx, %eax
    movl    %eax, ENV(%rsp)
    ldmxcsr ENV(%rsp)
    leaq    REPORT(%rsp), %rdi
    call    Trunc32CheckCallFrame
    .if \held
    SET_CANARIES                 /* kept: the caller's loop goes on holding them */
    .endif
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
/* The same for a loop that holds the frame's registers and gives the caller's state, the sweeps. */
INVOKER InvokeFastExtendedFromLoop, COPY_EXTENDED, 0, 16, CK_EXTENDED, 1, 1
INVOKER InvokeFastDoubleFromLoop, COPY_DOUBLE, 0, 0, CK_DOUBLE, 1, 1
INVOKER InvokeFastSingleFromLoop, COPY_SINGLE, 0, 0, CK_SINGLE, 1, 1
/* The same with only the caller's state given, for calls one at a time in a run, the list calls. */
INVOKER InvokeFastExtendedWithState, COPY_EXTENDED, 0, 16, CK_EXTENDED, 1
INVOKER InvokeFastDoubleWithState, COPY_DOUBLE, 0, 0, CK_DOUBLE, 1
INVOKER InvokeFastSingleWithState, COPY_SINGLE, 0, 0, CK_SINGLE, 1

END_OF_ASM_UNIT
