/* N bytes linked before this program's code: in front of the leaf section's ordinary leaves (the
 * sweeps, the checks, the invokers) and of the compiled code, or, with PLACEMENT_SHIFT_CW, in
 * front of the leaves that load the control word as well. */
#ifdef PLACEMENT_SHIFT_CW
    .section trunc32_asm.cw,"ax",@progbits
    .fill   PLACEMENT_PAD, 1, 0xCC
#endif
    .section trunc32_asm,"ax",@progbits
    .fill   PLACEMENT_PAD, 1, 0xCC
    .text
    .fill   PLACEMENT_PAD, 1, 0xCC

    .section .note.GNU-stack,"",@progbits
