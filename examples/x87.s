# An Extended routine in GNU assembler, written without call-frame information. FISTTP truncates
# whatever the control word's rounding; an input out of range or NaN raises the invalid
# operation, which the tool's control word leaves unmasked: the "raise" contract.
#
#   trunc32bench-batch --routine extended=examples/x87.s --validate extended

    .text
    .globl  trunc_x87
    .type   trunc_x87, @function
# The argument is passed in memory, its 10 bytes at 8(%rsp); the result goes through the red zone.
trunc_x87:
    fldt    8(%rsp)
    fisttpl -4(%rsp)
    movl    -4(%rsp), %eax
    ret
    .size   trunc_x87, .-trunc_x87

    .section .note.GNU-stack,"",@progbits
