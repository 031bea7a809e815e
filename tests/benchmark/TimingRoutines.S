/* Two Double routines for the timing engine's tests: the same truncation, the slower one with
 * 32 more additions on its result's path (32 more cycles of latency on any x86-64 core). */
    .text

.macro CHAINED name, additions
    .p2align 6
    .globl  \name
    .type   \name, @function
\name:
    .cfi_startproc
    cvttsd2si %xmm0, %eax
    xorl    %ecx, %ecx
    .rept \additions
    addl    %ecx, %eax
    .endr
    ret
    .cfi_endproc
    .size   \name, . - \name
.endm

CHAINED TimingPlainDouble, 6
CHAINED TimingSlowerDouble, 38

    .section .note.GNU-stack,"",@progbits
