#include "candidates/Trunc32Leaf.inc"

/* Trunc32ExtendedGYBSSE3_1: FISTTP truncates whatever RC holds; FWAIT raises its fault here. */
LEAF(Trunc32ExtendedGYBSSE3_1)
    FLD_EXTENDED_ARGUMENT
    fisttpl RZ_RESULT
    fwait
    movl    RZ_RESULT, %eax
    ret
END_LEAF(Trunc32ExtendedGYBSSE3_1)

/* Trunc32DoubleGYBSSE3: FISTTP truncates whatever RC holds; FWAIT raises its fault here. */
LEAF(Trunc32DoubleGYBSSE3)
    FLD_DOUBLE_ARGUMENT
    fisttpl RZ_RESULT
    fwait
    movl    RZ_RESULT, %eax
    ret
END_LEAF(Trunc32DoubleGYBSSE3)

/* Trunc32SingleGYB1SSE3: FISTTP truncates whatever RC holds; FWAIT raises its fault here. */
LEAF(Trunc32SingleGYB1SSE3)
    FLD_SINGLE_ARGUMENT
    fisttpl RZ_RESULT
    fwait
    movl    RZ_RESULT, %eax
    ret
END_LEAF(Trunc32SingleGYB1SSE3)

END_OF_ASM_UNIT
