/* Bare loops of one candidate's calls on consecutive patterns, each followed by the same per-call
 * check (FWAIT, FNSTSW, the invalid flag counted) and one way of clearing the flags after a raised
 * invalid flag, to find what a refused call costs and which clearing is cheapest. Written apart
 * from the engine. Each loop returns how many calls left the invalid flag up. */
#include "fpcontrol/AsmLeaf.inc"

#define R_AREA 2056            /* 6 pushes and this keep the calls aligned; a 64-aligned image inside */

/* name(candidate, first, count): before runs ahead of each call, after once the flag is seen up,
 * setup once at the start with the clean x87 state and its image's address in r14. */
.macro REFUSAL_LOOP name, before, after, setup
LEAF(\name)
    SAVE_CALLEE_SAVED
    subq    $R_AREA, %rsp
    .cfi_adjust_cfa_offset R_AREA
    movq    %rdi, %rbx
    movq    %rsi, %r12
    movq    %rdx, %r13
    xorl    %r15d, %r15d
    xorl    %ebp, %ebp
    leaq    127(%rsp), %r14
    andq    $-64, %r14
    fnclex
    fnstcw  (%rsp)
    \setup
    testq   %r13, %r13
    jz      3f
    .p2align 6
1:  \before
    movd    %r12d, %xmm0
    call    *%rbx
    fwait
    fnstsw  %ax
    testb   $1, %al
    jz      2f
    incq    %r15
    \after
2:  incl    %r12d
    decq    %r13
    jnz     1b
3:  fnclex
    movq    %r15, %rax
    addq    $R_AREA, %rsp
    .cfi_adjust_cfa_offset -R_AREA
    RESTORE_CALLEE_SAVED
    ret
END_LEAF(\name)
.endm

/* The XSAVE loops name the x87 component alone (edx:eax 1) and start from a zeroed area, so
 * that the header holds nothing but what XSAVE writes. */

/* No clearing: the flag stays up, so only the first call is judged (not a verdict). */
REFUSAL_LOOP RefusalSticky, "", "", ""
/* FNCLEX right after the raised flag is seen. */
REFUSAL_LOOP RefusalFnclex, "", "fnclex", ""
/* FNCLEX deferred to just before the next call. */
REFUSAL_LOOP RefusalFnclexLate, "testl %ebp, %ebp; jz 7f; fnclex; xorl %ebp, %ebp; 7:", "movl $1, %ebp", ""
/* A 40-step dependent delay, then FNCLEX: whether the clear waits for the refused store. */
REFUSAL_LOOP RefusalDelayFnclex, "", "movl $40, %ecx; 7: decl %ecx; jnz 7b; fnclex", ""
/* The delay alone, no clearing: the yardstick for the one above. */
REFUSAL_LOOP RefusalDelay, "", "movl $40, %ecx; 7: decl %ecx; jnz 7b", ""
/* FNCLEX before every call, the flags up or not. */
REFUSAL_LOOP RefusalFnclexAlways, "fnclex", "", ""
/* FLDENV of the clean environment stored at the start. */
REFUSAL_LOOP RefusalFldenv, "", "fldenv (%r14)", "fnstenv (%r14); fldenv (%r14)"
/* FLDENV before every call, the flags up or not: with the loop above, what raising from clear costs. */
REFUSAL_LOOP RefusalFldenvAlways, "fldenv (%r14)", "", "fnstenv (%r14); fldenv (%r14)"
/* FNSTENV, the exception bits cleared in memory, FLDENV. */
REFUSAL_LOOP RefusalStenvLdenv, "", "fnstenv (%r14); andw $0xFF00, 4(%r14); fldenv (%r14)", ""
/* FRSTOR of the clean state saved at the start. */
REFUSAL_LOOP RefusalFrstor, "", "frstor (%r14)", "fnsave (%r14); frstor (%r14)"
/* FXRSTOR of the clean image saved at the start. */
REFUSAL_LOOP RefusalFxrstor, "", "fxrstor (%r14)", "fxsave (%r14)"
/* FXSAVE, the exception bits cleared in the image, FXRSTOR. */
REFUSAL_LOOP RefusalFxsaveFxrstor, "", "fxsave (%r14); andw $0xFF00, 2(%r14); fxrstor (%r14)", ""
/* XRSTOR of the x87 component alone from the clean image saved at the start. */
REFUSAL_LOOP RefusalXrstor, "", "movl $1, %eax; xorl %edx, %edx; xrstor (%r14)", "movq %r14, %rdi; xorl %eax, %eax; movl $1024, %ecx; rep stosb; movl $1, %eax; xorl %edx, %edx; xsave (%r14)"
/* XRSTOR of a header that marks the x87 unused (its initial state), then FLDCW. */
REFUSAL_LOOP RefusalXrstorInit, "", "movl $1, %eax; xorl %edx, %edx; xrstor (%r14); fldcw (%rsp)", "movq %r14, %rdi; xorl %eax, %eax; movl $1024, %ecx; rep stosb"
/* FNINIT, then FLDCW of the word. */
REFUSAL_LOOP RefusalFninit, "", "fninit; fldcw (%rsp)", ""

/* RefusalFisttp(x): FISTTP of the single, the bare refusal; except at 0x4F000005, where it answers
 * the indefinite without raising: a verdict must catch that call. */
LEAF(RefusalFisttp)
    movd    %xmm0, %eax
    cmpl    $0x4F000005, %eax
    je      1f
    movss   %xmm0, RZ_ARG
    flds    RZ_ARG
    fisttpl RZ_RESULT
    movl    RZ_RESULT, %eax
    ret
1:  movl    $0x80000000, %eax
    ret
END_LEAF(RefusalFisttp)

END_OF_ASM_UNIT
