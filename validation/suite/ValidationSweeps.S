/* The growth and step sweeps of the validation checks, one leaf per type, step and agreement rule.
 * From *x, while x lies below the bound: the reference and then the candidate on x, the same on
 * -x, then x moved on; a move that leaves x's bits as they were ends the sweep as the bound
 * would. Every value is made as the x87 helpers make it, under the word in force, and stored at
 * the type's width: -x by FCHS (its bits for the candidate by the sign flipped), the next x by one
 * multiply or add. The values go in batches: a
 * batch is made with the reference's result on each value, then the candidate runs on all of it,
 * each result compared with the reference's. Calling the two in turn costs a pipeline flush per call on some
 * processors when both load the control word and their code sits at some addresses; in batches
 * that cost is paid twice a batch, whatever the placement. The candidate is called through its
 * slot, read afresh at every call, from the leaf's own checking frame (CheckedCall.inc, as the
 * fast invokers make it, without their call, copies and arming, which cost about a nanosecond a
 * call on some processors),
 * which raises what the routine left pending or broke of the calling convention; an x87 step
 * raises at the leaf's next x87 instruction, before any further call. MXCSR and the tag word are
 * the caller's to read after. */
#include "fpcontrol/AsmLeaf.inc"
#include "validation/suite/SweepBatch.inc"
#include "candidates/CheckedCall.inc"
#include "fpcontrol/CallCheckpoint.inc"

/* Kept across the calls: rbx &x, r12 the factor or step, r13 the bound, r14 the slot, rbp the
 * batch, r15 the entry in hand; while the candidate runs on a batch, the calling-convention
 * frame's values instead, and the six in the frame. The frame is a checking frame first, then a
 * spare word, where the count of values that agreed goes (counted there as they go), how the
 * sweep ends, MXCSR before the batch's calls, where the batch ends and the six; six pushes and the
 * frame leave the stack aligned. An entry of the batch holds a value at its type's width, then
 * the reference's result, then, where it disagreed, the candidate's. */
#define AGREED 176
#define AGREED_TO 184
#define ENDS 192
#define MXCSR_BEFORE 196
#define BATCH_END 200
#define HELD 208                /* rbx, rbp, r12, r13, r14, r15 */
#define FRAME 264
#define ENTRY 32
#define ENTRY_RESULT 16
#define ENTRY_GOT 24            /* the candidate's result, at the entry it disagreed on */
.if AGREED < RESULT + 8 || HELD + 48 > FRAME || (FRAME + 56) % 16
.error "the sweep's frame: its fields overlap the checking frame, or the call is misaligned"
.endif

/* The leaf's six registers into the frame and the frame's values into them, and back. */
.macro HOLD_FRAME_VALUES
    movq    %rbx, HELD(%rsp)
    movq    %rbp, HELD+8(%rsp)
    movq    %r12, HELD+16(%rsp)
    movq    %r13, HELD+24(%rsp)
    movq    %r14, HELD+32(%rsp)
    movq    %r15, HELD+40(%rsp)
    SET_CANARIES
.endm

.macro RELEASE_FRAME_VALUES
    movq    HELD(%rsp), %rbx
    movq    HELD+8(%rsp), %rbp
    movq    HELD+16(%rsp), %r12
    movq    HELD+24(%rsp), %r13
    movq    HELD+32(%rsp), %r14
    movq    HELD+40(%rsp), %r15
.endm

.macro SWEEP_SAVE
    SAVE_CALLEE_SAVED
    subq    $FRAME, %rsp
    .cfi_adjust_cfa_offset FRAME
.endm

.macro SWEEP_RESTORE
    addq    $FRAME, %rsp
    .cfi_adjust_cfa_offset -FRAME
    RESTORE_CALLEE_SAVED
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

/* The checkpoint armed whole for the calls from this frame, resuming after the call, then let
 * down: each call brings up to date only what changes from call to call, and publishes itself. */
.macro PRIME_CHECKPOINT type, resume
    movq    HELD+32(%rsp), %rdi
    movq    (%rdi), %rdi
    movq    HELD+40(%rsp), %rsi
    movl    MXCSR_BEFORE(%rsp), %r8d
    movzwl  R_WORD0(%rsp), %r9d
    ARM_CHECKPOINT \resume, %rdi, %rsi, \type, , %r8d, %r9w, 0
    DISARM_CHECKPOINT 0
.endm

/* The candidate on the entry in hand, its slot read afresh, under the checkpoint; its result in
 * the frame, then the frame checked, a break going to 13. */
