/* Loops that call a routine through its pointer on each value of an array, as a benchmark's
 * inner loop would, with one FWAIT after the last call rather than one per call. Each returns
 * the sum of the results, so that none of the calls can be left out. */
#include "fpcontrol/AsmLeaf.inc"

/* rbx walks the values, r12 marks their end, r13 holds the routine, r14d the sum. Four pushes
 * leave the stack 8 off its 16-byte alignment; frame (8 mod 16) puts it back. */
.macro CALL_EACH name, width, frame, pass
LEAF(\name)
    SAVE    rbx
    SAVE    r12
    SAVE    r13
    SAVE    r14
    subq    $\frame, %rsp
    .cfi_adjust_cfa_offset \frame
    movq    %rdi, %r13
    movq    %rsi, %rbx
    imulq   $\width, %rdx
    leaq    (%rsi,%rdx), %r12
    xorl    %r14d, %r14d
1:  \pass
    call    *%r13
    addl    %eax, %r14d
    addq    $\width, %rbx
    cmpq    %r12, %rbx
    jb      1b
    fwait
    movl    %r14d, %eax
    addq    $\frame, %rsp
    .cfi_adjust_cfa_offset -\frame
    RESTORE r14
    RESTORE r13
    RESTORE r12
    RESTORE rbx
    ret
END_LEAF(\name)
.endm

/* An Extended goes by value in the argument area at the stack pointer, copied for each call. */
.macro PASS_EXTENDED
    movq    (%rbx), %rax
    movq    %rax, (%rsp)
    movzwl  8(%rbx), %eax
    movq    %rax, 8(%rsp)
.endm

.macro PASS_DOUBLE
    movsd   (%rbx), %xmm0
.endm

.macro PASS_SINGLE
    movss   (%rbx), %xmm0
.endm

CALL_EACH CallExtendedEach, 16, 24, PASS_EXTENDED
CALL_EACH CallDoubleEach,    8,  8, PASS_DOUBLE
CALL_EACH CallSingleEach,    4,  8, PASS_SINGLE

END_OF_ASM_UNIT
