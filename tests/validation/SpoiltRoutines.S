/* Candidates that are right but for one call: counted, then on to the correct truncation with the
 * argument untouched, except at the spoilt call, which calls it and returns one more, or with
 * SpoiltLeavesValue set the right result and one more value on the x87 stack. */
#include "candidates/Trunc32Leaf.inc"

    .bss
    .p2align 3
    .globl SpoiltCallCount, SpoiltCallNumber, SpoiltLeavesValue
SpoiltCallCount:
    .zero 8
SpoiltCallNumber:
    .zero 8
SpoiltLeavesValue:
    .zero 8

/* name: frame bytes hold a copy of the argument where the truncation expects it (copyArgument). */
.macro SPOILT_LEAF name, truncation, frame, copyArgument
LEAF(\name)
    incq    SpoiltCallCount(%rip)
    movq    SpoiltCallCount(%rip), %rax
    cmpq    SpoiltCallNumber(%rip), %rax
    jne     \truncation
    subq    $\frame, %rsp
    .cfi_adjust_cfa_offset \frame
    \copyArgument
    call    \truncation
    cmpq    $0, SpoiltLeavesValue(%rip)
    jne     1f
    incl    %eax
    jmp     2f
1:  fld1
2:  addq    $\frame, %rsp
    .cfi_adjust_cfa_offset -\frame
    ret
END_LEAF(\name)
.endm

/* An Extended lies above the return address: its 16 bytes go to the bottom of the new frame. */
.macro COPY_EXTENDED_ARGUMENT
    movq    32(%rsp), %rax
    movq    %rax, (%rsp)
    movq    40(%rsp), %rax
    movq    %rax, 8(%rsp)
.endm

SPOILT_LEAF SpoiltExtended, Trunc32ExtendedGYBSSE3_1, 24, COPY_EXTENDED_ARGUMENT
SPOILT_LEAF SpoiltDouble, Trunc32DoubleGYBSSE3, 8, ""
SPOILT_LEAF SpoiltSingle, Trunc32SingleGYB1SSE3, 8, ""

END_OF_ASM_UNIT
