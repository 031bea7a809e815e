/* The growth and step sweeps of the validation checks, one leaf per type, step and agreement rule.
 * From *x, while x lies below the bound: the reference and then the candidate on x, the same on
 * -x, then x moved on; a move that leaves x's bits as they were ends the sweep as the bound
 * would. Every value is made as the x87 helpers make it, under the word in force, and stored at
 * the type's width: -x by FCHS, the next x by one multiply or add. The candidate is called through
 * its slot, read afresh at every call, inside the fast invoker's frame, which raises what it left
 * pending or broke of the calling convention; an x87 step raises at the leaf's next x87
 * instruction, before any further call. MXCSR and the tag word are the caller's to read after. */
#include "fpcontrol/AsmLeaf.inc"

/* Kept across the calls: rbx &x, r12 the factor or step, r13 the bound, r14 the slot, r15 the
 * reference's result. Five pushes leave the stack aligned; above -x the count of values that
 * agreed and where it goes. */
#define MINUS_X 16
#define AGREED 32
#define AGREED_TO 40
#define FRAME 48

.macro SWEEP_SAVE
    SAVE    rbx
    SAVE    r12
    SAVE    r13
    SAVE    r14
    SAVE    r15
    subq    $FRAME, %rsp
    .cfi_adjust_cfa_offset FRAME
.endm

.macro SWEEP_RESTORE
    addq    $FRAME, %rsp
    .cfi_adjust_cfa_offset -FRAME
    RESTORE r15
    RESTORE r14
    RESTORE r13
    RESTORE r12
    RESTORE rbx
.endm

/* The reference on st(0), a cache line further down the stack: its red zone and the candidate's
 * (both keep their control words there) then never share addresses, which on some processors
 * turned each FLDCW after the other routine's store into a stall many times the call's cost. */
.macro CALL_REFERENCE
    subq    $64, %rsp
    .cfi_adjust_cfa_offset 64
    call    RtlTrunc
    addq    $64, %rsp
    .cfi_adjust_cfa_offset -64
.endm

/* The candidate on the value at offset(base), through the invoker of its type. */
.macro CALL_EXTENDED offset, base
    movq    (%r14), %rdi
    leaq    \offset(\base), %rsi
    call    InvokeFastExtended
.endm

.macro CALL_DOUBLE offset, base
    movq    (%r14), %rdi
    leaq    \offset(\base), %rsi
    call    InvokeFastDouble
.endm

.macro CALL_SINGLE offset, base
    movq    (%r14), %rdi
    leaq    \offset(\base), %rsi
    call    InvokeFastSingle
.endm

/* The candidate's result in eax against the reference's in r15: sign-extended to all 64 bits, or
 * the low 32 bits alone. */
.macro AGREE_WHOLE
    movslq  %eax, %rax
    cmpq    %rax, %r15
.endm

.macro AGREE_LOW32
    cmpl    %eax, %r15d
.endm

/* The next x: st(0) := x * factor or x + step. The x87 has no multiply by an 80-bit operand. */
.macro MUL_EXTENDED
    fldt    (%r12)
    fmulp
.endm

/* x's bits before the move into rax (and cx), and back to the top when the move changed them. */
.macro KEEP_EXTENDED
    movq    (%rbx), %rax
    movzwl  8(%rbx), %ecx
.endm

.macro MOVED_EXTENDED
    cmpq    (%rbx), %rax
    jne     1b
    cmpw    8(%rbx), %cx
    jne     1b
.endm

.macro KEEP_DOUBLE
    movq    (%rbx), %rax
.endm

.macro MOVED_DOUBLE
    cmpq    (%rbx), %rax
    jne     1b
.endm

.macro KEEP_SINGLE
    movl    (%rbx), %eax
.endm

.macro MOVED_SINGLE
    cmpl    (%rbx), %eax
    jne     1b
.endm

/* name(x, operand, bound, slot, agreed): 1 when the sweep ended at its bound, 2 where x stopped
 * moving, 0 at the first disagreement; *x is left at the last x, *agreed holds the values on
 * which the two agreed (not written when a call raises). */
