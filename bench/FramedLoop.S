/* The exhaustive walk's yardstick, written apart from the engine: per pattern the candidate inside
 * a calling-convention frame (callee-saved registers holding values of their own, two canary
 * words above the argument area; after the call the direction flag, the control word, TOP, the
 * six registers and the canaries compared), then the reference a cache line lower, and the
 * verdict: below 2^31 in magnitude the same value and no invalid flag; from 2^31 up a refusal of
 * that call alone, noted by the thrower or the indefinite with the flag, the flags cleared after
 * a raised invalid flag only. Every 256 patterns MXCSR's control bits and the tag word. */
#include "fpcontrol/AsmLeaf.inc"

#define F_CANARY    0(%rsp)
#define F_CANARY2   8(%rsp)
#define F_PATTERN   16(%rsp)
#define F_CANDIDATE 24(%rsp)
#define F_LAST      32(%rsp)
#define F_COUNT     40(%rsp)
#define F_WORD      48(%rsp)
#define F_WORD_NOW  50(%rsp)
#define F_STATUS    52(%rsp)
#define F_SW        54(%rsp)
#define F_RESULT    56(%rsp)
#define F_MXCSR     60(%rsp)
#define F_NOTED     64(%rsp)
#define F_NOTES     72(%rsp)
#define F_SINCE     80(%rsp)
#define F_MXCSR_NOW 88(%rsp)
#define F_FXSAVE    96          /* 512 bytes, 16-aligned */
#define F_SIZE      616

.macro KEPT reg, value
    movabsq $\value, %rcx
    cmpq    %rcx, %\reg
    jne     4f
.endm

/* MXCSR's control bits and the abridged tag byte: a change counts as a failure. */
.macro STATE_KEPT
    stmxcsr F_MXCSR_NOW
    movl    F_MXCSR_NOW, %eax
    xorl    F_MXCSR, %eax
    andl    $0xFFC0, %eax
    fxsave  F_FXSAVE(%rsp)
    movzbl  F_FXSAVE+4(%rsp), %ecx
    orl     %ecx, %eax
    setnz   %al
    movzbl  %al, %eax
    addq    %rax, F_COUNT
.endm

/* FramedBareLoop(candidate, first, last, noted): how many patterns first..last failed the
 * verdict, or -1 when a call broke the frame; noted is the thread's count of the thrower's notes. */
LEAF(FramedBareLoop)
    SAVE    rbx
    SAVE    rbp
    SAVE    r12
    SAVE    r13
    SAVE    r14
    SAVE    r15
    subq    $F_SIZE, %rsp
    .cfi_adjust_cfa_offset F_SIZE
    movq    %rdi, F_CANDIDATE
    movq    %rsi, F_PATTERN
    movq    %rdx, F_LAST
    movq    %rcx, F_NOTED
    movq    $0, F_COUNT
    movq    $0, F_SINCE
    fnclex
    fnstcw  F_WORD
    fnstsw  F_STATUS
    stmxcsr F_MXCSR
    movabsq $0x5A5A5A5AC3C3C3C3, %rax
    movq    %rax, F_CANARY
    movq    %rax, F_CANARY2
    movabsq $0x1111111188888888, %rbx
    movabsq $0x2222222299999999, %rbp
    movabsq $0x33333333AAAAAAAA, %r12
    movabsq $0x44444444BBBBBBBB, %r13
    movabsq $0x55555555CCCCCCCC, %r14
    movabsq $0x66666666DDDDDDDD, %r15
    .p2align 5
1:  movq    F_PATTERN, %rax
    cmpq    F_LAST, %rax
    ja      3f
    movq    F_NOTED, %rcx
    movq    (%rcx), %rcx
    movq    %rcx, F_NOTES
    movd    %eax, %xmm0
    call    *F_CANDIDATE
    fwait
    movl    %eax, F_RESULT
    pushfq
    popq    %rcx
    testl   $0x400, %ecx
    jnz     4f
    fnstcw  F_WORD_NOW
    movzwl  F_WORD_NOW, %ecx
    cmpw    F_WORD, %cx
    jne     4f
    fnstsw  %ax
    movw    %ax, F_SW
    xorw    F_STATUS, %ax
    testw   $0x3800, %ax
    jnz     4f
    KEPT    rbx, 0x1111111188888888
    KEPT    rbp, 0x2222222299999999
    KEPT    r12, 0x33333333AAAAAAAA
    KEPT    r13, 0x44444444BBBBBBBB
    KEPT    r14, 0x55555555CCCCCCCC
    KEPT    r15, 0x66666666DDDDDDDD
    movabsq $0x5A5A5A5AC3C3C3C3, %rcx
    cmpq    %rcx, F_CANARY
    jne     4f
    cmpq    %rcx, F_CANARY2
    jne     4f
    movl    F_PATTERN, %eax
    movd    %eax, %xmm0
    subq    $64, %rsp
    .cfi_adjust_cfa_offset 64
    call    RtlTruncSingle
    addq    $64, %rsp
    .cfi_adjust_cfa_offset -64
    xorl    %edx, %edx              /* 1 in edx: this pattern failed */
    movl    F_PATTERN, %ecx
    andl    $0x7F800000, %ecx
    cmpl    $0x4F000000, %ecx
    jae     6f
    /* below 2^31: the same value, and no invalid flag */
    movslq  F_RESULT, %rcx
    cmpq    %rax, %rcx
    setne   %dl
    movzwl  F_SW, %ecx
    andl    $1, %ecx
    orl     %ecx, %edx
    jmp     7f
6:  /* from 2^31 up: the reference beyond 32 bits, the candidate's own refusal */
    movslq  %eax, %rcx
    cmpq    %rax, %rcx
    sete    %dl
    movq    F_NOTED, %rcx
    movq    (%rcx), %rcx
    cmpq    F_NOTES, %rcx
    jne     8f
    cmpl    $0x80000000, F_RESULT
    jne     9f
    testb   $1, F_SW
    jnz     8f
9:  movl    $1, %edx
8:  btq     $63, %rax               /* the reference's indefinite brings its invalid flag */
    jc      10f
    testb   $1, F_SW
    jz      7f
10: fnclex
7:  addq    %rdx, F_COUNT
    incq    F_PATTERN
    incq    F_SINCE
    cmpq    $256, F_SINCE
    jb      1b
    movq    $0, F_SINCE
    STATE_KEPT
    jmp     1b
3:  STATE_KEPT
    movq    F_COUNT, %rax
    jmp     5f
4:  movq    $-1, %rax
5:  addq    $F_SIZE, %rsp
    .cfi_adjust_cfa_offset -F_SIZE
    RESTORE r15
    RESTORE r14
    RESTORE r13
    RESTORE r12
    RESTORE rbp
    RESTORE rbx
    ret
END_LEAF(FramedBareLoop)

END_OF_ASM_UNIT
