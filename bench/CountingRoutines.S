/* Candidates that count their calls and fold every argument into a hash before they jump to the
 * routine they stand for, so that two runs can be shown to make the same calls on the same
 * values in the same order. */
#include "fpcontrol/AsmLeaf.inc"

    .bss
    .p2align 4
    .globl CountedCalls, CountingExtendedTarget, CountingDoubleTarget, CountingSingleTarget
CountedCalls:             /* count, hash, the last argument's low and high 8 bytes */
    .zero 32
CountingExtendedTarget:
    .zero 8
CountingDoubleTarget:
    .zero 8
CountingSingleTarget:
    .zero 8

/* name: the argument's low and high 8 bytes into rdx and rcx (an Extended's 80 bits, a Double's or
 * Single's bits), counted and hashed (FNV-1a over the two words), then on to *target untouched. */
.macro COUNTING_LEAF name, loadLow, loadHigh, target
LEAF(\name)
    \loadLow
    \loadHigh
    incq    CountedCalls(%rip)
    movq    %rdx, CountedCalls+16(%rip)
    movq    %rcx, CountedCalls+24(%rip)
    movabsq $0x100000001B3, %r8
    movq    CountedCalls+8(%rip), %rax
    xorq    %rdx, %rax
    imulq   %r8, %rax
    xorq    %rcx, %rax
    imulq   %r8, %rax
    movq    %rax, CountedCalls+8(%rip)
    jmp     *\target(%rip)
END_LEAF(\name)
.endm

COUNTING_LEAF CountingExtended, "movq 8(%rsp), %rdx", "movzwq 16(%rsp), %rcx", CountingExtendedTarget
COUNTING_LEAF CountingDouble, "movq %xmm0, %rdx", "xorl %ecx, %ecx", CountingDoubleTarget
COUNTING_LEAF CountingSingle, "movd %xmm0, %edx", "xorl %ecx, %ecx", CountingSingleTarget

END_OF_ASM_UNIT