.macro SWEEP_LEAF name, load, store, loadBound, move, callCandidate, agree, keep, moved
LEAF(\name)
    SWEEP_SAVE
    movq    %rdi, %rbx
    movq    %rsi, %r12
    movq    %rdx, %r13
    movq    %rcx, %r14
    movq    %r8, AGREED_TO(%rsp)
    movq    $0, AGREED(%rsp)
1:  /* x below the bound, compared exactly; unordered is not below */
    \loadBound (%r13)
    \load   (%rbx)
    fucomip %st(1), %st
    fstp    %st(0)
    jae     2f
    jp      2f
    /* at x */
    \load   (%rbx)
    CALL_REFERENCE
    movq    %rax, %r15
    \callCandidate 0, %rbx
    \agree
    jne     3f
    incq    AGREED(%rsp)
    /* at -x */
    \load   (%rbx)
    fchs
    fld     %st(0)
    \store  MINUS_X(%rsp)
    CALL_REFERENCE
    movq    %rax, %r15
    \callCandidate MINUS_X, %rsp
    \agree
    jne     3f
    incq    AGREED(%rsp)
    /* x moved on */
    \keep
    \load   (%rbx)
    \move
    \store  (%rbx)
    \moved
    fwait
    movl    $2, %eax
    jmp     4f
2:  fwait
    movl    $1, %eax
    jmp     4f
3:  xorl    %eax, %eax
4:  movq    AGREED(%rsp), %rdx
    movq    AGREED_TO(%rsp), %rcx
    movq    %rdx, (%rcx)
    SWEEP_RESTORE
    ret
END_LEAF(\name)
.endm

SWEEP_LEAF ValidationGrowthExtended,      fldt, fstpt, fldt, MUL_EXTENDED,   CALL_EXTENDED, AGREE_WHOLE, KEEP_EXTENDED, MOVED_EXTENDED
SWEEP_LEAF ValidationGrowthExtendedLow32, fldt, fstpt, fldt, MUL_EXTENDED,   CALL_EXTENDED, AGREE_LOW32, KEEP_EXTENDED, MOVED_EXTENDED
SWEEP_LEAF ValidationStepsExtended,       fldt, fstpt, fldt, "fadds (%r12)", CALL_EXTENDED, AGREE_WHOLE, KEEP_EXTENDED, MOVED_EXTENDED
SWEEP_LEAF ValidationGrowthDouble,        fldl, fstpl, fldl, "fmull (%r12)", CALL_DOUBLE,   AGREE_WHOLE, KEEP_DOUBLE,   MOVED_DOUBLE
SWEEP_LEAF ValidationGrowthDoubleLow32,   fldl, fstpl, fldl, "fmull (%r12)", CALL_DOUBLE,   AGREE_LOW32, KEEP_DOUBLE,   MOVED_DOUBLE
SWEEP_LEAF ValidationStepsDouble,         fldl, fstpl, fldl, "fadds (%r12)", CALL_DOUBLE,   AGREE_WHOLE, KEEP_DOUBLE,   MOVED_DOUBLE
SWEEP_LEAF ValidationGrowthSingle,        flds, fstps, fldt, "fmuls (%r12)", CALL_SINGLE,   AGREE_WHOLE, KEEP_SINGLE,   MOVED_SINGLE
SWEEP_LEAF ValidationGrowthSingleLow32,   flds, fstps, fldt, "fmuls (%r12)", CALL_SINGLE,   AGREE_LOW32, KEEP_SINGLE,   MOVED_SINGLE
SWEEP_LEAF ValidationStepsSingle,         flds, fstps, fldt, "fadds (%r12)", CALL_SINGLE,   AGREE_WHOLE, KEEP_SINGLE,   MOVED_SINGLE
SWEEP_LEAF ValidationStepsSingleToSingle, flds, fstps, flds, "fadds (%r12)", CALL_SINGLE,   AGREE_WHOLE, KEEP_SINGLE,   MOVED_SINGLE

END_OF_ASM_UNIT