.macro CALL_CANDIDATE copy, canary, type
    movq    HELD+40(%rsp), %rsi
    movq    HELD+32(%rsp), %rdi
    movq    (%rdi), %rdi
    \copy
    SET_CANARY_WORDS \canary
    CHECKPOINT_ADDRESS
    movq    %rdi, CK_ROUTINE(%r11)
    movq    %rsi, CK_INPUT(%r11)
    incq    CK_ARMS(%r11)
    movq    CK_FLIGHT(%r11), %r10
    movq    %rsp, CK_STACK_POINTER(%r11)
    PUBLISH_INPUT %rsi, \type
    incq    IF_CALLS(%r10)
    call    *%rdi
12: DISARM_CHECKPOINT
    CHECK_FRAME 0, \canary, 13f
.endm

/* The entry at r15 takes x's bits from rbx, the next one -x's: the sign bit flipped, as FCHS
 * leaves it (x is never a NaN here); integer moves, where the x87's 80-bit store is microcoded. */
.macro ENTRIES_EXTENDED
    movq    (%rbx), %rax
    movq    %rax, (%r15)
    movq    %rax, ENTRY(%r15)
    movzwl  8(%rbx), %eax
    movw    %ax, 8(%r15)
    xorl    $0x8000, %eax
    movw    %ax, ENTRY+8(%r15)
.endm

.macro ENTRIES_DOUBLE
    movq    (%rbx), %rax
    movq    %rax, (%r15)
    btcq    $63, %rax
    movq    %rax, ENTRY(%r15)
.endm

.macro ENTRIES_SINGLE
    movl    (%rbx), %eax
    movl    %eax, (%r15)
    xorl    $0x80000000, %eax
    movl    %eax, ENTRY(%r15)
.endm

/* The candidate's result in eax against the reference's in the entry at rcx: sign-extended to
 * all 64 bits, or the low 32 bits alone. */
.macro AGREE_WHOLE
    movslq  %eax, %rax
    cmpq    %rax, ENTRY_RESULT(%rcx)
.endm

.macro AGREE_LOW32
    cmpl    %eax, ENTRY_RESULT(%rcx)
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

/* name(x, operand, bound, slot, agreed, batch): 1 when the sweep ended at its bound, 2 where x
 * stopped moving, 0 at the first disagreement; *x is left at the last x, *agreed holds the values
 * on which the two agreed, counted as they go, so that a call that raises finds it telling its
 * entry (agreed modulo the batch's size). batch holds SWEEP_BATCH_ENTRIES entries; the one a
 * disagreement ends at holds the candidate's result after the reference's. */
.macro SWEEP_LEAF name, load, store, loadBound, move, entries, copy, canary, type, agree, keep, moved
LEAF(\name)
    SWEEP_SAVE
    movq    %rdi, %rbx
    movq    %rsi, %r12
    movq    %rdx, %r13
    movq    %rcx, %r14
    movq    %r8, AGREED_TO(%rsp)
    movq    %r9, %rbp
    movq    $0, (%r8)
5:  /* a batch: x and -x while x lies below the bound and the batch has room */
    movq    %rbp, %r15
    leaq    SWEEP_BATCH_ENTRIES*ENTRY(%rbp), %rax
    movq    %rax, BATCH_END(%rsp)
1:  cmpq    BATCH_END(%rsp), %r15
    jae     6f
    /* x below the bound, compared exactly; unordered is not below; x stays on the stack */
    \loadBound (%r13)
    \load   (%rbx)
    fucomi  %st(1), %st
    fstp    %st(1)
    jae     2f
    jp      2f
    /* at x and at -x: the values kept, the reference on each */
    \entries
    CALL_REFERENCE
    movq    %rax, ENTRY_RESULT(%r15)
    \load   (%rbx)
    fchs
    CALL_REFERENCE
    movq    %rax, ENTRY+ENTRY_RESULT(%r15)
    addq    $2*ENTRY, %r15
    /* x moved on */
    \keep
    \load   (%rbx)
    \move
    \store  (%rbx)
    \moved
    movl    $2, ENDS(%rsp)
    jmp     7f
2:  fstp    %st(0)
    movl    $1, ENDS(%rsp)
    jmp     7f
