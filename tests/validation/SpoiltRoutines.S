/* Candidates that are right but for one call: counted, then on to the correct truncation with the
 * argument untouched, except at the spoilt call, which calls it and returns one more, or with
 * SpoiltLeavesValue set the right result and one more value on the x87 stack, or with
 * SpoiltJumpsTo set goes there with the argument as it came, its bits kept in SpoiltArgument and
 * the control word it was called under in SpoiltWord. */
#include "candidates/Trunc32Leaf.inc"

    .bss
    .p2align 3
    .globl SpoiltCallCount, SpoiltCallNumber, SpoiltLeavesValue, SpoiltJumpsTo, SpoiltArgument, SpoiltWord
SpoiltCallCount:
    .zero 8
SpoiltCallNumber:
    .zero 8
SpoiltLeavesValue:
    .zero 8
SpoiltJumpsTo:
    .zero 8
SpoiltArgument:
    .zero 16
SpoiltWord:
    .zero 8

/* name: frame bytes hold a copy of the argument where the truncation expects it (copyArgument);
 * keepArgument stores its bits. */
.macro SPOILT_LEAF name, truncation, frame, copyArgument, keepArgument
LEAF(\name)
    incq    SpoiltCallCount(%rip)
    movq    SpoiltCallCount(%rip), %rax
    cmpq    SpoiltCallNumber(%rip), %rax
    jne     \truncation
    cmpq    $0, SpoiltJumpsTo(%rip)
    je      3f
    fnstcw  SpoiltWord(%rip)
    \keepArgument
    jmp     *SpoiltJumpsTo(%rip)
3:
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

.macro KEEP_EXTENDED_ARGUMENT
    movq    8(%rsp), %rax
    movq    %rax, SpoiltArgument(%rip)
    movzwl  16(%rsp), %eax
    movq    %rax, SpoiltArgument+8(%rip)
.endm

SPOILT_LEAF SpoiltExtended, Trunc32ExtendedGYBSSE3_1, 24, COPY_EXTENDED_ARGUMENT, KEEP_EXTENDED_ARGUMENT
SPOILT_LEAF SpoiltDouble, Trunc32DoubleGYBSSE3, 8, "", "movq %xmm0, SpoiltArgument(%rip)"
SPOILT_LEAF SpoiltSingle, Trunc32SingleGYB1SSE3, 8, "", "movd %xmm0, %eax; movq %rax, SpoiltArgument(%rip)"

END_OF_ASM_UNIT
