#define LEAF_SECTION trunc32_asm.cw   /* loads the control word: first in the leaf section */
#include "candidates/Trunc32Leaf.inc"
/* Each leaf that loads the control word starts a 64-byte line: see LeafSection.ld. */
    .section LEAF_SECTION,"ax",@progbits

/* Trunc32ExtendedRVN1: FISTP under the caller's word with RC forced to toward zero. */
    .p2align 6
LEAF(Trunc32ExtendedRVN1)
    fnstcw  RZ_SAVED_CW
    movzwl  RZ_SAVED_CW, %eax
    orl     $0x0C00, %eax
    movw    %ax, RZ_WORK_CW
    fldcw   RZ_WORK_CW
    FLD_EXTENDED_ARGUMENT
    fistpl  RZ_RESULT
    fldcw   RZ_SAVED_CW         /* waits: a fault of the store is raised here */
    movl    RZ_RESULT, %eax
    ret
END_LEAF(Trunc32ExtendedRVN1)

/* Trunc32DoubleRVN1: FISTP under the caller's word with RC forced to toward zero. */
    .p2align 6
LEAF(Trunc32DoubleRVN1)
    fnstcw  RZ_SAVED_CW
    movzwl  RZ_SAVED_CW, %eax
    orl     $0x0C00, %eax
    movw    %ax, RZ_WORK_CW
    fldcw   RZ_WORK_CW
    FLD_DOUBLE_ARGUMENT
    fistpl  RZ_RESULT
    fldcw   RZ_SAVED_CW         /* waits: a fault of the store is raised here */
    movl    RZ_RESULT, %eax
    ret
END_LEAF(Trunc32DoubleRVN1)

/* Trunc32SingleRVN1: the same, its working word stored a second time and forced in memory. */
    .p2align 6
LEAF(Trunc32SingleRVN1)
    fnstcw  RZ_SAVED_CW
    fnstcw  RZ_WORK_CW
    orw     $0x0C00, RZ_WORK_CW
    fldcw   RZ_WORK_CW
    FLD_SINGLE_ARGUMENT
    fistpl  RZ_RESULT
    fldcw   RZ_SAVED_CW         /* waits: a fault of the store is raised here */
    movl    RZ_RESULT, %eax
    ret
END_LEAF(Trunc32SingleRVN1)

/* Trunc32DoubleRVNSSE2_2: CVTTSD2SI from memory; the indefinite 0x80000000 raises "Integer owerflow". */
LEAF(Trunc32DoubleRVNSSE2_2)
    movsd   %xmm0, RZ_ARG
    cvttsd2si RZ_ARG, %eax
    cmpl    $0x80000000, %eax
    je      Trunc32RaiseIntegerOverflow
    ret
END_LEAF(Trunc32DoubleRVNSSE2_2)

/* Trunc32SingleRVNSSE_2: CVTTSS2SI from memory; the indefinite 0x80000000 raises "Integer owerflow". */
LEAF(Trunc32SingleRVNSSE_2)
    movss   %xmm0, RZ_ARG
    cvttss2si RZ_ARG, %eax
    cmpl    $0x80000000, %eax
    je      Trunc32RaiseIntegerOverflow
    ret
END_LEAF(Trunc32SingleRVNSSE_2)

END_OF_ASM_UNIT
