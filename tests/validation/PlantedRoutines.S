/* The tests' own routines: faulty candidates, each wrong in one way, and recording candidates
 * that count and keep their arguments before truncating as a correct candidate does. */
#include "candidates/Trunc32Leaf.inc"

/* PlantedExtendedRoundsByControlWord: FISTP under the caller's word, so it rounds by RC. */
LEAF(PlantedExtendedRoundsByControlWord)
    FLD_EXTENDED_ARGUMENT
    fistpl  RZ_RESULT
    fwait
    movl    RZ_RESULT, %eax
    ret
END_LEAF(PlantedExtendedRoundsByControlWord)

/* PlantedExtendedAccepts2To31: a 64-bit FISTTP whose low half is returned, so 2^31 comes back. */
LEAF(PlantedExtendedAccepts2To31)
    FLD_EXTENDED_ARGUMENT
    fisttpll RZ_RESULT64
    fwait
    movl    RZ_RESULT64, %eax
    ret
END_LEAF(PlantedExtendedAccepts2To31)

/* PlantedDoubleMasksZeroDivide: truncates by FISTTP, but sets ZM in the caller's word and keeps it. */
LEAF(PlantedDoubleMasksZeroDivide)
    fnstcw  RZ_WORK_CW
    orw     $0x0004, RZ_WORK_CW
    fldcw   RZ_WORK_CW
    FLD_DOUBLE_ARGUMENT
    fisttpl RZ_RESULT
    fwait
    movl    RZ_RESULT, %eax
    ret
END_LEAF(PlantedDoubleMasksZeroDivide)

/* PlantedDoubleUnmasksInexact: clears PM before FISTTP, so a fraction faults at the FWAIT. */
LEAF(PlantedDoubleUnmasksInexact)
    fnstcw  RZ_WORK_CW
    andw    $0xFFDF, RZ_WORK_CW
    fldcw   RZ_WORK_CW
    FLD_DOUBLE_ARGUMENT
    fisttpl RZ_RESULT
    fwait
    movl    RZ_RESULT, %eax
    ret
END_LEAF(PlantedDoubleUnmasksInexact)

/* PlantedDoubleFloors: FISTP with RC forced to down, right for every value but negative fractions. */
LEAF(PlantedDoubleFloors)
    fnstcw  RZ_SAVED_CW
    movzwl  RZ_SAVED_CW, %eax
    andl    $0xF3FF, %eax
    orl     $0x0400, %eax
    movw    %ax, RZ_WORK_CW
    fldcw   RZ_WORK_CW
    FLD_DOUBLE_ARGUMENT
    fistpl  RZ_RESULT
    fldcw   RZ_SAVED_CW
    movl    RZ_RESULT, %eax
    ret
END_LEAF(PlantedDoubleFloors)

/* PlantedSingleStoresSixteenBits: FISTTP to 16 bits, so it faults from 32768 up. */
LEAF(PlantedSingleStoresSixteenBits)
    FLD_SINGLE_ARGUMENT
    fisttps RZ_RESULT
    fwait
    movswl  RZ_RESULT, %eax
    ret
END_LEAF(PlantedSingleStoresSixteenBits)

/* PlantedSingleWrongAtOneInput: FISTTP, but one more at the single 0x449A522B (1234.56775) alone. */
LEAF(PlantedSingleWrongAtOneInput)
    movd    %xmm0, %ecx
    FLD_SINGLE_ARGUMENT
    fisttpl RZ_RESULT
    fwait
    movl    RZ_RESULT, %eax
    cmpl    $0x449A522B, %ecx
    jne     1f
    incl    %eax
1:  ret
END_LEAF(PlantedSingleWrongAtOneInput)

/* PlantedSingleWrongAtMinus2To31: Trunc32SingleRVN1, but 2147483647 for the single -2^31 alone. */
LEAF(PlantedSingleWrongAtMinus2To31)
    movd    %xmm0, %ecx
    cmpl    $0xCF000000, %ecx
    jne     Trunc32SingleRVN1@PLT
    movl    $0x7FFFFFFF, %eax
    ret
END_LEAF(PlantedSingleWrongAtMinus2To31)

/* PlantedSingleRoundsUnderSingleDown: FISTTP, but FISTP under the caller's word when that word is
 * Single/rmDown, so it floors negative fractions there and only there. */
