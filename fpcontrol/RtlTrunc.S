#define LEAF_SECTION trunc32_asm.cw   /* loads the control word: first in the leaf section */
#include "fpcontrol/AsmLeaf.inc"
/* Each leaf that loads the control word starts a 64-byte line: see LeafSection.ld. */
    .section LEAF_SECTION,"ax",@progbits

/* RtlTrunc: st(0) truncated by a 64-bit FISTP under the word forced to extended precision and
 * toward-zero rounding; result in rax. A fault of the store is raised at the FWAIT after it, so
 * the saved word is then never loaded and the recovery puts the default word back. */
    .p2align 6
LEAF(RtlTrunc)
    fnstcw  RZ_SAVED_CW
    fnstcw  RZ_WORK_CW
    fwait
    orw     $0x0F00, RZ_WORK_CW
    fldcw   RZ_WORK_CW
    fistpll RZ_RESULT64
    fwait
    fldcw   RZ_SAVED_CW
    movq    RZ_RESULT64, %rax
    ret
END_LEAF(RtlTrunc)

/* RtlTruncExtended(long double): the argument by value on the stack, loaded at 80 bits. */
LEAF(RtlTruncExtended)
    fldt    8(%rsp)
    jmp     RtlTrunc
END_LEAF(RtlTruncExtended)

/* RtlTruncDouble(double): the argument from xmm0, loaded at 64 bits. */
LEAF(RtlTruncDouble)
    movsd   %xmm0, RZ_ARG
    fldl    RZ_ARG
    jmp     RtlTrunc
END_LEAF(RtlTruncDouble)

/* RtlTruncSingle(float): the argument from xmm0, loaded at 32 bits. */
LEAF(RtlTruncSingle)
    movss   %xmm0, RZ_ARG
    flds    RZ_ARG
    jmp     RtlTrunc
END_LEAF(RtlTruncSingle)

/* RtlTruncExtendedAt(const Extended*): the argument by address, loaded at 80 bits. */
LEAF(RtlTruncExtendedAt)
    fldt    (%rdi)
    jmp     RtlTrunc
END_LEAF(RtlTruncExtendedAt)

END_OF_ASM_UNIT
