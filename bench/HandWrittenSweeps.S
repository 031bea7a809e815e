/* Hand-written sweeps to time the benchmark kernels against: per step the same work as a kernel
 * (the element compared with 2^31 in the x87, the routine called through a pointer in memory on
 * the element and on its negation, both results kept, the element multiplied by the growth
 * factor and stored back), over seven elements of this file's own in static memory, reset here
 * from the start value. No clock, no score, no display. */
#include "AsmLeaf.inc"

    .section .rodata
    .p2align 2
HandStart:  .long 0x0554AD2E
HandFactor: .long 0x3F800019
HandBound:  .long 0x4F000000

    .bss
    .p2align 4
HandExtendedSet: .zero 7 * 16
HandDoubleSet:   .zero 7 * 8
HandSingleSet:   .zero 7 * 4
HandResults:     .zero 8

/* Callee-saved across the calls: rbx the element, r12 the routine's pointer, rbp the count of
 * elements left. Three pushes leave the stack aligned for the calls; an Extended argument takes
 * 16 bytes more. */
.macro PROLOGUE argumentArea
    pushq   %rbx
    .cfi_adjust_cfa_offset 8
    .cfi_rel_offset rbx, 0
    pushq   %rbp
    .cfi_adjust_cfa_offset 8
    .cfi_rel_offset rbp, 0
    pushq   %r12
    .cfi_adjust_cfa_offset 8
    .cfi_rel_offset r12, 0
    subq    $\argumentArea, %rsp
    .cfi_adjust_cfa_offset \argumentArea
.endm

.macro EPILOGUE argumentArea
    addq    $\argumentArea, %rsp
    .cfi_adjust_cfa_offset -\argumentArea
    popq    %r12
    .cfi_adjust_cfa_offset -8
    .cfi_restore r12
    popq    %rbp
    .cfi_adjust_cfa_offset -8
    .cfi_restore rbp
    popq    %rbx
    .cfi_adjust_cfa_offset -8
    .cfi_restore rbx
.endm

/* name(routine pointer): reset set, then seven sweeps; passValue and passNegation hand the
 * element over and call, or load it for the reference and call that. */
.macro HAND_SWEEP name, set, width, load, store, argumentArea, passValue, passNegation
LEAF(\name)
    PROLOGUE \argumentArea
    movq    %rdi, %r12
    leaq    \set(%rip), %rbx
    movl    $7, %ebp
1:  /* reset: the start value widened exactly by an x87 load and store */
    flds    HandStart(%rip)
    \store  (%rbx)
    addq    $\width, %rbx
    decl    %ebp
    jnz     1b
    leaq    \set(%rip), %rbx
    movl    $7, %ebp
2:  /* a step */
    flds    HandBound(%rip)
    \load   (%rbx)
    fcomip  %st(1), %st
    fstp    %st(0)
    jae     3f
    \passValue
    movl    %eax, HandResults(%rip)
    \passNegation
    movl    %eax, HandResults+4(%rip)
    \load   (%rbx)
    fmuls   HandFactor(%rip)
    \store  (%rbx)
    jmp     2b
3:  /* the next element */
    addq    $\width, %rbx
    decl    %ebp
    jnz     2b
    fwait
    EPILOGUE \argumentArea
    ret
END_LEAF(\name)
.endm

.macro PASS_EXTENDED
    movq    (%rbx), %rax
    movq    %rax, (%rsp)
    movzwl  8(%rbx), %eax
    movq    %rax, 8(%rsp)
    call    *(%r12)
.endm

.macro PASS_EXTENDED_NEGATION
    movq    (%rbx), %rax
    movq    %rax, (%rsp)
    movzwl  8(%rbx), %eax
    xorl    $0x8000, %eax
    movq    %rax, 8(%rsp)
    call    *(%r12)
.endm

.macro PASS_DOUBLE
    movsd   (%rbx), %xmm0
    call    *(%r12)
.endm

.macro PASS_DOUBLE_NEGATION
    movq    (%rbx), %rax
    btcq    $63, %rax
    movq    %rax, %xmm0
    call    *(%r12)
.endm

.macro PASS_SINGLE
    movss   (%rbx), %xmm0
    call    *(%r12)
.endm

.macro PASS_SINGLE_NEGATION
    movl    (%rbx), %eax
    xorl    $0x80000000, %eax
    movd    %eax, %xmm0
    call    *(%r12)
.endm

.macro PASS_REFERENCE load
    \load   (%rbx)
    call    RtlTrunc
.endm

.macro PASS_REFERENCE_NEGATION load
    \load   (%rbx)
    fchs
    call    RtlTrunc
.endm

HAND_SWEEP HandSweepExtended, HandExtendedSet, 16, fldt, fstpt, 16, PASS_EXTENDED, PASS_EXTENDED_NEGATION
HAND_SWEEP HandSweepDouble,   HandDoubleSet,    8, fldl, fstpl,  0, PASS_DOUBLE,   PASS_DOUBLE_NEGATION
HAND_SWEEP HandSweepSingle,   HandSingleSet,    4, flds, fstps,  0, PASS_SINGLE,   PASS_SINGLE_NEGATION
HAND_SWEEP HandSweepExtendedReference, HandExtendedSet, 16, fldt, fstpt, 0, "PASS_REFERENCE fldt", "PASS_REFERENCE_NEGATION fldt"
HAND_SWEEP HandSweepDoubleReference,   HandDoubleSet,    8, fldl, fstpl, 0, "PASS_REFERENCE fldl", "PASS_REFERENCE_NEGATION fldl"
HAND_SWEEP HandSweepSingleReference,   HandSingleSet,    4, flds, fstps, 0, "PASS_REFERENCE flds", "PASS_REFERENCE_NEGATION flds"

END_OF_ASM_UNIT
