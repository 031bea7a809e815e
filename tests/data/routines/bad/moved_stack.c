/* A Double routine that returns to its caller with the stack pointer 64 bytes higher than the
 * call left it. */
__asm__(".text\n"
        ".globl moved_stack\n"
        ".type moved_stack, @function\n"
        "moved_stack:\n"
        "  cvttsd2si %xmm0, %eax\n"
        "  popq %rcx\n"
        "  addq $64, %rsp\n"
        "  jmp *%rcx\n"
        ".size moved_stack, .-moved_stack\n");
