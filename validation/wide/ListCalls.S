#include "fpcontrol/AsmLeaf.inc"

/* The reference's calls of the runs over a list of inputs (the candidate's are the masked call's
 * leaves, MaskedCalls.S). Unlike the masked calls they do not clear the flags before the call:
 * the caller clears them once, and a leaf clears them after a call that raised the invalid flag,
 * the only flag a verdict reads (the others stay up and say nothing). FNCLEX costs three times as
 * much after a raised flag as FNSTSW. */

/* The reference a cache line down the stack, so that its red zone never lies where the
 * candidate's was a moment ago; then its status and control words, the flags cleared after an
 * invalid one. */
.macro LIST_REFERENCE name, load, reference
LEAF(\name)
    SAVE    rbx
    movq    %rdi, %rbx
    \load
    subq    $64, %rsp
    .cfi_adjust_cfa_offset 64
    call    \reference
    addq    $64, %rsp
    .cfi_adjust_cfa_offset -64
    movq    %rax, (%rbx)
    fnstsw  8(%rbx)
    fnstcw  10(%rbx)
    movl    $0, 12(%rbx)
    testb   $1, 8(%rbx)
    jz      1f
    fnclex
1:  RESTORE rbx
    ret
END_LEAF(\name)
.endm

/* ListReferenceExtended(out, x): RtlTrunc on the 80 bits at x, the flags cleared after an invalid one. */
LIST_REFERENCE ListReferenceExtended, "movq %rsi, %rdi", RtlTruncExtendedAt
/* ListReferenceDouble(out, x): RtlTrunc on the double at x, the flags cleared after an invalid one. */
LIST_REFERENCE ListReferenceDouble, "movsd (%rsi), %xmm0", RtlTruncDouble

/* ListClearFlags: FNCLEX, for the start of a run and after a call that raised an error. */
LEAF(ListClearFlags)
    fnclex
    ret
END_LEAF(ListClearFlags)

END_OF_ASM_UNIT
