/* The exhaustive walk's yardstick, written apart from the engine: per pattern the candidate inside
 * a calling-convention frame (callee-saved registers holding values of their own, two canary
 * words above the argument area; after the call the direction flag, the control word, TOP, the
 * six registers and the canaries compared), then the reference a cache line lower, and the
 * verdict: below 2^31 in magnitude the same value and no invalid flag; from 2^31 up a refusal of
 * that call alone, noted by the thrower or the indefinite with the flag, the flags cleared after
 * a raised invalid flag only. Every 256 patterns MXCSR's control bits and the tag word. */
#include "fpcontrol/AsmLeaf.inc"
#include "bench/FramedWalk.inc"

/* FramedBareLoop(candidate, first, last, noted): how many patterns first..last failed the
 * verdict, or -1 when a call broke the frame; noted is the thread's count of the thrower's notes. */
LEAF(FramedBareLoop)
    FRAMED_ENTRY
    FRAMED_CALL
    movl    FW_PATTERN, %eax
    movd    %eax, %xmm0
    subq    $64, %rsp
    .cfi_adjust_cfa_offset 64
    call    RtlTruncSingle
    addq    $64, %rsp
    .cfi_adjust_cfa_offset -64
    xorl    %edx, %edx              /* 1 in edx: this pattern failed */
    movl    FW_PATTERN, %ecx
    andl    $0x7F800000, %ecx
    cmpl    $0x4F000000, %ecx
    jae     6f
    /* below 2^31: the same value, and no invalid flag */
    movslq  FW_RESULT, %rcx
    cmpq    %rax, %rcx
    setne   %dl
    movzwl  FW_SW, %ecx
    andl    $1, %ecx
    orl     %ecx, %edx
    jmp     7f
6:  /* from 2^31 up: the reference beyond 32 bits, the candidate's own refusal */
    movslq  %eax, %rcx
    cmpq    %rax, %rcx
    sete    %dl
    movq    FW_NOTED, %rcx
    movq    (%rcx), %rcx
    cmpq    FW_NOTES, %rcx
    jne     8f
    cmpl    $0x80000000, FW_RESULT
    jne     9f
    testb   $1, FW_SW
    jnz     8f
9:  movl    $1, %edx
8:  btq     $63, %rax               /* the reference's indefinite brings its invalid flag */
    jc      10f
    testb   $1, FW_SW
    jz      7f
10: fnclex
    FRAMED_TAIL
END_LEAF(FramedBareLoop)

END_OF_ASM_UNIT