LEAF(PlantedSingleRoundsUnderSingleDown)
    fnstcw  RZ_WORK_CW
    movzwl  RZ_WORK_CW, %eax
    andl    $0x0F00, %eax
    FLD_SINGLE_ARGUMENT
    cmpl    $0x0400, %eax
    je      1f
    fisttpl RZ_RESULT
    jmp     2f
1:  fistpl  RZ_RESULT
2:  fwait
    movl    RZ_RESULT, %eax
    ret
END_LEAF(PlantedSingleRoundsUnderSingleDown)

/* PlantedSingleUnmasksInexact: clears PM and keeps it cleared, then FISTTP: a fraction faults. */
LEAF(PlantedSingleUnmasksInexact)
    fnstcw  RZ_WORK_CW
    andw    $0xFFDF, RZ_WORK_CW
    fldcw   RZ_WORK_CW
    FLD_SINGLE_ARGUMENT
    fisttpl RZ_RESULT
    fwait
    movl    RZ_RESULT, %eax
    ret
END_LEAF(PlantedSingleUnmasksInexact)

/* PlantedSingleSilentIndefinite: CVTTSS2SI with no check, so a refusal comes back as a value. */
LEAF(PlantedSingleSilentIndefinite)
    cvttss2si %xmm0, %eax
    ret
END_LEAF(PlantedSingleSilentIndefinite)

/* PlantedSingleSilentIndefiniteOnNaN: a NaN (unordered with itself) comes back as 0x80000000
 * without a refusal; anything else goes to FISTTP, which refuses by the invalid flag. */
LEAF(PlantedSingleSilentIndefiniteOnNaN)
    ucomiss %xmm0, %xmm0
    jp      1f
    FLD_SINGLE_ARGUMENT
    fisttpl RZ_RESULT
    fwait
    movl    RZ_RESULT, %eax
    ret
1:  movl    $0x80000000, %eax
    ret
END_LEAF(PlantedSingleSilentIndefiniteOnNaN)

/* PlantedSingleRefusesWithSeven: FISTTP, but the indefinite comes back as 7, its flag still raised. */
LEAF(PlantedSingleRefusesWithSeven)
    FLD_SINGLE_ARGUMENT
    fisttpl RZ_RESULT
    fwait
    movl    RZ_RESULT, %eax
    movl    $7, %ecx
    cmpl    $0x80000000, %eax
    cmove   %ecx, %eax
    ret
END_LEAF(PlantedSingleRefusesWithSeven)

/* The WrongAtBits routines: FISTTP, but 7 where the argument's bits are PlantedWrongBits' (an
 * extended's significand then its sign and exponent; a double's or single's bits in the low 8). */
LEAF(PlantedExtendedWrongAtBits)
    movq    8(%rsp), %rax
    cmpq    PlantedWrongBits(%rip), %rax
    jne     1f
    movzwl  16(%rsp), %eax
    cmpw    PlantedWrongBits+8(%rip), %ax
    jne     1f
    movl    $7, %eax
    ret
1:  FLD_EXTENDED_ARGUMENT
    fisttpl RZ_RESULT
    fwait
    movl    RZ_RESULT, %eax
    ret
END_LEAF(PlantedExtendedWrongAtBits)

LEAF(PlantedDoubleWrongAtBits)
    movq    %xmm0, %rax
    cmpq    PlantedWrongBits(%rip), %rax
    jne     1f
    movl    $7, %eax
    ret
1:  FLD_DOUBLE_ARGUMENT
    fisttpl RZ_RESULT
    fwait
    movl    RZ_RESULT, %eax
    ret
END_LEAF(PlantedDoubleWrongAtBits)

LEAF(PlantedSingleWrongAtBits)
    movd    %xmm0, %eax
    cmpl    PlantedWrongBits(%rip), %eax
    jne     1f
    movl    $7, %eax
    ret
1:  FLD_SINGLE_ARGUMENT
    fisttpl RZ_RESULT
    fwait
    movl    RZ_RESULT, %eax
    ret
END_LEAF(PlantedSingleWrongAtBits)

/* PlantedSingleSilentInRun: FISTTP, but at 0x4F000080, amid refusals that raise, the indefinite
 * comes back without the flag. */
