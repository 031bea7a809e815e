# Routines as a stranger writes them: no call-frame information, callee-saved registers, the
# control word and MXCSR spoilt before they go wrong. The *At labels mark the faulting instruction.
    .text

    .macro SPOIL
    movq    $-1, %rbx
    movq    %rbx, %rbp
    movq    %rbx, %r12
    movq    %rbx, %r13
    movq    %rbx, %r14
    movq    %rbx, %r15
    movl    $0x0F7F, -4(%rsp)
    fldcw   -4(%rsp)
    movl    $0x7F80, -4(%rsp)
    ldmxcsr -4(%rsp)
    .endm

    .globl ForeignSegfault, ForeignSegfaultAt
    .type ForeignSegfault, @function
ForeignSegfault:
    SPOIL
    xorl    %eax, %eax
ForeignSegfaultAt:
    movl    (%rax), %eax
    ret

    .globl ForeignWreckedStack, ForeignWreckedStackAt
    .type ForeignWreckedStack, @function
ForeignWreckedStack:
    SPOIL
    movq    $64, %rsp
ForeignWreckedStackAt:
    pushq   %rax
    ret

    .globl ForeignIllegal, ForeignIllegalAt
    .type ForeignIllegal, @function
ForeignIllegal:
    SPOIL
ForeignIllegalAt:
    ud2

    .globl ForeignDivide, ForeignDivideAt
    .type ForeignDivide, @function
ForeignDivide:
    SPOIL
    xorl    %ecx, %ecx
    movl    $1, %eax
    cltd
ForeignDivideAt:
    idivl   %ecx
    ret

    .globl ForeignSpin
    .type ForeignSpin, @function
ForeignSpin:
    SPOIL
1:  jmp     1b

    .globl ForeignSpinSingle
    .type ForeignSpinSingle, @function
ForeignSpinSingle:
    SPOIL
2:  jmp     2b

# An Extended truncated by a store under the caller's word: an input out of range faults here.
    .globl ForeignX87Store
    .type ForeignX87Store, @function
ForeignX87Store:
    fldt    8(%rsp)
    fistpl  -4(%rsp)
    fwait
    movl    -4(%rsp), %eax
    ret

# Refuses every input through the tool's error, from a frame that moved rsp and spoilt rbx.
    .globl ForeignRaises
    .type ForeignRaises, @function
ForeignRaises:
    pushq   %rbx
    movq    $-1, %rbx
    call    trunc32_raise_integer_overflow@PLT
    popq    %rbx
    ret

    .section .note.GNU-stack,"",@progbits
