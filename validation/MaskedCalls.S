#include "AsmLeaf.inc"

#define PUSH(reg) pushq reg; .cfi_adjust_cfa_offset 8; .cfi_rel_offset reg, 0
#define POP(reg) popq reg; .cfi_adjust_cfa_offset -8; .cfi_restore reg

/* The reference's outcome: FNCLEX, the reference, then its status and control words. */
.macro MASKED_REFERENCE name, load, reference
LEAF(\name)
    PUSH(%rbx)
    movq    %rdi, %rbx
    \load
    fnclex
    call    \reference
    movq    %rax, (%rbx)
    fnstsw  8(%rbx)
    fnstcw  10(%rbx)
    movl    $0, 12(%rbx)
    POP(%rbx)
    ret
END_LEAF(\name)
.endm

/* MaskedReferenceExtended(out, x): FNCLEX, RtlTrunc on the 80 bits at x, status and control words stored. */
MASKED_REFERENCE MaskedReferenceExtended, "movq %rsi, %rdi", RtlTruncExtendedAt
/* MaskedReferenceDouble(out, x): FNCLEX, RtlTrunc on the double at x, status and control words stored. */
MASKED_REFERENCE MaskedReferenceDouble, "movsd (%rsi), %xmm0", RtlTruncDouble
/* MaskedReferenceSingle(out, x): FNCLEX, RtlTrunc on the single at x, status and control words stored. */
MASKED_REFERENCE MaskedReferenceSingle, "movss (%rsi), %xmm0", RtlTruncSingle

/* A candidate's outcome: FNCLEX, the invoker, then the status and control words and how many
 * refusals the thrower noted meanwhile. */
.macro MASKED_CALL name, invoker
LEAF(\name)
    PUSH(%rbx)
    PUSH(%r12)
    PUSH(%r13)
    movq    %rdi, %rbx
    movq    %rcx, %r12
    movq    (%rcx), %r13
    movq    %rsi, %rdi
    movq    %rdx, %rsi
    fnclex
    call    \invoker
    movslq  %eax, %rax
    movq    %rax, (%rbx)
    fnstsw  8(%rbx)
    fnstcw  10(%rbx)
    movq    (%r12), %rax
    subq    %r13, %rax
    movl    %eax, 12(%rbx)
    POP(%r13)
    POP(%r12)
    POP(%rbx)
    ret
END_LEAF(\name)
.endm

/* MaskedCallExtended(out, routine, x, noted): FNCLEX, InvokeExtended, outcome stored. */
MASKED_CALL MaskedCallExtended, InvokeExtended
/* MaskedCallDouble(out, routine, x, noted): FNCLEX, InvokeDouble, outcome stored. */
MASKED_CALL MaskedCallDouble, InvokeDouble
/* MaskedCallSingle(out, routine, x, noted): FNCLEX, InvokeSingle, outcome stored. */
MASKED_CALL MaskedCallSingle, InvokeSingle

/* WalkSingle(walk): per pattern, the reference then the candidate through InvokeSingle; the flags
 * are cleared whenever a call raised one, so each call starts clear; stops at the first pattern
 * whose two outcomes differ. Frame: 0 the input, 4 the reference's status, 6 the control word
 * after the candidate, 8 the noted count before it. */
LEAF(WalkSingle)
    PUSH(%rbx)
    PUSH(%r12)
    PUSH(%r13)
    PUSH(%r14)
    PUSH(%r15)
    subq    $16, %rsp
    .cfi_adjust_cfa_offset 16
    movq    %rdi, %rbx
    movq    0(%rbx), %r12
    movq    8(%rbx), %r13
    movq    24(%rbx), %r15
    fnclex
.Lwalk:
    cmpq    %r13, %r12
    jae     .Lend
    movq    %r12, 0(%rbx)
    movl    %r12d, 0(%rsp)
    movd    %r12d, %xmm0
    call    RtlTruncSingle
    movq    %rax, %r14
    fnstsw  %ax
    movw    %ax, 4(%rsp)
    testb   $1, %al
    jz      1f
    fnclex
1:  movq    (%r15), %rax
    movq    %rax, 8(%rsp)
    movq    16(%rbx), %rdi
    leaq    0(%rsp), %rsi
    call    InvokeSingle
    movl    %eax, %edx
    fnstsw  %ax
    fnstcw  6(%rsp)
    movq    (%r15), %rcx
    subq    8(%rsp), %rcx           /* refusals the thrower noted */
    movzwl  6(%rsp), %r8d
    cmpw    72(%rbx), %r8w
    jne     .Lstop                  /* the control word changed */
    testw   $0x3800, %ax
    jnz     .Lstop                  /* a register left occupied */
    movzwl  4(%rsp), %r8d
    andl    $1, %r8d
    movslq  %r14d, %r9
    cmpq    %r14, %r9
    setne   %r9b
    movzbl  %r9b, %r9d
    orl     %r9d, %r8d              /* the reference refused */
    movl    %eax, %r10d
    andl    $1, %r10d
    xorl    %r11d, %r11d
    testq   %rcx, %rcx
    setnz   %r11b
    orl     %r11d, %r10d            /* the candidate refused */
    cmpl    %r8d, %r10d
    jne     .Lstop
    testl   %r8d, %r8d
    jnz     .Lrefused
    cmpl    %r14d, %edx
    jne     .Lstop
    incq    %r12
    jmp     .Lwalk
.Lrefused:
    incq    32(%rbx)
    testb   $1, %al
    jz      2f
    fnclex
2:  incq    %r12
    jmp     .Lwalk
.Lstop:
    movq    %r14, 40(%rbx)
    movzwl  4(%rsp), %r8d
    movw    %r8w, 48(%rbx)
    movzwl  72(%rbx), %r8d
    movw    %r8w, 50(%rbx)
    movl    $0, 52(%rbx)
    movslq  %edx, %rdx
    movq    %rdx, 56(%rbx)
    movw    %ax, 64(%rbx)
    movzwl  6(%rsp), %r8d
    movw    %r8w, 66(%rbx)
    movl    %ecx, 68(%rbx)
.Lend:
    movq    %r12, 0(%rbx)
    addq    $16, %rsp
    .cfi_adjust_cfa_offset -16
    POP(%r15)
    POP(%r14)
    POP(%r13)
    POP(%r12)
    POP(%rbx)
    ret
END_LEAF(WalkSingle)

END_OF_ASM_UNIT
