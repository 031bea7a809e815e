/* Leaves of the tests' own that fault where the unwinder is easiest to get wrong. */
#include "fpcontrol/AsmLeaf.inc"

/* SseDivideFirst(a, b): a / b in SSE as the leaf's very first instruction, then truncated. */
LEAF(SseDivideFirst)
    divss   %xmm1, %xmm0
    cvttss2si %xmm0, %eax
    ret
END_LEAF(SseDivideFirst)

/* SseDivideAfterSaves(a, b): keeps and spoils every callee-saved register, then divides right
 * after a push, where the row of the byte before the fault is not the fault's. */
LEAF(SseDivideAfterSaves)
    SAVE_CALLEE_SAVED
    movq    $-1, %rbx
    movq    %rbx, %rbp
    movq    %rbx, %r12
    movq    %rbx, %r13
    movq    %rbx, %r14
    movq    %rbx, %r15
    pushq   %rax
    .cfi_adjust_cfa_offset 8
    divss   %xmm1, %xmm0
    popq    %rax
    .cfi_adjust_cfa_offset -8
    RESTORE_CALLEE_SAVED
    cvttss2si %xmm0, %eax
    ret
END_LEAF(SseDivideAfterSaves)

/* X87DivideOneByZero: 1 / 0 on the x87 under the caller's word, raised at the FWAIT. */
LEAF(X87DivideOneByZero)
    movl    $0, RZ_RESULT
    fld1
    fdivs   RZ_RESULT
    fwait
    fstp    %st(0)
    ret
END_LEAF(X87DivideOneByZero)

/* IllegalInstruction: UD2. */
LEAF(IllegalInstruction)
    ud2
    ret
END_LEAF(IllegalInstruction)

END_OF_ASM_UNIT
