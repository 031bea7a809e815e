/* The oracle walk's yardstick, written apart from the engine: per pattern the candidate alone
 * inside a calling-convention frame (callee-saved registers holding values of their own, two
 * canary words above the argument area; after the call the direction flag, the control word, TOP,
 * the six registers and the canaries compared), and the verdict: below 2^31 in magnitude the
 * truncation worked out from the bits in registers and no invalid flag; from 2^31 up a refusal of
 * that call alone, noted by the thrower or the indefinite with the flag, the flags cleared after a
 * raised invalid flag only. Every 256 patterns MXCSR's control bits and the tag word. */
#include "fpcontrol/AsmLeaf.inc"
#include "bench/FramedWalk.inc"

/* FramedCandidateLoop(candidate, first, last, noted): how many patterns first..last failed the
 * verdict, or -1 when a call broke the frame; noted is the thread's count of the thrower's notes. */
LEAF(FramedCandidateLoop)
    FRAMED_ENTRY
    FRAMED_CALL
    xorl    %edx, %edx              /* 1 in edx: this pattern failed */
    movl    FW_PATTERN, %eax
    movl    %eax, %ecx
    shrl    $23, %ecx
    andl    $0xFF, %ecx
    cmpl    $158, %ecx
    jae     6f
    /* below 2^31: the significand under its hidden bit at the top, shifted by 158 - e, signed */
    xorl    %r8d, %r8d
    cmpl    $127, %ecx
    jb      11f
    negl    %ecx
    addl    $158, %ecx
    movl    %eax, %r8d
    shll    $8, %r8d
    orl     $0x80000000, %r8d
    shrl    %cl, %r8d
    testl   %eax, %eax
    jns     11f
    negl    %r8d
11: cmpl    FW_RESULT, %r8d
    setne   %dl
    movzwl  FW_SW, %ecx
    andl    $1, %ecx
    orl     %ecx, %edx
    jmp     7f
6:  /* from 2^31 up: the candidate's own refusal */
    movq    FW_NOTED, %rcx
    movq    (%rcx), %rcx
    cmpq    FW_NOTES, %rcx
    jne     8f
    cmpl    $0x80000000, FW_RESULT
    jne     9f
    testb   $1, FW_SW
    jnz     8f
9:  movl    $1, %edx
8:  testb   $1, FW_SW
    jz      7f
    fnclex
    FRAMED_TAIL
END_LEAF(FramedCandidateLoop)

END_OF_ASM_UNIT
