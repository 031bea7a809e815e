/* The list modes' yardstick calls, written apart from the engine. A candidate inside a frame of
 * its own: the callee-saved registers hold values of ours, two canary words sit above the
 * argument area; after the call (and an FWAIT) the direction flag, the control word, TOP, the six
 * registers and the canaries are compared. The reference is called a cache line lower. Each call
 * clears the flags only after raising the invalid one, the only flag a verdict reads. */
#include "fpcontrol/AsmLeaf.inc"

#define B_ARGS      0
#define B_OUT       32
#define B_CANDIDATE 40
#define B_RESULT    48
#define B_WORD0     52
#define B_STATUS0   54
#define B_WORD1     56
#define B_STATUS1   58
#define B_FRAME     72     /* six pushes and this keep the stack aligned at the call */

.macro B_KEPT reg, value
    movabsq $\value, %rax
    cmpq    %rax, %\reg
    jne     7f
.endm

/* name(candidate, x, out): out gets the result, the status word, and 1 when the frame broke. */
.macro BARE_CALL name, load, canary
LEAF(\name)
    SAVE_CALLEE_SAVED
    subq    $B_FRAME, %rsp
    .cfi_adjust_cfa_offset B_FRAME
    movq    %rdi, B_CANDIDATE(%rsp)
    movq    %rdx, B_OUT(%rsp)
    \load
    fnstcw  B_WORD0(%rsp)
    fnstsw  B_STATUS0(%rsp)
    movabsq $0x6B6B6B6BD4D4D4D4, %rax
    movq    %rax, \canary(%rsp)
    movq    %rax, \canary+8(%rsp)
    movabsq $0x0101010110101010, %rbx
    movabsq $0x0202020220202020, %rbp
    movabsq $0x0303030330303030, %r12
    movabsq $0x0404040440404040, %r13
    movabsq $0x0505050550505050, %r14
    movabsq $0x0606060660606060, %r15
    call    *B_CANDIDATE(%rsp)
    fwait
    movl    %eax, B_RESULT(%rsp)
    xorl    %edx, %edx
    pushfq
    popq    %rcx
    testl   $0x400, %ecx
    jnz     6f
    fnstcw  B_WORD1(%rsp)
    movzwl  B_WORD1(%rsp), %eax
    cmpw    B_WORD0(%rsp), %ax
    jne     7f
    fnstsw  B_STATUS1(%rsp)
    movzwl  B_STATUS1(%rsp), %eax
    xorw    B_STATUS0(%rsp), %ax
    testw   $0x3800, %ax
    jnz     7f
    B_KEPT  rbx, 0x0101010110101010
    B_KEPT  rbp, 0x0202020220202020
    B_KEPT  r12, 0x0303030330303030
    B_KEPT  r13, 0x0404040440404040
    B_KEPT  r14, 0x0505050550505050
    B_KEPT  r15, 0x0606060660606060
    movabsq $0x6B6B6B6BD4D4D4D4, %rax
    cmpq    %rax, \canary(%rsp)
    jne     7f
    cmpq    %rax, \canary+8(%rsp)
    jne     7f
    jmp     8f
6:  cld
7:  movl    $1, %edx
8:  movq    B_OUT(%rsp), %rcx
    movl    B_RESULT(%rsp), %eax
    movl    %eax, (%rcx)
    fnstsw  4(%rcx)
    movl    %edx, 8(%rcx)
    testb   $1, 4(%rcx)
    jz      9f
    fnclex
9:  addq    $B_FRAME, %rsp
    .cfi_adjust_cfa_offset -B_FRAME
    RESTORE_CALLEE_SAVED
    ret
END_LEAF(\name)
.endm

.macro LOAD_EXTENDED
    movq    (%rsi), %rax
    movq    %rax, B_ARGS(%rsp)
    movzwl  8(%rsi), %eax
    movq    %rax, B_ARGS+8(%rsp)
.endm

/* BareCallExtended(candidate, x, out): the 80 bits at x by value, the frame compared after. */
BARE_CALL BareCallExtended, LOAD_EXTENDED, 16
/* BareCallDouble(candidate, x, out): the double at x in xmm0, the frame compared after. */
BARE_CALL BareCallDouble, "movsd (%rsi), %xmm0", 16
/* BareCallSingle(candidate, x, out): the single at x in xmm0, the frame compared after. */
BARE_CALL BareCallSingle, "movss (%rsi), %xmm0", 16

/* name(x, status): the reference's 64 bits, a cache line lower; its status word stored, the flags
 * cleared after an invalid one. */
.macro BARE_REFERENCE name, load, reference
LEAF(\name)
    SAVE    rbx
    movq    %rsi, %rbx
    \load
    subq    $64, %rsp
    .cfi_adjust_cfa_offset 64
    call    \reference
    addq    $64, %rsp
    .cfi_adjust_cfa_offset -64
    fnstsw  (%rbx)
    testb   $1, (%rbx)
    jz      1f
    fnclex
1:  RESTORE rbx
    ret
END_LEAF(\name)
.endm

/* BareReferenceExtended(x, status): RtlTrunc on the 80 bits at x. */
BARE_REFERENCE BareReferenceExtended, "", RtlTruncExtendedAt
/* BareReferenceDouble(x, status): RtlTrunc on the double at x. */
BARE_REFERENCE BareReferenceDouble, "movsd (%rdi), %xmm0", RtlTruncDouble
/* BareReferenceSingle(x, status): RtlTrunc on the single at x. */
BARE_REFERENCE BareReferenceSingle, "movss (%rdi), %xmm0", RtlTruncSingle

/* BareStateKept(mxcsr): 1 when MXCSR's control bits are mxcsr's and no x87 register is valid. */
LEAF(BareStateKept)
    pushq   %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq    %rsp, %rbp
    .cfi_def_cfa_register %rbp
    subq    $528, %rsp
    andq    $-16, %rsp
    fxsave  (%rsp)
    movl    24(%rsp), %eax          /* MXCSR in the FXSAVE image */
    xorl    %edi, %eax
    andl    $0xFFC0, %eax
    movzbl  4(%rsp), %ecx
    orl     %ecx, %eax
    sete    %al
    movzbl  %al, %eax
    movq    %rbp, %rsp
    popq    %rbp
    .cfi_def_cfa %rsp, 8
    ret
END_LEAF(BareStateKept)

END_OF_ASM_UNIT
