/* The oracle walk's yardstick, written apart from the engine: per pattern the candidate alone
 * inside a calling-convention frame (callee-saved registers holding values of their own, two
 * canary words above the argument area; after the call the direction flag, the control word, TOP,
 * the six registers and the canaries compared), and the verdict: below 2^31 in magnitude the
 * truncation worked out from the bits in registers and no invalid flag; from 2^31 up a refusal of
 * that call alone, noted by the thrower or the indefinite with the flag, the flags cleared after a
 * raised invalid flag only. Every 256 patterns MXCSR's control bits and the tag word. */
#include "fpcontrol/AsmLeaf.inc"

#define C_CANARY    0(%rsp)
#define C_CANARY2   8(%rsp)
#define C_PATTERN   16(%rsp)
#define C_CANDIDATE 24(%rsp)
#define C_LAST      32(%rsp)
#define C_COUNT     40(%rsp)
#define C_WORD      48(%rsp)
#define C_WORD_NOW  50(%rsp)
#define C_STATUS    52(%rsp)
#define C_SW        54(%rsp)
#define C_RESULT    56(%rsp)
#define C_MXCSR     60(%rsp)
#define C_NOTED     64(%rsp)
#define C_NOTES     72(%rsp)
#define C_SINCE     80(%rsp)
#define C_MXCSR_NOW 88(%rsp)
#define C_FXSAVE    96          /* 512 bytes, 16-aligned */
#define C_SIZE      616

.macro KEPT reg, value
    movabsq $\value, %rcx
    cmpq    %rcx, %\reg
    jne     4f
.endm

/* MXCSR's control bits and the abridged tag byte: a change counts as a failure. */
.macro STATE_KEPT
    stmxcsr C_MXCSR_NOW
    movl    C_MXCSR_NOW, %eax
    xorl    C_MXCSR, %eax
    andl    $0xFFC0, %eax
    fxsave  C_FXSAVE(%rsp)
    movzbl  C_FXSAVE+4(%rsp), %ecx
    orl     %ecx, %eax
    setnz   %al
    movzbl  %al, %eax
    addq    %rax, C_COUNT
.endm

/* FramedCandidateLoop(candidate, first, last, noted): how many patterns first..last failed the
 * verdict, or -1 when a call broke the frame; noted is the thread's count of the thrower's notes. */
LEAF(FramedCandidateLoop)
    SAVE    rbx
    SAVE    rbp
    SAVE    r12
    SAVE    r13
    SAVE    r14
    SAVE    r15
    subq    $C_SIZE, %rsp
    .cfi_adjust_cfa_offset C_SIZE
    movq    %rdi, C_CANDIDATE
    movq    %rsi, C_PATTERN
    movq    %rdx, C_LAST
    movq    %rcx, C_NOTED
    movq    $0, C_COUNT
    movq    $0, C_SINCE
    fnclex
    fnstcw  C_WORD
    fnstsw  C_STATUS
    stmxcsr C_MXCSR
    movabsq $0x5A5A5A5AC3C3C3C3, %rax
    movq    %rax, C_CANARY
    movq    %rax, C_CANARY2
    movabsq $0x1111111188888888, %rbx
    movabsq $0x2222222299999999, %rbp
    movabsq $0x33333333AAAAAAAA, %r12
    movabsq $0x44444444BBBBBBBB, %r13
    movabsq $0x55555555CCCCCCCC, %r14
    movabsq $0x66666666DDDDDDDD, %r15
    .p2align 5
1:  movq    C_PATTERN, %rax
    cmpq    C_LAST, %rax
    ja      3f
    movq    C_NOTED, %rcx
    movq    (%rcx), %rcx
    movq    %rcx, C_NOTES
    movd    %eax, %xmm0
    call    *C_CANDIDATE
    fwait
    movl    %eax, C_RESULT
    pushfq
    popq    %rcx
    testl   $0x400, %ecx
    jnz     4f
    fnstcw  C_WORD_NOW
    movzwl  C_WORD_NOW, %ecx
    cmpw    C_WORD, %cx
    jne     4f
    fnstsw  %ax
    movw    %ax, C_SW
    xorw    C_STATUS, %ax
    testw   $0x3800, %ax
    jnz     4f
    KEPT    rbx, 0x1111111188888888
    KEPT    rbp, 0x2222222299999999
    KEPT    r12, 0x33333333AAAAAAAA
    KEPT    r13, 0x44444444BBBBBBBB
    KEPT    r14, 0x55555555CCCCCCCC
    KEPT    r15, 0x66666666DDDDDDDD
    movabsq $0x5A5A5A5AC3C3C3C3, %rcx
    cmpq    %rcx, C_CANARY
    jne     4f
    cmpq    %rcx, C_CANARY2
    jne     4f
    xorl    %edx, %edx              /* 1 in edx: this pattern failed */
    movl    C_PATTERN, %eax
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
11: cmpl    C_RESULT, %r8d
    setne   %dl
    movzwl  C_SW, %ecx
    andl    $1, %ecx
    orl     %ecx, %edx
    jmp     7f
6:  /* from 2^31 up: the candidate's own refusal */
    movq    C_NOTED, %rcx
    movq    (%rcx), %rcx
    cmpq    C_NOTES, %rcx
    jne     8f
    cmpl    $0x80000000, C_RESULT
    jne     9f
    testb   $1, C_SW
    jnz     8f
9:  movl    $1, %edx
8:  testb   $1, C_SW
    jz      7f
    fnclex
7:  addq    %rdx, C_COUNT
    incq    C_PATTERN
    incq    C_SINCE
    cmpq    $256, C_SINCE
    jb      1b
    movq    $0, C_SINCE
    STATE_KEPT
    jmp     1b
3:  STATE_KEPT
    movq    C_COUNT, %rax
    jmp     5f
4:  movq    $-1, %rax
5:  addq    $C_SIZE, %rsp
    .cfi_adjust_cfa_offset -C_SIZE
    RESTORE r15
    RESTORE r14
    RESTORE r13
    RESTORE r12
    RESTORE rbp
    RESTORE rbx
    ret
END_LEAF(FramedCandidateLoop)

END_OF_ASM_UNIT
