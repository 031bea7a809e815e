/* The processor's clock as placement_probe reads it: the host changes the clock with its own
 * load, and a chain of additions each waiting on the last takes one cycle per addition on every
 * x86-64 core, wherever it lies. The loop's count runs beside the chain. */
    .text
    .p2align 6
    .globl  PlacementRulerSteps
    .type   PlacementRulerSteps, @function
// rdi = steps of eight dependent additions.
PlacementRulerSteps:
    .cfi_startproc
    xorl    %eax, %eax
1:  addq    $1, %rax
    addq    $1, %rax
    addq    $1, %rax
    addq    $1, %rax
    addq    $1, %rax
    addq    $1, %rax
    addq    $1, %rax
    addq    $1, %rax
    decq    %rdi
    jnz     1b
    ret
    .cfi_endproc
    .size   PlacementRulerSteps, . - PlacementRulerSteps

    .section .note.GNU-stack,"",@progbits
