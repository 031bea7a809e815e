#define LEAF_SECTION trunc32_asm.cw   /* loads the control word: first in the leaf section */
#include "candidates/Trunc32Leaf.inc"
/* Each leaf that loads the control word starts a 64-byte line: see LeafSection.ld. */
    .section LEAF_SECTION,"ax",@progbits

/* Trunc32ExtendedMWT: FISTP under the caller's word with PC forced to extended, RC to toward zero. */
    .p2align 6
LEAF(Trunc32ExtendedMWT)
    fnstcw  RZ_SAVED_CW
    movzwl  RZ_SAVED_CW, %eax
    orl     $0x0F00, %eax
    movw    %ax, RZ_WORK_CW
    fldcw   RZ_WORK_CW
    FLD_EXTENDED_ARGUMENT
    fistpl  RZ_RESULT
    fldcw   RZ_SAVED_CW         /* waits: a fault of the store is raised here */
    movl    RZ_RESULT, %eax
    ret
END_LEAF(Trunc32ExtendedMWT)

/* Trunc32DoubleMWT: FISTP under the caller's word with PC forced to extended, RC to toward zero. */
    .p2align 6
LEAF(Trunc32DoubleMWT)
    fnstcw  RZ_SAVED_CW
    movzwl  RZ_SAVED_CW, %eax
    orl     $0x0F00, %eax
    movw    %ax, RZ_WORK_CW
    fldcw   RZ_WORK_CW
    FLD_DOUBLE_ARGUMENT
    fistpl  RZ_RESULT
    fldcw   RZ_SAVED_CW         /* waits: a fault of the store is raised here */
    movl    RZ_RESULT, %eax
    ret
END_LEAF(Trunc32DoubleMWT)

/* Trunc32SingleMWT: FISTP under the caller's word with PC forced to extended, RC to toward zero. */
    .p2align 6
LEAF(Trunc32SingleMWT)
    fnstcw  RZ_SAVED_CW
    movzwl  RZ_SAVED_CW, %eax
    orl     $0x0F00, %eax
    movw    %ax, RZ_WORK_CW
    fldcw   RZ_WORK_CW
    FLD_SINGLE_ARGUMENT
    fistpl  RZ_RESULT
    fldcw   RZ_SAVED_CW         /* waits: a fault of the store is raised here */
    movl    RZ_RESULT, %eax
    ret
END_LEAF(Trunc32SingleMWT)

END_OF_ASM_UNIT
