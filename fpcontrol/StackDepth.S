#include "fpcontrol/AsmLeaf.inc"

/* X87StackDepth: count of valid registers in the abridged tag byte that FXSAVE stores into an
 * aligned area on the stack; FXSAVE neither waits nor changes the unit's state. */
LEAF(X87StackDepth)
    pushq   %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq    %rsp, %rbp
    .cfi_def_cfa_register %rbp
    subq    $528, %rsp
    andq    $-16, %rsp
    fxsave  (%rsp)
    movzbl  4(%rsp), %eax
    popcntl %eax, %eax
    movq    %rbp, %rsp
    popq    %rbp
    .cfi_def_cfa %rsp, 8
    ret
END_LEAF(X87StackDepth)

END_OF_ASM_UNIT
