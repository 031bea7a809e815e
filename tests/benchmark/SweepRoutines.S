/* The benchmark tests' own routines: counting candidates that truncate correctly, and routines
 * that go wrong on some value of a sweep, each in one way. */
#include "candidates/Trunc32Leaf.inc"

    .bss
    .p2align 3
    .globl CountedCalls
CountedCalls:
    .zero 8

/* name: counts the call, then jumps to a correct truncation with the argument untouched. */
.macro COUNTING_LEAF name, truncation
LEAF(\name)
    incq    CountedCalls(%rip)
    jmp     \truncation
END_LEAF(\name)
.endm

COUNTING_LEAF CountingExtended, Trunc32ExtendedGYBSSE3_1
COUNTING_LEAF CountingDouble,   Trunc32DoubleGYBSSE3
COUNTING_LEAF CountingSingle,   Trunc32SingleGYB1SSE3

/* name: counts the call, then zeroes rbx, which the caller keeps there and never gets back, and
 * truncates correctly: a routine that breaks the calling convention and nothing else. */
.macro CLOBBERING_LEAF name, truncation
LEAF(\name)
    incq    CountedCalls(%rip)
    xorl    %ebx, %ebx
    .cfi_undefined rbx
    jmp     \truncation
END_LEAF(\name)
.endm

CLOBBERING_LEAF ClobbersRbxExtended, Trunc32ExtendedGYBSSE3_1
CLOBBERING_LEAF ClobbersRbxDouble,   Trunc32DoubleGYBSSE3
CLOBBERING_LEAF ClobbersRbxSingle,   Trunc32SingleGYB1SSE3

/* ClobbersRbxAtOneSingle: counts the call, and zeroes rbx for the one input whose bits are in
 * ClobberedBits alone: a routine that breaks the calling convention on one value of a sweep. */
    .bss
    .p2align 2
    .globl ClobberedBits
ClobberedBits:
    .zero 4
LEAF(ClobbersRbxAtOneSingle)
    incq    CountedCalls(%rip)
    movd    %xmm0, %eax
    cmpl    ClobberedBits(%rip), %eax
    jne     Trunc32SingleGYB1SSE3
    xorl    %ebx, %ebx
    .cfi_undefined rbx
    jmp     Trunc32SingleGYB1SSE3
END_LEAF(ClobbersRbxAtOneSingle)

/* ChangesMxcsrDouble: counts the call, sets MXCSR's rounding to down and truncates correctly. */
LEAF(ChangesMxcsrDouble)
    incq    CountedCalls(%rip)
    stmxcsr -4(%rsp)
    orl     $0x2000, -4(%rsp)
    ldmxcsr -4(%rsp)
    jmp     Trunc32DoubleGYBSSE3
END_LEAF(ChangesMxcsrDouble)

/* SwitchesToCountingSingle: puts CountingSingle into the Single slot, then truncates, so a
 * kernel that reads the slot at every call calls CountingSingle from the next call on. */
LEAF(SwitchesToCountingSingle)
    leaq    CountingSingle(%rip), %rax
    movq    %rax, Trunc32SingleFunction(%rip)
    jmp     Trunc32SingleGYB1SSE3
END_LEAF(SwitchesToCountingSingle)

/* OverflowsFrom2To20Extended: raises "Integer owerflow" (a C++ throw) once |x| reaches 2^20. */
LEAF(OverflowsFrom2To20Extended)
    movzwl  16(%rsp), %eax
    andl    $0x7FFF, %eax
    cmpl    $0x3FFF + 20, %eax
    jae     Trunc32RaiseIntegerOverflow
    jmp     Trunc32ExtendedGYBSSE3_1
END_LEAF(OverflowsFrom2To20Extended)

/* FaultsFrom32768Single: a 16-bit FISTTP, so the invalid-operation fault from 32768 up. */
LEAF(FaultsFrom32768Single)
    FLD_SINGLE_ARGUMENT
    fisttps RZ_RESULT
    fwait
    movswl  RZ_RESULT, %eax
    ret
END_LEAF(FaultsFrom32768Single)

/* LeavesPendingOnNegativeDouble: truncates a positive value; for a negative one it leaves the
 * square root of -1 unwaited (an invalid operation pending, a register occupied) and returns 0. */
LEAF(LeavesPendingOnNegativeDouble)
    movq    %xmm0, %rax
    testq   %rax, %rax
    js      1f
    jmp     Trunc32DoubleGYBSSE3
1:
    fld1
    fchs
    fsqrt
    xorl    %eax, %eax
    ret
END_LEAF(LeavesPendingOnNegativeDouble)

/* ReturnsZeroDouble: 0 for every value, so r2 is 0. */
LEAF(ReturnsZeroDouble)
    xorl    %eax, %eax
    ret
END_LEAF(ReturnsZeroDouble)

/* ReturnsMinimumOrMinusOneExtended: -2147483648 for a positive value, -1 for a negative one. */
LEAF(ReturnsMinimumOrMinusOneExtended)
    movl    $0x80000000, %eax
    testw   $0x8000, 16(%rsp)
    jz      1f
    movl    $-1, %eax
1:
    ret
END_LEAF(ReturnsMinimumOrMinusOneExtended)

END_OF_ASM_UNIT
