#include "fpcontrol/AsmLeaf.inc"

    .data
    .globl Default8087CW
    .type Default8087CW,@object
    .size Default8087CW,2
    .p2align 1
Default8087CW:
    .word 0x1332

/* Get8087CW: the word stored without waiting. */
LEAF(Get8087CW)
    fnstcw  RZ_SAVED_CW
    movzwl  RZ_SAVED_CW, %eax
    ret
END_LEAF(Get8087CW)

/* Set8087CW(word): record it as the default, clear the flags without waiting, load it. */
LEAF(Set8087CW)
    movw    %di, Default8087CW(%rip)
    fnclex
    fldcw   Default8087CW(%rip)
    ret
END_LEAF(Set8087CW)

/* Reinit8087: a fresh unit under the default word. */
LEAF(Reinit8087)
    fninit
    fwait
    fldcw   Default8087CW(%rip)
    ret
END_LEAF(Reinit8087)

/* Reinit8087With(word): a fresh unit under the given word; Default8087CW is left alone. */
LEAF(Reinit8087With)
    movw    %di, RZ_WORK_CW
    fninit
    fwait
    fldcw   RZ_WORK_CW
    ret
END_LEAF(Reinit8087With)

/* LoadThreadControl(word, mxcsr): a fresh unit under word and SSE under mxcsr, for this thread only. */
LEAF(LoadThreadControl)
    movw    %di, RZ_WORK_CW
    movl    %esi, RZ_RESULT
    fninit
    fwait
    fldcw   RZ_WORK_CW
    ldmxcsr RZ_RESULT
    ret
END_LEAF(LoadThreadControl)

END_OF_ASM_UNIT