6:  movl    $0, ENDS(%rsp)
7:  movq    %r15, BATCH_END(%rsp)
    cmpq    %rbp, %r15
    jbe     9f
    /* the candidate on the batch, the entry in hand in r15's place in the frame */
    fnstsw  R_STATUS0(%rsp)
    fnstcw  R_WORD0(%rsp)
    stmxcsr MXCSR_BEFORE(%rsp)
    movq    %rbp, %r15
    HOLD_FRAME_VALUES
    PRIME_CHECKPOINT \type, 12f
8:  CALL_CANDIDATE \copy, \canary, \type
11: movq    HELD+40(%rsp), %rcx
    movl    RESULT(%rsp), %eax
    \agree
    jne     3f
    movq    AGREED_TO(%rsp), %rdx
    incq    (%rdx)
    addq    $ENTRY, %rcx
    movq    %rcx, HELD+40(%rsp)
    cmpq    BATCH_END(%rsp), %rcx
    jb      8b
    RELEASE_FRAME_VALUES
9:  movl    ENDS(%rsp), %eax
    testl   %eax, %eax
    jz      5b
    fwait
    jmp     4f
3:  movl    %eax, ENTRY_GOT(%rcx)
    xorl    %eax, %eax
4:  .cfi_remember_state
    SWEEP_RESTORE
    ret
    .cfi_restore_state
13: /* a break kept rather than raised: the frame's values back, and the agreement judged */
    REPORT_BROKEN_FRAME 0, \canary
    SET_CANARIES
    PRIME_CHECKPOINT \type, 12b
    jmp     11b
END_LEAF(\name)
.endm

SWEEP_LEAF ValidationGrowthExtended,      fldt, fstpt, fldt, MUL_EXTENDED,   ENTRIES_EXTENDED, COPY_EXTENDED, 16, CK_EXTENDED, AGREE_WHOLE, KEEP_EXTENDED, MOVED_EXTENDED
SWEEP_LEAF ValidationGrowthExtendedLow32, fldt, fstpt, fldt, MUL_EXTENDED,   ENTRIES_EXTENDED, COPY_EXTENDED, 16, CK_EXTENDED, AGREE_LOW32, KEEP_EXTENDED, MOVED_EXTENDED
SWEEP_LEAF ValidationStepsExtended,       fldt, fstpt, fldt, "fadds (%r12)", ENTRIES_EXTENDED, COPY_EXTENDED, 16, CK_EXTENDED, AGREE_WHOLE, KEEP_EXTENDED, MOVED_EXTENDED
SWEEP_LEAF ValidationGrowthDouble,        fldl, fstpl, fldl, "fmull (%r12)", ENTRIES_DOUBLE, COPY_DOUBLE, 0, CK_DOUBLE, AGREE_WHOLE, KEEP_DOUBLE,   MOVED_DOUBLE
SWEEP_LEAF ValidationGrowthDoubleLow32,   fldl, fstpl, fldl, "fmull (%r12)", ENTRIES_DOUBLE, COPY_DOUBLE, 0, CK_DOUBLE, AGREE_LOW32, KEEP_DOUBLE,   MOVED_DOUBLE
SWEEP_LEAF ValidationStepsDouble,         fldl, fstpl, fldl, "fadds (%r12)", ENTRIES_DOUBLE, COPY_DOUBLE, 0, CK_DOUBLE, AGREE_WHOLE, KEEP_DOUBLE,   MOVED_DOUBLE
SWEEP_LEAF ValidationGrowthSingle,        flds, fstps, fldt, "fmuls (%r12)", ENTRIES_SINGLE, COPY_SINGLE, 0, CK_SINGLE, AGREE_WHOLE, KEEP_SINGLE,   MOVED_SINGLE
SWEEP_LEAF ValidationGrowthSingleLow32,   flds, fstps, fldt, "fmuls (%r12)", ENTRIES_SINGLE, COPY_SINGLE, 0, CK_SINGLE, AGREE_LOW32, KEEP_SINGLE,   MOVED_SINGLE
SWEEP_LEAF ValidationStepsSingle,         flds, fstps, fldt, "fadds (%r12)", ENTRIES_SINGLE, COPY_SINGLE, 0, CK_SINGLE, AGREE_WHOLE, KEEP_SINGLE,   MOVED_SINGLE
SWEEP_LEAF ValidationStepsSingleToSingle, flds, fstps, flds, "fadds (%r12)", ENTRIES_SINGLE, COPY_SINGLE, 0, CK_SINGLE, AGREE_WHOLE, KEEP_SINGLE,   MOVED_SINGLE

END_OF_ASM_UNIT
