#include "fpcontrol/AsmLeaf.inc"

/* LeavesInvalidPending: the square root of -1 under an unmasked IM, and no wait before returning. */
LEAF(LeavesInvalidPending)
    fld1
    fchs
    fsqrt
    xorl    %eax, %eax
    ret
END_LEAF(LeavesInvalidPending)

END_OF_ASM_UNIT
