/* The timed work of the six benchmark kernels: a sweep of one element of a set, called once per
 * element (seven), so that a command may stop between two sweeps. Each step
 * compares the element with the bound, calls the routine on the element and on its negation,
 * keeps the two results, and multiplies the element by the growth factor in the x87, loading it
 * from and storing it back to its static storage. Nothing else runs inside the loop. A fault
 * that a routine leaves pending fires at the loop's next x87 instruction, inside this leaf. The
 * candidate kernels call under one checkpoint for the whole sweep, its input and progress word
 * the element being swept; the call is published as one, under way from the arming to the
 * disarming, its input the element. */
#include "fpcontrol/AsmLeaf.inc"
#include "candidates/CallFrame.inc"
#include "fpcontrol/CallCheckpoint.inc"

/* Kept across the calls in callee-saved registers:
 *   rbx  the element being swept          r12  kept for the frame's comparison alone
 *   r13  the results r1 and r2            r14  the candidate's slot (unused by the reference) */

/* Four pushes leave the stack 8 off its 16-byte alignment; frame (8 mod 16) puts it back. */
.macro SAVE_REGISTERS frame
    SAVE    rbx
    SAVE    r12
    SAVE    r13
    SAVE    r14
    subq    $\frame, %rsp
    .cfi_adjust_cfa_offset \frame
.endm

.macro RESTORE_REGISTERS frame
    addq    $\frame, %rsp
    .cfi_adjust_cfa_offset -\frame
    RESTORE r14
    RESTORE r13
    RESTORE r12
    RESTORE rbx
.endm

/* One set of calls for the kernels and the untimed pass. Blank invoker: the routine in *r14 is
 * called bare, its argument as the convention passes it. An invoker of its type: the invoker gets
 * the routine in rdi and the argument's address in rsi, the value the element itself and its
 * negation a copy at the stack pointer. */
.macro CALL_ROUTINE invoker, address
    .ifb \invoker
    call    *(%r14)
    .else
    movq    (%r14), %rdi
    movq    \address, %rsi
    call    \invoker
    .endif
.endm

/* An Extended goes by value in the argument area at the stack pointer, copied afresh for each
 * call (the callee owns that area); its negation flips the sign bit, which is exact. */
.macro CALL_EXTENDED_VALUE invoker
    .ifb \invoker
    movq    (%rbx), %rax
    movq    %rax, (%rsp)
    movzwl  8(%rbx), %eax
    movq    %rax, 8(%rsp)
    .endif
    CALL_ROUTINE \invoker, %rbx
.endm

.macro CALL_EXTENDED_NEGATION invoker
    movq    (%rbx), %rax
    movq    %rax, (%rsp)
    movzwl  8(%rbx), %eax
    xorl    $0x8000, %eax
    movq    %rax, 8(%rsp)
    CALL_ROUTINE \invoker, %rsp
.endm

/* A Double or Single goes in xmm0; its negation flips the sign bit on the way there. */
.macro CALL_DOUBLE_VALUE invoker
    .ifb \invoker
    movsd   (%rbx), %xmm0
    .endif
    CALL_ROUTINE \invoker, %rbx
.endm

.macro CALL_DOUBLE_NEGATION invoker
    movq    (%rbx), %rax
    btcq    $63, %rax
    .ifb \invoker
    movq    %rax, %xmm0
    .else
    movq    %rax, (%rsp)
    .endif
    CALL_ROUTINE \invoker, %rsp
.endm

.macro CALL_SINGLE_VALUE invoker
    .ifb \invoker
    movss   (%rbx), %xmm0
    .endif
    CALL_ROUTINE \invoker, %rbx
.endm

.macro CALL_SINGLE_NEGATION invoker
    movl    (%rbx), %eax
    xorl    $0x80000000, %eax
    .ifb \invoker
    movd    %eax, %xmm0
    .else
    movl    %eax, (%rsp)
    .endif
    CALL_ROUTINE \invoker, %rsp
.endm

/* The reference core takes its argument from st(0): the value is the one the compare left
 * there, the negation is loaded afresh at the element's own width. */
.macro CALL_REFERENCE_VALUE
    call    RtlTrunc
.endm

.macro CALL_REFERENCE_NEGATION load
    \load   (%rbx)
    fchs
    call    RtlTrunc
