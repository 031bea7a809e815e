#include "AsmLeaf.inc"

    .bss
    .p2align 4
fxsaveArea:
    .zero 512

/* X87StackDepth: count of valid registers in FXSAVE's abridged tag byte. */
LEAF(X87StackDepth)
    fxsave  fxsaveArea(%rip)
    movzbl  fxsaveArea+4(%rip), %eax
    popcntl %eax, %eax
    ret
END_LEAF(X87StackDepth)

/* LeavesInvalidPending: the square root of -1 under an unmasked IM, and no wait before returning. */
LEAF(LeavesInvalidPending)
    fld1
    fchs
    fsqrt
    xorl    %eax, %eax
    ret
END_LEAF(LeavesInvalidPending)

END_OF_ASM_UNIT
