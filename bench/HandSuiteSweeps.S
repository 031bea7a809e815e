/* The yardstick of validation_suite_bench: the values of the validation sweeps made by hand, with
 * the calls they take and the checks every call gets. Per value: x compared with the bound in the
 * x87; the reference and then the candidate called on x, the same on -x (the reference's by FCHS,
 * the candidate's by its sign bit); x stepped in the x87 and stored back at its width. After each
 * candidate call: FWAIT, the direction flag, the control word, TOP, the callee-saved registers
 * (four hold the loop's state, two a known word), two words above the argument area, and the low
 * 32 bits of the result against the reference's. A step that leaves x's bits as they were ends
 * the sweep, as the bound does. */
#include "fpcontrol/AsmLeaf.inc"

/* Kept across the calls: rbx &x, r12 the factor or step, r13 the bound, r14 the candidate's slot,
 * their copies in the frame; rbp and r15 a known word each. In the frame: the argument area (an
 * Extended's 16 bytes), two known words above it, the values visited, the reference's result, the
 * control and status words read at the start. Six pushes and the frame keep the stack aligned. */
#define H_ARGS      0
#define H_ABOVE0    16
#define H_ABOVE1    24
#define H_VISITED   32
#define H_REFERENCE 40
#define H_WORD      48
#define H_STATUS    50
#define H_WORD_NOW  52
#define H_RBX       56
#define H_R12       64
#define H_R13       72
#define H_R14       80
#define H_FRAME     88
#define H_KNOWN_RBP 0x5EED0B0B5EED0B0B
#define H_KNOWN_R15 0x5EED0F0F5EED0F0F
#define H_KNOWN_ABOVE 0x0ABE0ABE0ABE0ABE

.macro HAND_SAVE
    SAVE_CALLEE_SAVED
    subq    $H_FRAME, %rsp
    .cfi_adjust_cfa_offset H_FRAME
.endm

.macro HAND_RESTORE
    addq    $H_FRAME, %rsp
    .cfi_adjust_cfa_offset -H_FRAME
    RESTORE_CALLEE_SAVED
.endm

/* The words above the argument area, before a call. */
.macro HAND_ABOVE
    movabsq $H_KNOWN_ABOVE, %rax
    movq    %rax, H_ABOVE0(%rsp)
    movq    %rax, H_ABOVE1(%rsp)
.endm

/* After a candidate call: whatever it changed or got wrong ends the sweep at 9. */
.macro HAND_CHECKED
    fwait
    cmpl    %eax, H_REFERENCE(%rsp)
    jne     9f
    pushfq
    popq    %rcx
    testl   $0x400, %ecx
    jnz     9f
    fnstcw  H_WORD_NOW(%rsp)
    movzwl  H_WORD_NOW(%rsp), %eax
    cmpw    H_WORD(%rsp), %ax
    jne     9f
    fnstsw  %ax
    xorw    H_STATUS(%rsp), %ax
    testw   $0x3800, %ax
    jnz     9f
    cmpq    H_RBX(%rsp), %rbx
    jne     9f
    cmpq    H_R12(%rsp), %r12
    jne     9f
    cmpq    H_R13(%rsp), %r13
    jne     9f
    cmpq    H_R14(%rsp), %r14
    jne     9f
    movabsq $H_KNOWN_RBP, %rax
    cmpq    %rax, %rbp
    jne     9f
    movabsq $H_KNOWN_R15, %rax
    cmpq    %rax, %r15
    jne     9f
    movabsq $H_KNOWN_ABOVE, %rax
    cmpq    %rax, H_ABOVE0(%rsp)
    jne     9f
    cmpq    %rax, H_ABOVE1(%rsp)
    jne     9f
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
    HAND_ABOVE
    call    *(%r14)
    HAND_CHECKED
.endm

.macro HAND_DOUBLE negate
    .if \negate
    movq    (%rbx), %rax
    btcq    $63, %rax
    movq    %rax, %xmm0
    .else
    movsd   (%rbx), %xmm0
    .endif
    HAND_ABOVE
    call    *(%r14)
    HAND_CHECKED