.endm

/* After a bare call of the untimed pass: the stack pointer and the callee-saved registers as the
 * checkpoint took them, and the two canary words at canary above the argument area; else on to
 * broken. Keeps eax. */
.macro FRAME_KEPT canary, broken
    CHECKPOINT_ADDRESS
    cmpq    %rsp, CK_STACK_POINTER(%r11)
    jne     \broken
    cmpq    %rbx, CK_RBX(%r11)
    jne     \broken
    cmpq    %rbp, CK_RBP(%r11)
    jne     \broken
    cmpq    %r12, CK_R12(%r11)
    jne     \broken
    cmpq    %r13, CK_R13(%r11)
    jne     \broken
    cmpq    %r14, CK_R14(%r11)
    jne     \broken
    cmpq    %r15, CK_R15(%r11)
    jne     \broken
    movabsq $CANARY_WORD, %r10
    cmpq    %r10, \canary(%rsp)
    jne     \broken
    cmpq    %r10, \canary+8(%rsp)
    jne     \broken
.endm

/* name(element, results, slot): one sweep of the element, of width bytes. The compare ends
 * each step, so it also comes before the first; "ja" goes on while the bound lies above the
 * element. exact: the store keeps the product unchanged (Extended), so the product stays in st(0)
 * for the compare; reloading 80 bits just stored would wait for the store, a tenth of an Extended
 * kernel's time. A Double or Single store rounds, so the compare loads what was stored.
 * reference: the compared element stays in st(0) as the reference core's argument.
 * checked: the untimed pass's bare calls, each followed by FRAME_KEPT; canaries at canary, the
 * status word at canary+16 for TOP, and the control word, TOP and the direction flag compared once
 * after the sweep. Returns 0, or 1 with the first break, on which the sweep stops. */
.macro SWEEP_LEAF name, width, frame, load, store, exact, reference, callValue, callNegation, type, checked=0, canary=0
LEAF(\name)
    SAVE_REGISTERS \frame
    .if \checked
    movabsq $CANARY_WORD, %rax
    movq    %rax, \canary(%rsp)
    movq    %rax, \canary+8(%rsp)
    fnstsw  \canary+16(%rsp)
    .endif
    movq    %rdi, %rbx
    movq    %rsi, %r13
    movq    %rdx, %r14
    /* type: the kernel calls the routine bare and arms the checkpoint itself; blank when the
     * invokers it calls through arm their own */
    .ifnb \type
    movq    (%r14), %rax
    ARM_CHECKPOINT 1f, %rax, %rbx, \type, %rbx
    .endif
1:  /* the sweep */
    .if \exact
    \load   (%rbx)
    .endif
    jmp     3f
2:  /* a step: the element below 2^31 is handed over, then grows */
    \callValue
    .if \checked
    FRAME_KEPT \canary, 9f
    .endif
    movl    %eax, (%r13)
    \callNegation
    .if \checked
    FRAME_KEPT \canary, 9f
    .endif
    movl    %eax, 4(%r13)
    \load   (%rbx)
    fmuls   BenchGrowthFactor(%rip)
    .if \exact
    fld     %st(0)
    .endif
    \store  (%rbx)
3:  /* the compare */
    .if !\exact
    \load   (%rbx)
    .endif
    flds    BenchUpperBound(%rip)
    fcomip  %st(1), %st
    .if !\reference
    fstp    %st(0)
    .endif
    ja      2b
    .if \reference
    fstp    %st(0)
    .endif
    .if \checked
    /* the rest of the frame once: the control word as armed, TOP as it was, no direction flag */
    fnstcw  \canary+18(%rsp)
    CHECKPOINT_ADDRESS
    movzwl  \canary+18(%rsp), %eax
    cmpw    %ax, CK_WORD(%r11)
    jne     9f
    fnstsw  %ax
    xorw    \canary+16(%rsp), %ax
    testw   $0x3800, %ax
    jnz     9f
    pushfq
    popq    %rax
    testl   $0x400, %eax
    jnz     9f
    .endif
    .ifnb \type
    DISARM_CHECKPOINT
    .endif
    fwait
    .if \checked
    xorl    %eax, %eax
8:
    .cfi_remember_state
    .endif
    RESTORE_REGISTERS \frame
    ret
    .if \checked
    .cfi_restore_state
