/* The yardstick of validation_suite_bench: the values of the validation sweeps made by hand, with
 * the calls they take and nothing more. Per value: x compared with the bound in the x87; the
 * reference and then the candidate called on x, the same on -x (the reference's by FCHS, the
 * candidate's by its sign bit); x stepped in the x87 and stored back at its width. A step that
 * leaves x's bits as they were ends the sweep, as the bound does. No result is compared. */
#include "fpcontrol/AsmLeaf.inc"

/* Kept across the calls: rbx &x, r12 the factor or step, r13 the bound, r14 the candidate's slot,
 * r15 the values visited. Five pushes leave the stack aligned for the calls; frame is 16 where an
 * Extended goes by value, 0 otherwise. */
.macro HAND_SAVE frame
    SAVE    rbx
    SAVE    r12
    SAVE    r13
    SAVE    r14
    SAVE    r15
    subq    $\frame, %rsp
    .cfi_adjust_cfa_offset \frame
.endm

.macro HAND_RESTORE frame
    addq    $\frame, %rsp
    .cfi_adjust_cfa_offset -\frame
    RESTORE r15
    RESTORE r14
    RESTORE r13
    RESTORE r12
    RESTORE rbx
.endm

/* The candidate's argument: an Extended copied into the argument area, a Double or Single in
 * xmm0; with negate 1, its sign bit flipped on the way. */
.macro HAND_EXTENDED negate
    movq    (%rbx), %rax
    movq    %rax, (%rsp)
    movzwl  8(%rbx), %eax
    .if \negate
    xorl    $0x8000, %eax
    .endif
    movq    %rax, 8(%rsp)
    call    *(%r14)
.endm

.macro HAND_DOUBLE negate
    .if \negate
    movq    (%rbx), %rax
    btcq    $63, %rax
    movq    %rax, %xmm0
    .else
    movsd   (%rbx), %xmm0
    .endif
    call    *(%r14)
.endm

.macro HAND_SINGLE negate
    .if \negate
    movl    (%rbx), %eax
    xorl    $0x80000000, %eax
    movd    %eax, %xmm0
    .else
    movss   (%rbx), %xmm0
    .endif
    call    *(%r14)
.endm

/* The step: st(0) := x op operand. */
.macro HAND_MUL_EXTENDED
    fldt    (%r12)
    fmulp
.endm

/* x's bits before the step, and the jump back when the step changed them. */
.macro HAND_KEEP_BITS_EXTENDED
    movq    (%rbx), %rax
    movzwl  8(%rbx), %ecx
.endm

.macro HAND_ADVANCED_EXTENDED
    cmpq    (%rbx), %rax
    jne     1b
    cmpw    8(%rbx), %cx
    jne     1b
.endm

.macro HAND_KEEP_BITS_DOUBLE
    movq    (%rbx), %rax
.endm

.macro HAND_ADVANCED_DOUBLE
    cmpq    (%rbx), %rax
    jne     1b
.endm

.macro HAND_KEEP_BITS_SINGLE
    movl    (%rbx), %eax
.endm

.macro HAND_ADVANCED_SINGLE
    cmpl    (%rbx), %eax
    jne     1b
.endm

/* name(x, operand, bound, slot): the sweep from *x; returns the number of values visited. */
.macro HAND_SWEEP name, load, store, loadBound, step, frame, pass, keepBits, advanced
LEAF(\name)
    HAND_SAVE \frame
    movq    %rdi, %rbx
    movq    %rsi, %r12
    movq    %rdx, %r13
    movq    %rcx, %r14
    xorl    %r15d, %r15d
1:  \loadBound (%r13)
    \load   (%rbx)
    fcomip  %st(1), %st
    fstp    %st(0)
    jae     2f
    incq    %r15
    \load   (%rbx)
    subq    $64, %rsp           /* its red zone apart from the candidate's */
    .cfi_adjust_cfa_offset 64
    call    RtlTrunc
    addq    $64, %rsp
    .cfi_adjust_cfa_offset -64
    \pass   0
    \load   (%rbx)
    fchs
    subq    $64, %rsp           /* its red zone apart from the candidate's */
    .cfi_adjust_cfa_offset 64
    call    RtlTrunc
    addq    $64, %rsp
    .cfi_adjust_cfa_offset -64
    \pass   1
    \keepBits
    \load   (%rbx)
    \step
    \store  (%rbx)
    \advanced
2:  fwait
    movq    %r15, %rax
    HAND_RESTORE \frame
    ret
END_LEAF(\name)
.endm

HAND_SWEEP HandGrowthExtended, fldt, fstpt, fldt, HAND_MUL_EXTENDED, 16, HAND_EXTENDED, HAND_KEEP_BITS_EXTENDED, HAND_ADVANCED_EXTENDED
HAND_SWEEP HandStepsExtended, fldt, fstpt, fldt, "fadds (%r12)", 16, HAND_EXTENDED, HAND_KEEP_BITS_EXTENDED, HAND_ADVANCED_EXTENDED
HAND_SWEEP HandGrowthDouble, fldl, fstpl, fldl, "fmull (%r12)", 0, HAND_DOUBLE, HAND_KEEP_BITS_DOUBLE, HAND_ADVANCED_DOUBLE
HAND_SWEEP HandStepsDouble, fldl, fstpl, fldl, "fadds (%r12)", 0, HAND_DOUBLE, HAND_KEEP_BITS_DOUBLE, HAND_ADVANCED_DOUBLE
HAND_SWEEP HandGrowthSingle, flds, fstps, fldt, "fmuls (%r12)", 0, HAND_SINGLE, HAND_KEEP_BITS_SINGLE, HAND_ADVANCED_SINGLE
HAND_SWEEP HandStepsSingle, flds, fstps, fldt, "fadds (%r12)", 0, HAND_SINGLE, HAND_KEEP_BITS_SINGLE, HAND_ADVANCED_SINGLE
HAND_SWEEP HandStepsSingleToSingle, flds, fstps, flds, "fadds (%r12)", 0, HAND_SINGLE, HAND_KEEP_BITS_SINGLE, HAND_ADVANCED_SINGLE

/* name(x, slot): one call of the candidate on *x, for the probes and the control-word calls; the
 * FWAIT raises here what a refusing candidate left pending. */
LEAF(HandCallExtended)
    subq    $24, %rsp
    .cfi_adjust_cfa_offset 24
    movq    (%rdi), %rax
    movq    %rax, (%rsp)
    movzwl  8(%rdi), %eax
    movq    %rax, 8(%rsp)
    call    *(%rsi)
    fwait
    addq    $24, %rsp
    .cfi_adjust_cfa_offset -24
    ret
END_LEAF(HandCallExtended)

.macro HAND_CALL name, move
LEAF(\name)
    subq    $8, %rsp
    .cfi_adjust_cfa_offset 8
    \move   (%rdi), %xmm0
    call    *(%rsi)
    fwait
    addq    $8, %rsp
    .cfi_adjust_cfa_offset -8
    ret
END_LEAF(\name)
.endm

HAND_CALL HandCallDouble, movsd
HAND_CALL HandCallSingle, movss

END_OF_ASM_UNIT
