/* The exhaustive walk's yardstick, written apart from the engine: per pattern the candidate inside
 * a calling-convention frame (callee-saved registers holding values of their own, a canary word
 * above the argument area; after the call the direction flag, the control word, TOP, the six
 * registers and the canary compared), then the reference a cache line lower, and the two results
 * compared. */
#include "fpcontrol/AsmLeaf.inc"

#define F_CANARY    0(%rsp)
#define F_PATTERN   8(%rsp)
#define F_CANDIDATE 16(%rsp)
#define F_LAST      24(%rsp)
#define F_COUNT     32(%rsp)
#define F_WORD      40(%rsp)
#define F_WORD_NOW  42(%rsp)
#define F_STATUS    44(%rsp)
#define F_RESULT    48(%rsp)

.macro KEPT reg, value
    movabsq $\value, %rcx
    cmpq    %rcx, %\reg
    jne     4f
.endm

/* FramedBareLoop(candidate, first, last): how many patterns first..last the two gave different
 * results, or -1 when a call broke the frame. */
LEAF(FramedBareLoop)
    SAVE    rbx
    SAVE    rbp
    SAVE    r12
    SAVE    r13
    SAVE    r14
    SAVE    r15
    subq    $56, %rsp
    .cfi_adjust_cfa_offset 56
    movq    %rdi, F_CANDIDATE
    movq    %rsi, F_PATTERN
    movq    %rdx, F_LAST
    movq    $0, F_COUNT
    fnstcw  F_WORD
    fnstsw  F_STATUS
    movabsq $0x5A5A5A5AC3C3C3C3, %rax
    movq    %rax, F_CANARY
    movabsq $0x1111111188888888, %rbx
    movabsq $0x2222222299999999, %rbp
    movabsq $0x33333333AAAAAAAA, %r12
    movabsq $0x44444444BBBBBBBB, %r13
    movabsq $0x55555555CCCCCCCC, %r14
    movabsq $0x66666666DDDDDDDD, %r15
1:  movq    F_PATTERN, %rax
    cmpq    F_LAST, %rax
    ja      3f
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
    movl    F_PATTERN, %eax
    movd    %eax, %xmm0
    subq    $64, %rsp
    .cfi_adjust_cfa_offset 64
    call    RtlTruncSingle
    addq    $64, %rsp
    .cfi_adjust_cfa_offset -64
    movslq  F_RESULT, %rcx
    xorl    %edx, %edx
    cmpq    %rax, %rcx
    setne   %dl
    addq    %rdx, F_COUNT
    incq    F_PATTERN
    jmp     1b
3:  movq    F_COUNT, %rax
    jmp     5f
4:  movq    $-1, %rax
5:  addq    $56, %rsp
    .cfi_adjust_cfa_offset -56
    RESTORE r15
    RESTORE r14
    RESTORE r13
    RESTORE r12
    RESTORE rbp
    RESTORE rbx
    ret
END_LEAF(FramedBareLoop)

END_OF_ASM_UNIT