9:  /* broken: the leaf's own stack pointer and registers back from the checkpoint */
    CHECKPOINT_ADDRESS
    movq    CK_STACK_POINTER(%r11), %rsp
    movq    CK_RBX(%r11), %rbx
    movq    CK_RBP(%r11), %rbp
    movq    CK_R12(%r11), %r12
    movq    CK_R13(%r11), %r13
    movq    CK_R14(%r11), %r14
    movq    CK_R15(%r11), %r15
    DISARM_CHECKPOINT
    cld
    movl    $1, %eax
    jmp     8b
    .endif
END_LEAF(\name)
.endm

SWEEP_LEAF SweepExtendedCandidate, 16, 24, fldt, fstpt, 1, 0, CALL_EXTENDED_VALUE, CALL_EXTENDED_NEGATION, CK_EXTENDED
SWEEP_LEAF SweepDoubleCandidate,    8,  8, fldl, fstpl, 0, 0, CALL_DOUBLE_VALUE,   CALL_DOUBLE_NEGATION, CK_DOUBLE
SWEEP_LEAF SweepSingleCandidate,    4,  8, flds, fstps, 0, 0, CALL_SINGLE_VALUE,   CALL_SINGLE_NEGATION, CK_SINGLE
SWEEP_LEAF SweepExtendedReference, 16,  8, fldt, fstpt, 1, 1, CALL_REFERENCE_VALUE, "CALL_REFERENCE_NEGATION fldt"
SWEEP_LEAF SweepDoubleReference,    8,  8, fldl, fstpl, 0, 1, CALL_REFERENCE_VALUE, "CALL_REFERENCE_NEGATION fldl"
SWEEP_LEAF SweepSingleReference,    4,  8, flds, fstps, 0, 1, CALL_REFERENCE_VALUE, "CALL_REFERENCE_NEGATION flds"
/* The seven sweeps make the same values, so the untimed pass sweeps the first element alone: with
 * bare calls, each followed by FRAME_KEPT; then, only to name the call that broke something, with
 * the fast invokers, or with the full ones to find the call that changed MXCSR or the tag word. */
SWEEP_LEAF BareCheckExtendedSweep, 16, 40, fldt, fstpt, 1, 0, CALL_EXTENDED_VALUE, CALL_EXTENDED_NEGATION, CK_EXTENDED, 1, 16
SWEEP_LEAF BareCheckDoubleSweep,    8, 24, fldl, fstpl, 0, 0, CALL_DOUBLE_VALUE,   CALL_DOUBLE_NEGATION,   CK_DOUBLE,   1, 0
SWEEP_LEAF BareCheckSingleSweep,    4, 24, flds, fstps, 0, 0, CALL_SINGLE_VALUE,   CALL_SINGLE_NEGATION,   CK_SINGLE,   1, 0
SWEEP_LEAF CheckExtendedSweep,     16, 24, fldt, fstpt, 1, 0, "CALL_EXTENDED_VALUE InvokeFastExtended", "CALL_EXTENDED_NEGATION InvokeFastExtended"
SWEEP_LEAF CheckDoubleSweep,        8,  8, fldl, fstpl, 0, 0, "CALL_DOUBLE_VALUE InvokeFastDouble",     "CALL_DOUBLE_NEGATION InvokeFastDouble"
SWEEP_LEAF CheckSingleSweep,        4,  8, flds, fstps, 0, 0, "CALL_SINGLE_VALUE InvokeFastSingle",     "CALL_SINGLE_NEGATION InvokeFastSingle"
SWEEP_LEAF FullCheckExtendedSweep, 16, 24, fldt, fstpt, 1, 0, "CALL_EXTENDED_VALUE InvokeExtended",     "CALL_EXTENDED_NEGATION InvokeExtended"
SWEEP_LEAF FullCheckDoubleSweep,    8,  8, fldl, fstpl, 0, 0, "CALL_DOUBLE_VALUE InvokeDouble",         "CALL_DOUBLE_NEGATION InvokeDouble"
SWEEP_LEAF FullCheckSingleSweep,    4,  8, flds, fstps, 0, 0, "CALL_SINGLE_VALUE InvokeSingle",         "CALL_SINGLE_NEGATION InvokeSingle"

END_OF_ASM_UNIT
