/* Yardsticks for the benchmark kernels: the leanest loop for a kernel's steps, written from the
 * steps rather than from the kernel. Per step: the element compared with 2^31 in the x87, the
 * routine called on it and on its negation (a candidate through its slot in memory, re-read at
 * each call; the reference core with its argument in st(0)), both results stored, the element
 * multiplied by the growth factor and stored back at its width. Each leaf resets its own set of
 * seven elements first; no clock, no score, no display. The results stay here for comparison
 * with the kernel's. */
#include "fpcontrol/AsmLeaf.inc"

    .section .rodata
    .p2align 2
LeanStart:  .long 0x0554AD2E
LeanFactor: .long 0x3F800019
LeanBound:  .long 0x4F000000

    .bss
    .p2align 4
    .globl LeanExtendedSet, LeanDoubleSet, LeanSingleSet, LeanResults
LeanExtendedSet: .zero 7 * 16
LeanDoubleSet:   .zero 7 * 8
LeanSingleSet:   .zero 7 * 4
LeanResults:     .zero 8

/* rbx walks the set, r12 marks its end. Two pushes leave the stack 8 off alignment, so each
 * frame is 8 mod 16. */
.macro ENTER set, width, store, frame
    SAVE    rbx
    SAVE    r12
    subq    $\frame, %rsp
    .cfi_adjust_cfa_offset \frame
    leaq    \set(%rip), %rbx
    leaq    \set + 7 * \width(%rip), %r12
    /* the reset: the start value widened exactly by an x87 load and store */
    .irp i, 0, 1, 2, 3, 4, 5, 6
    flds    LeanStart(%rip)
    \store  \i * \width(%rbx)
    .endr
.endm

.macro LEAVE frame
    fwait
    addq    $\frame, %rsp
    .cfi_adjust_cfa_offset -\frame
    RESTORE r12
    RESTORE rbx
    ret
.endm

/* Extended: the product is exact in the element, so it stays in st(0) for the compare; nothing
 * reloads at 80 bits what was just stored. The argument, and its negation with the sign bit
 * flipped, are copied from the element as 8 + 2 bytes. */
LEAF(LeanSweepExtended)
    ENTER   LeanExtendedSet, 16, fstpt, 24
1:  fldt    (%rbx)
    jmp     3f
2:  movq    (%rbx), %rax
    movq    %rax, (%rsp)
    movzwl  8(%rbx), %eax
    movq    %rax, 8(%rsp)
    call    *Trunc32ExtendedFunction(%rip)
    movl    %eax, LeanResults(%rip)
    movq    (%rbx), %rax
    movq    %rax, (%rsp)
    movzwl  8(%rbx), %eax
    xorl    $0x8000, %eax
    movq    %rax, 8(%rsp)
    call    *Trunc32ExtendedFunction(%rip)
    movl    %eax, LeanResults+4(%rip)
    fldt    (%rbx)
    fmuls   LeanFactor(%rip)
    fld     %st(0)
    fstpt   (%rbx)
3:  flds    LeanBound(%rip)
    fcomip  %st(1), %st
    fstp    %st(0)
    ja      2b
    addq    $16, %rbx
    cmpq    %r12, %rbx
    jb      1b
    LEAVE   24
END_LEAF(LeanSweepExtended)

/* The Extended reference: the same, and the product in st(0) is handed over as it is. */
LEAF(LeanSweepExtendedReference)
    ENTER   LeanExtendedSet, 16, fstpt, 8
1:  fldt    (%rbx)
    jmp     3f
2:  call    RtlTrunc
    movl    %eax, LeanResults(%rip)
    fldt    (%rbx)
    fchs
    call    RtlTrunc
    movl    %eax, LeanResults+4(%rip)
    fldt    (%rbx)
    fmuls   LeanFactor(%rip)
    fld     %st(0)
    fstpt   (%rbx)
3:  flds    LeanBound(%rip)
    fcomip  %st(1), %st
    ja      2b
    fstp    %st(0)
    addq    $16, %rbx
    cmpq    %r12, %rbx
    jb      1b
    LEAVE   8
END_LEAF(LeanSweepExtendedReference)

/* Double and Single: the store rounds, so the compare reloads the stored element; the argument
 * goes in xmm0 and its negation flips the sign bit on the way. One branch per step. */
.macro LEAN_XMM name, slot, set, width, load, store, move, negate
LEAF(\name)
    ENTER   \set, \width, \store, 8
    jmp     3f
2:  \move   (%rbx), %xmm0
    call    *\slot(%rip)
    movl    %eax, LeanResults(%rip)
    \negate
    call    *\slot(%rip)
    movl    %eax, LeanResults+4(%rip)
    \load   (%rbx)
    fmuls   LeanFactor(%rip)
    \store  (%rbx)
3:  flds    LeanBound(%rip)
    \load   (%rbx)
    fcomip  %st(1), %st
    fstp    %st(0)
    jb      2b
    addq    $\width, %rbx
    cmpq    %r12, %rbx
    jb      3b
    LEAVE   8
END_LEAF(\name)
.endm

/* The Double and Single reference: the element, loaded at its width, is compared and then handed over in st(0). */
.macro LEAN_REFERENCE name, set, width, load, store
LEAF(\name)
    ENTER   \set, \width, \store, 8
    jmp     3f
2:  call    RtlTrunc
    movl    %eax, LeanResults(%rip)
    \load   (%rbx)
    fchs
    call    RtlTrunc
    movl    %eax, LeanResults+4(%rip)
    \load   (%rbx)
    fmuls   LeanFactor(%rip)
    \store  (%rbx)
3:  \load   (%rbx)
    flds    LeanBound(%rip)
    fcomip  %st(1), %st
    ja      2b
    fstp    %st(0)
    addq    $\width, %rbx
    cmpq    %r12, %rbx
    jb      3b
    LEAVE   8
END_LEAF(\name)
.endm

.macro NEGATED_DOUBLE
    movq    (%rbx), %rax
    btcq    $63, %rax
    movq    %rax, %xmm0
.endm

.macro NEGATED_SINGLE
    movl    (%rbx), %eax
    xorl    $0x80000000, %eax
    movd    %eax, %xmm0
.endm

LEAN_XMM LeanSweepDouble, Trunc32DoubleFunction, LeanDoubleSet, 8, fldl, fstpl, movsd, NEGATED_DOUBLE
LEAN_XMM LeanSweepSingle, Trunc32SingleFunction, LeanSingleSet, 4, flds, fstps, movss, NEGATED_SINGLE
LEAN_REFERENCE LeanSweepDoubleReference, LeanDoubleSet, 8, fldl, fstpl
LEAN_REFERENCE LeanSweepSingleReference, LeanSingleSet, 4, flds, fstps

END_OF_ASM_UNIT