.endm

.macro HAND_SINGLE negate
    .if \negate
    movl    (%rbx), %eax
    xorl    $0x80000000, %eax
    movd    %eax, %xmm0
    .else
    movss   (%rbx), %xmm0
    .endif
    HAND_ABOVE
    call    *(%r14)
    HAND_CHECKED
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

/* name(x, operand, bound, slot): the sweep from *x; returns the number of values visited, or -1
 * where a call broke a check. */
.macro HAND_SWEEP name, load, store, loadBound, step, pass, keepBits, advanced
LEAF(\name)
    HAND_SAVE
    movq    %rdi, %rbx
    movq    %rsi, %r12
    movq    %rdx, %r13
    movq    %rcx, %r14
    movq    %rbx, H_RBX(%rsp)
    movq    %r12, H_R12(%rsp)
    movq    %r13, H_R13(%rsp)
    movq    %r14, H_R14(%rsp)
    movabsq $H_KNOWN_RBP, %rbp
    movabsq $H_KNOWN_R15, %r15
    movq    $0, H_VISITED(%rsp)
    fnstcw  H_WORD(%rsp)
    fnstsw  H_STATUS(%rsp)
1:  \loadBound (%r13)
    \load   (%rbx)
    fcomip  %st(1), %st
    fstp    %st(0)
    jae     2f
    incq    H_VISITED(%rsp)
    \load   (%rbx)
    subq    $64, %rsp           /* its red zone apart from the candidate's */
    .cfi_adjust_cfa_offset 64
    call    RtlTrunc
    addq    $64, %rsp
    .cfi_adjust_cfa_offset -64
    movq    %rax, H_REFERENCE(%rsp)
    \pass   0
    \load   (%rbx)
    fchs
    subq    $64, %rsp           /* its red zone apart from the candidate's */
    .cfi_adjust_cfa_offset 64
    call    RtlTrunc
    addq    $64, %rsp
    .cfi_adjust_cfa_offset -64
    movq    %rax, H_REFERENCE(%rsp)
    \pass   1
    \keepBits
    \load   (%rbx)
    \step
    \store  (%rbx)
    \advanced
2:  fwait
    movq    H_VISITED(%rsp), %rax
    jmp     3f
9:  movq    $-1, %rax
3:  HAND_RESTORE
    ret
END_LEAF(\name)
.endm

HAND_SWEEP HandGrowthExtended, fldt, fstpt, fldt, HAND_MUL_EXTENDED, HAND_EXTENDED, HAND_KEEP_BITS_EXTENDED, HAND_ADVANCED_EXTENDED
HAND_SWEEP HandStepsExtended, fldt, fstpt, fldt, "fadds (%r12)", HAND_EXTENDED, HAND_KEEP_BITS_EXTENDED, HAND_ADVANCED_EXTENDED
HAND_SWEEP HandGrowthDouble, fldl, fstpl, fldl, "fmull (%r12)", HAND_DOUBLE, HAND_KEEP_BITS_DOUBLE, HAND_ADVANCED_DOUBLE
HAND_SWEEP HandStepsDouble, fldl, fstpl, fldl, "fadds (%r12)", HAND_DOUBLE, HAND_KEEP_BITS_DOUBLE, HAND_ADVANCED_DOUBLE
HAND_SWEEP HandGrowthSingle, flds, fstps, fldt, "fmuls (%r12)", HAND_SINGLE, HAND_KEEP_BITS_SINGLE, HAND_ADVANCED_SINGLE
HAND_SWEEP HandStepsSingle, flds, fstps, fldt, "fadds (%r12)", HAND_SINGLE, HAND_KEEP_BITS_SINGLE, HAND_ADVANCED_SINGLE
HAND_SWEEP HandStepsSingleToSingle, flds, fstps, flds, "fadds (%r12)", HAND_SINGLE, HAND_KEEP_BITS_SINGLE, HAND_ADVANCED_SINGLE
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
