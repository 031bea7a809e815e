/* Code copied by control_word_probe into pages of its own at chosen offsets: position-independent
 * bytes between a start and an end label, kept as data here and never run in place (so they carry
 * no call-frame information; nothing in them faults with the default word's masks). */
    .section .rodata
    .globl ProbeLoop, ProbeLoopEnd, ProbeForced, ProbeForcedEnd, ProbeCaller, ProbeCallerEnd
    .globl ProbeBatchLoop, ProbeBatchLoopEnd, ProbeTypedLoop, ProbeTypedLoopEnd
    .globl ProbeSweepLoop, ProbeSweepLoopEnd
    .globl ProbeTruncate, ProbeTruncateEnd, ProbeReference, ProbeReferenceEnd, ProbeReferenceEntry

/* ProbeLoop(count, bits, first, second): count times, the Single of the given bits in xmm0 to the
 * routine at first and then, unless null, to the one at second. */
ProbeLoop:
    pushq   %rbx
    pushq   %r12
    pushq   %r13
    pushq   %r14
    pushq   %r15
    movq    %rdi, %rbx
    movl    %esi, %r12d
    movq    %rdx, %r13
    movq    %rcx, %r14
    xorl    %r15d, %r15d
1:  movd    %r12d, %xmm0
    call    *%r13
    testq   %r14, %r14
    jz      2f
    movd    %r12d, %xmm0
    call    *%r14
2:  incq    %r15
    cmpq    %rbx, %r15
    jb      1b
    popq    %r15
    popq    %r14
    popq    %r13
    popq    %r12
    popq    %rbx
    ret
ProbeLoopEnd:

/* ProbeBatchLoop(count, bits, first, second, batch): count / batch times, batch calls of the
 * Single of the given bits to the routine at first, then batch calls to the one at second. */
ProbeBatchLoop:
    pushq   %rbx
    pushq   %r12
    pushq   %r13
    pushq   %r14
    pushq   %r15
    pushq   %rbp
    subq    $8, %rsp
    movq    %rdi, %rbx
    movl    %esi, %r12d
    movq    %rdx, %r13
    movq    %rcx, %r14
    movq    %r8, (%rsp)
    xorl    %r15d, %r15d
1:  movq    (%rsp), %rbp
2:  movd    %r12d, %xmm0
    call    *%r13
    decq    %rbp
    jnz     2b
    movq    (%rsp), %rbp
3:  movd    %r12d, %xmm0
    call    *%r14
    decq    %rbp
    jnz     3b
    addq    (%rsp), %r15
    cmpq    %rbx, %r15
    jb      1b
    addq    $8, %rsp
    popq    %rbp
    popq    %r15
    popq    %r14
    popq    %r13
    popq    %r12
    popq    %rbx
    ret
ProbeBatchLoopEnd:

/* The typed loops' frame: count in rbx, the routine in r12, the argument in r13, onStack in r14,
 * and the argument's 16 bytes copied to the stack pointer for an Extended. */
.macro TYPED_LOOP_ENTRY frame
    pushq   %rbx
    pushq   %r12
    pushq   %r13
    pushq   %r14
    subq    $\frame, %rsp
    movq    %rdi, %rbx
    movq    %rsi, %r12
    movq    %rdx, %r13
    movl    %ecx, %r14d
    movq    (%r13), %rax
    movq    %rax, (%rsp)
    movq    8(%r13), %rax
    movq    %rax, 8(%rsp)
.endm

.macro TYPED_LOOP_EXIT frame
    addq    $\frame, %rsp
    popq    %r14
    popq    %r13
    popq    %r12
    popq    %rbx
    ret
.endm

/* ProbeTypedLoop(count, routine, argument, onStack): count calls of the routine on the 16 bytes
 * at argument, as each type passes them: in xmm0 (a Double, or a Single in the low bytes) and at
 * the stack pointer (an Extended); with onStack also in st(0), for the reference's core, which
 * pops it. */
ProbeTypedLoop:
    TYPED_LOOP_ENTRY 24
1:  testl   %r14d, %r14d
    jz      2f
    fldt    (%r13)
2:  movsd   (%r13), %xmm0
    call    *%r12
    decq    %rbx
    jnz     1b
    TYPED_LOOP_EXIT 24
ProbeTypedLoopEnd:

/* ProbeSweepLoop: the calls as a kernel's sweep makes them, from two call sites (the value and
 * its negation) with each result stored, then the x87 work of the step on a value of its own in
 * the frame (load, multiply by the factor, store, load again and compare with the bound). */
ProbeSweepLoop:
    TYPED_LOOP_ENTRY 40
    fld1
    fstpl   16(%rsp)
    movl    $0x3F800000, 24(%rsp)   /* the factor, 1 */
    movl    $0x4F000000, 28(%rsp)   /* the bound, 2^31 */
1:  testl   %r14d, %r14d
    jz      2f
    fldt    (%r13)
2:  movsd   (%r13), %xmm0
    call    *%r12
    movl    %eax, 32(%rsp)
    testl   %r14d, %r14d
    jz      3f
    fldt    (%r13)
3:  movsd   (%r13), %xmm0
    call    *%r12
    movl    %eax, 36(%rsp)
    fldl    16(%rsp)
    fmuls   24(%rsp)
    fstpl   16(%rsp)
    fldl    16(%rsp)
    flds    28(%rsp)
    fcomip  %st(1), %st
    fstp    %st(0)
    decq    %rbx
    jnz     1b
    TYPED_LOOP_EXIT 40
ProbeSweepLoopEnd:

/* One FLDCW of the default word with RC forced to toward zero, and one of the default word. */
ProbeForced:
    movw    $0x0F7F, -12(%rsp)
    fldcw   -12(%rsp)
    ret
ProbeForcedEnd:
ProbeCaller:
    movw    $0x037F, -12(%rsp)
    fldcw   -12(%rsp)
    ret
ProbeCallerEnd:

/* A truncation by FISTP under the forced word, the caller's put back: the candidates' method. */
ProbeTruncate:
    fnstcw  -10(%rsp)
    fnstcw  -12(%rsp)
    orw     $0x0C00, -12(%rsp)
    fldcw   -12(%rsp)
    movss   %xmm0, -8(%rsp)
    flds    -8(%rsp)
    fistpl  -16(%rsp)
    fldcw   -10(%rsp)
    movl    -16(%rsp), %eax
    ret
ProbeTruncateEnd:

/* The same with a 64-bit store under the word forced to extended precision too, its Single entry
 * after it: the reference's method. */
    .p2align 4
ProbeReference:
    fnstcw  -10(%rsp)
    fnstcw  -12(%rsp)
    fwait
    orw     $0x0F00, -12(%rsp)
    fldcw   -12(%rsp)
    fistpll -24(%rsp)
    fwait
    fldcw   -10(%rsp)
    movq    -24(%rsp), %rax
    ret
    .p2align 4
ProbeReferenceEntry:
    movss   %xmm0, -8(%rsp)
    flds    -8(%rsp)
    jmp     ProbeReference
ProbeReferenceEnd:

    .section .note.GNU-stack,"",@progbits
