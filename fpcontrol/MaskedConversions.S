#include "fpcontrol/AsmLeaf.inc"

/* X87EnterMasked: returns the caller's word; clears the flags and loads every exception masked,
 * extended precision, round to nearest. */
LEAF(X87EnterMasked)
    fnstcw  RZ_SAVED_CW
    fnclex
    movw    $0x037F, RZ_WORK_CW
    fldcw   RZ_WORK_CW
    movzwl  RZ_SAVED_CW, %eax
    ret
END_LEAF(X87EnterMasked)

/* X87LeaveMasked(word): clears what the conversion flagged, then loads the caller's word. */
LEAF(X87LeaveMasked)
    movw    %di, RZ_SAVED_CW
    fnclex
    fldcw   RZ_SAVED_CW
    ret
END_LEAF(X87LeaveMasked)

END_OF_ASM_UNIT
