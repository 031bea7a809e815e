#include "AsmLeaf.inc"

/* InvokeExtended(routine, x): copies the 80 bits at x into the by-value argument slot, calls, waits. */
LEAF(InvokeExtended)
    subq    $24, %rsp
    .cfi_adjust_cfa_offset 24
    movq    (%rsi), %rax
    movq    %rax, (%rsp)
    movzwl  8(%rsi), %eax
    movq    %rax, 8(%rsp)
    call    *%rdi
    fwait
    addq    $24, %rsp
    .cfi_adjust_cfa_offset -24
    ret
END_LEAF(InvokeExtended)

/* InvokeDouble(routine, x): the double at x into xmm0, calls, waits. */
LEAF(InvokeDouble)
    subq    $8, %rsp
    .cfi_adjust_cfa_offset 8
    movsd   (%rsi), %xmm0
    call    *%rdi
    fwait
    addq    $8, %rsp
    .cfi_adjust_cfa_offset -8
    ret
END_LEAF(InvokeDouble)

/* InvokeSingle(routine, x): the single at x into xmm0, calls, waits. */
LEAF(InvokeSingle)
    subq    $8, %rsp
    .cfi_adjust_cfa_offset 8
    movss   (%rsi), %xmm0
    call    *%rdi
    fwait
    addq    $8, %rsp
    .cfi_adjust_cfa_offset -8
    ret
END_LEAF(InvokeSingle)

END_OF_ASM_UNIT