LEAF(PlantedSingleSilentInRun)
    movd    %xmm0, %eax
    cmpl    $0x4F000080, %eax
    je      1f
    FLD_SINGLE_ARGUMENT
    fisttpl RZ_RESULT
    fwait
    movl    RZ_RESULT, %eax
    ret
1:  movl    $0x80000000, %eax
    ret
END_LEAF(PlantedSingleSilentInRun)

/* PlantedSingleNaNFaults: FISTTP, but a NaN comes back as the indefinite without a refusal
 * (contract raise/raise/0x80000000), except 0x7F800040, 7 without a refusal, and 0x7F800050,
 * refused by FISTTP like an overflow. */
LEAF(PlantedSingleNaNFaults)
    movd    %xmm0, %eax
    cmpl    $0x7F800040, %eax
    je      2f
    cmpl    $0x7F800050, %eax
    je      1f
    ucomiss %xmm0, %xmm0
    jp      3f
1:  FLD_SINGLE_ARGUMENT
    fisttpl RZ_RESULT
    fwait
    movl    RZ_RESULT, %eax
    ret
2:  movl    $7, %eax
    ret
3:  movl    $0x80000000, %eax
    ret
END_LEAF(PlantedSingleNaNFaults)

/* Recorded calls: their count, the first RECORDED_FIRST arguments and the last one, 16 bytes each
 * (an Extended's 80 bits, or a Double's or Single's bits in the low 8 bytes). */
#define RECORDED_FIRST 8

    .bss
    .p2align 4
    .globl PlantedWrongBits
PlantedWrongBits:
    .zero 16
    .p2align 4
    .globl RecordedCallCount, RecordedFirstArguments, RecordedLastArgument
RecordedCallCount:
    .zero 8
    .p2align 4
RecordedFirstArguments:
    .zero 16 * RECORDED_FIRST
RecordedLastArgument:
    .zero 16

/* name: keeps the argument (low and high 8 bytes loaded into rdx and rcx), counts, then jumps to
 * the correct candidate truncation with the argument untouched. */
.macro RECORDING_LEAF name, loadLow, loadHigh, truncation
LEAF(\name)
    \loadLow
    \loadHigh
    movq    RecordedCallCount(%rip), %rax
    cmpq    $RECORDED_FIRST, %rax
    jae     1f
    shlq    $4, %rax
    leaq    RecordedFirstArguments(%rip), %r8
    movq    %rdx, (%r8,%rax)
    movq    %rcx, 8(%r8,%rax)
1:
    movq    %rdx, RecordedLastArgument(%rip)
    movq    %rcx, RecordedLastArgument+8(%rip)
    incq    RecordedCallCount(%rip)
    jmp     \truncation
END_LEAF(\name)
.endm

RECORDING_LEAF RecordingExtended, "movq 8(%rsp), %rdx", "movzwq 16(%rsp), %rcx", Trunc32ExtendedGYBSSE3_1
RECORDING_LEAF RecordingDouble, "movq %xmm0, %rdx", "xorl %ecx, %ecx", Trunc32DoubleGYBSSE3
RECORDING_LEAF RecordingSingle, "movd %xmm0, %edx", "xorl %ecx, %ecx", Trunc32SingleGYB1SSE3

/* Wrong on one call alone: FISTTP, but one more on the call that brings PlantedCallsLeft from 1
 * to 0, from any thread; every other call, and every call again on that input, is right. */
.macro WRONG_ONCE name, load
LEAF(\name)
    \load
    fisttpl RZ_RESULT
    fwait
    movl    RZ_RESULT, %eax
    lock decq PlantedCallsLeft(%rip)
    jnz     1f
    incl    %eax
1:  ret
END_LEAF(\name)
.endm

/* PlantedSingleWrongOnce: one more on the counted call alone. */
WRONG_ONCE PlantedSingleWrongOnce, FLD_SINGLE_ARGUMENT
/* PlantedDoubleWrongOnce: one more on the counted call alone. */
WRONG_ONCE PlantedDoubleWrongOnce, FLD_DOUBLE_ARGUMENT
/* PlantedExtendedWrongOnce: one more on the counted call alone. */
WRONG_ONCE PlantedExtendedWrongOnce, FLD_EXTENDED_ARGUMENT

    .bss
    .p2align 3
    .globl PlantedCallsLeft
PlantedCallsLeft:
    .zero 8
    .text

END_OF_ASM_UNIT
