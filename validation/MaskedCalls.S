#include "fpcontrol/AsmLeaf.inc"
#include "candidates/CallFrame.inc"
#include "fpcontrol/CallCheckpoint.inc"

#define PUSH(reg) pushq reg; .cfi_adjust_cfa_offset 8; .cfi_rel_offset reg, 0
#define POP(reg) popq reg; .cfi_adjust_cfa_offset -8; .cfi_restore reg

/* The reference's outcome: FNCLEX, the reference, then its status and control words. */
.macro MASKED_REFERENCE name, load, reference
LEAF(\name)
    PUSH(%rbx)
    movq    %rdi, %rbx
    \load
    fnclex
    call    \reference
    movq    %rax, (%rbx)
    fnstsw  8(%rbx)
    fnstcw  10(%rbx)
    movl    $0, 12(%rbx)
    POP(%rbx)
    ret
END_LEAF(\name)
.endm

/* MaskedReferenceExtended(out, x): FNCLEX, RtlTrunc on the 80 bits at x, status and control words stored. */
MASKED_REFERENCE MaskedReferenceExtended, "movq %rsi, %rdi", RtlTruncExtendedAt
/* MaskedReferenceDouble(out, x): FNCLEX, RtlTrunc on the double at x, status and control words stored. */
MASKED_REFERENCE MaskedReferenceDouble, "movsd (%rsi), %xmm0", RtlTruncDouble
/* MaskedReferenceSingle(out, x): FNCLEX, RtlTrunc on the single at x, status and control words stored. */
MASKED_REFERENCE MaskedReferenceSingle, "movss (%rsi), %xmm0", RtlTruncSingle

/* MaskedReferenceSingleWith(out, x, reference): FNCLEX, the reference at its address on the single at x. */
MASKED_REFERENCE MaskedReferenceSingleWith, "movss (%rsi), %xmm0", *%rdx

/* A candidate's outcome: the invoker, then the status word it read and the control word, and how
 * many refusals the thrower noted meanwhile. clear: "before", FNCLEX before the call (the masked calls); or
 * "after", FNCLEX only after a call that raised the invalid flag, the only flag a verdict reads
 * (the list calls, whose caller clears the flags once: FNCLEX costs three times as much after a
 * raised flag as FNSTSW, and a third of that with clear flags); or "keep", never (the list calls
 * of --refusals sampled, which leave a refusal's flag up for the calls after it). */
.macro MASKED_CALL name, invoker, clear
LEAF(\name)
    PUSH(%rbx)
    PUSH(%r12)
    PUSH(%r13)
    movq    %rdi, %rbx
    movq    %rcx, %r12
    movq    (%rcx), %r13
    movq    %rsi, %rdi
    movq    %rdx, %rsi
    .ifnc \clear, before
    movq    %r8, %rdx           /* the caller's state, for the invoker */
    .endif
    .ifc \clear, before
    fnclex
    .endif
    call    \invoker
    movslq  %eax, %rax
    movq    %rax, (%rbx)
    movw    %dx, 8(%rbx)        /* the invoker's status word after the call */
    fnstcw  10(%rbx)
    movq    (%r12), %rax
    subq    %r13, %rax
    movl    %eax, 12(%rbx)
    .ifc \clear, after
    testb   $1, 8(%rbx)
    jz      1f
    fnclex
1:
    .endif
    POP(%r13)
    POP(%r12)
    POP(%rbx)
    ret
END_LEAF(\name)
.endm

/* MaskedCallExtended(out, routine, x, noted): FNCLEX, InvokeExtended, outcome stored. */
MASKED_CALL MaskedCallExtended, InvokeExtended, before
/* MaskedCallDouble(out, routine, x, noted): FNCLEX, InvokeDouble, outcome stored. */
MASKED_CALL MaskedCallDouble, InvokeDouble, before
/* MaskedCallSingle(out, routine, x, noted): FNCLEX, InvokeSingle, outcome stored. */
MASKED_CALL MaskedCallSingle, InvokeSingle, before

/* The list calls: the frame but for MXCSR and the tag word, which the caller reads once per run
 * of calls, with the status word and MXCSR before the call it read then. */
/* ListCallExtended(out, routine, x, noted, state): InvokeFastExtendedWithState, outcome stored, invalid cleared. */
MASKED_CALL ListCallExtended, InvokeFastExtendedWithState, after
/* ListCallDouble(out, routine, x, noted, state): InvokeFastDoubleWithState, outcome stored, invalid cleared. */
MASKED_CALL ListCallDouble, InvokeFastDoubleWithState, after
/* ListCallSingle(out, routine, x, noted, state): InvokeFastSingleWithState, outcome stored, invalid cleared. */
MASKED_CALL ListCallSingle, InvokeFastSingleWithState, after
/* ListCallKeeping{Extended,Double,Single}(out, routine, x, noted, state): the same, the invalid flag left as the call left it. */
MASKED_CALL ListCallKeepingExtended, InvokeFastExtendedWithState, keep
MASKED_CALL ListCallKeepingDouble, InvokeFastDoubleWithState, keep
MASKED_CALL ListCallKeepingSingle, InvokeFastSingleWithState, keep

/* ReadCallerState(state): the status word, the control word and MXCSR as they are. */
LEAF(ReadCallerState)
    fnstsw  (%rdi)
    fnstcw  2(%rdi)
    stmxcsr 4(%rdi)
    ret
END_LEAF(ReadCallerState)

/* WalkSingle(walk): per pattern the candidate alone, compared with the oracle's chunk. The walk
 * holds the calling-convention frame itself, once for the whole run: rbx, rbp and r12-r15 keep
 * the frame's values and the canary words sit at the call's stack pointer, every piece of the
 * walk's state in memory. After each call: the direction flag, the control word, TOP, the six
 * registers and the canaries (the flags are clear before every call). Patterns below 2^31 in
 * magnitude pass here only as a plain agreement: the oracle's truncation, the invalid flag down,
 * the oracle not refusing; patterns from 2^31 up are judged by none of this code: each call's
 * result, status word and noted refusals go into walk->calls, handed back when a segment ends.
 * Flags are cleared only when the candidate's invalid flag is up: FNCLEX costs three times as much
 * after a raised flag as FNSTSW, and the other flags say nothing here. With keepRaised they are
 * not cleared after a refused call either, only on entry and before a run in range: a flag that
 * goes up from clear is the dearest step of the walk. MXCSR's control bits and
 * the tag word are read once per segment of SEGMENT patterns.
 * Stops with stop 1 at a pattern to be judged alone (every pattern before it verified), its
 * call's result, status word and noted refusals kept in the walk for the judgement, 2 when
 * a segment's MXCSR or tag word went wrong (unverified .. next-1 to be checked one by one), or 3
 * at a verified segment's end with calls to be judged. A broken frame is reported through
 * Trunc32CheckCallFrame, which throws with next at the pattern; a fault escapes the same way. One
 * checkpoint serves the whole run: the candidate is always called at the same stack pointer, and
 * the pattern it is handed lies in the walk's next. The run is published as one call in the
 * thread's InFlight (whose address the frame keeps), under way from the arming to the disarming,
 * and each pattern as its input just before its call: a count of its own per call cost the
 * walk 1-7 % on family 26 (its per-call progress is the watchdog's, as for a sweep). */
#define SEGMENT 256            /* WalkSegment */
#define WALK_NEXT 0
#define WALK_END 8
#define WALK_CANDIDATE 16
#define WALK_NOTED 24
#define WALK_UNVERIFIED 32
#define WALK_STOP 40
#define WALK_WORD 44
#define WALK_MXCSR 48
#define WALK_CALLED 52         /* entries of WALK_CALLS filled */
#define WALK_CALLS 56          /* WalkedCall entries of 16 bytes: pattern, result, noted, status */
#define WALK_ORACLE_FIRST 64
#define WALK_TRUNCATIONS 72
#define WALK_REFUSED 80
#define WALK_RESULT 88         /* at a stop: the call's result, status word and noted refusals */
#define WALK_STATUS 92
#define WALK_NOTED_DURING 96
#define WALK_KEEP_RAISED 100   /* nonzero: a refused call's invalid flag is left up */

/* The frame: the canaries at the call's stack pointer, then the state. */
#define W_CANARY0   0(%rsp)
#define W_CANARY1   8(%rsp)
#define W_WALK      16(%rsp)
#define W_NEXT      24(%rsp)
#define W_RUN_END   32(%rsp)
#define W_LEFT      40(%rsp)
#define W_NOTED     48(%rsp)
#define W_RESULT    56(%rsp)
#define W_CANDIDATE 64(%rsp)
#define W_END       72(%rsp)
#define W_NOTED_AT  80(%rsp)
#define W_WORD      88(%rsp)
#define W_STATUS0   90(%rsp)
#define W_STATUS    92(%rsp)
#define W_CW        94(%rsp)
#define W_MXCSR     96(%rsp)
#define W_ENV       112        /* FNSTENV's 28 bytes */
#define W_TRUNC     144(%rsp)      /* the oracle's truncations and refusals, indexed by the pattern */
#define W_REFUSED   152(%rsp)
#define W_REPORT    160        /* a CallFrameReport, 96 bytes */
#define W_FLIGHT    256(%rsp)  /* the thread's InFlight */
#define W_FRAME     264        /* six pushes and this keep the stack aligned at the calls */

.macro WALK_KEPT reg, value
    movabsq $\value, %rcx
    cmpq    %rcx, %\reg
    jne     .Lbroken
.endm

/* The candidate on the pattern, the frame checked after it; the status word in W_STATUS. */
.macro WALK_CALL
    movq    W_NEXT, %rax
    movq    W_WALK, %rdx
    movq    %rax, WALK_NEXT(%rdx)
    movq    W_FLIGHT, %rcx
    movl    %eax, IF_INPUT(%rcx)
    movd    %eax, %xmm0
    call    *W_CANDIDATE
    fwait
    movl    %eax, W_RESULT
    pushfq
    popq    %rcx
    testl   $0x400, %ecx
    jnz     .Lbroken
    fnstcw  W_CW
    movzwl  W_CW, %ecx
    cmpw    W_WORD, %cx
    jne     .Lbroken
    fnstsw  %ax
    movw    %ax, W_STATUS
    xorw    W_STATUS0, %ax
    testw   $0x3800, %ax
    jnz     .Lbroken
    WALK_KEPT rbx, CANARY_RBX
    WALK_KEPT rbp, CANARY_RBP
    WALK_KEPT r12, CANARY_R12
    WALK_KEPT r13, CANARY_R13
    WALK_KEPT r14, CANARY_R14
    WALK_KEPT r15, CANARY_R15
    movabsq $CANARY_WORD, %rcx
    cmpq    %rcx, W_CANARY0
    jne     .Lbroken
    cmpq    %rcx, W_CANARY1
    jne     .Lbroken
.endm

/* The carry flag := whether the oracle refuses the pattern; the pattern in rax. */
.macro ORACLE_REFUSES
    movq    W_NEXT, %rax
    movq    %rax, %rcx
    shrq    $6, %rcx
    movq    W_REFUSED, %rdx
    movq    (%rdx,%rcx,8), %rdx
    btq     %rax, %rdx
.endm

/* MXCSR's control bits and the tag word as the walk must find them, or on to .Lblock; then the
 * patterns so far are verified. */
.macro SEGMENT_KEPT
    stmxcsr W_MXCSR
    movl    W_MXCSR, %eax
    movq    W_WALK, %rdx
    xorl    WALK_MXCSR(%rdx), %eax
    testl   $0xFFC0, %eax
    jnz     .Lblock
    call    X87StackDepth
    testl   %eax, %eax
    jnz     .Lblock
    movq    W_WALK, %rdx
    movq    W_NEXT, %rax
    movq    %rax, WALK_UNVERIFIED(%rdx)
    movq    $SEGMENT, W_LEFT
.endm

/* On to the next pattern: at a segment's end MXCSR and the tag word, then on in the run or to
 * the next run. */
.macro WALK_STEP loop
    incq    W_NEXT
    decq    W_LEFT
    jz      1f
    movq    W_NEXT, %rax
    cmpq    W_RUN_END, %rax
    jb      \loop
    jmp     .Lnext
1:  SEGMENT_KEPT
    cmpl    $0, WALK_CALLED(%rdx)
    jne     .Ljudge
    movq    W_NEXT, %rax
    cmpq    W_RUN_END, %rax
    jb      \loop
    jmp     .Lnext
.endm

LEAF(WalkSingle)
    SAVE_CALLEE_SAVED
    subq    $W_FRAME, %rsp
    .cfi_adjust_cfa_offset W_FRAME
    movq    %rdi, W_WALK
    movq    WALK_NEXT(%rdi), %rax
    movq    %rax, W_NEXT
    movq    %rax, WALK_UNVERIFIED(%rdi)
    movq    WALK_END(%rdi), %rax
    movq    %rax, W_END
    movq    WALK_CANDIDATE(%rdi), %rax
    movq    %rax, W_CANDIDATE
    movq    WALK_NOTED(%rdi), %rax
    movq    %rax, W_NOTED_AT
    movzwl  WALK_WORD(%rdi), %eax
    movw    %ax, W_WORD
    movq    WALK_ORACLE_FIRST(%rdi), %rcx
    leaq    (,%rcx,4), %rdx
    movq    WALK_TRUNCATIONS(%rdi), %rax
    subq    %rdx, %rax
    movq    %rax, W_TRUNC
    shrq    $3, %rcx
    movq    WALK_REFUSED(%rdi), %rax
    subq    %rcx, %rax
    movq    %rax, W_REFUSED
    movq    $SEGMENT, W_LEFT
    movabsq $CANARY_WORD, %rax
    movq    %rax, W_CANARY0
    movq    %rax, W_CANARY1
    fnclex
    fnstsw  W_STATUS0
    SET_CANARIES
    movq    W_CANDIDATE, %rax
    leaq    WALK_NEXT(%rdi), %rcx
    ARM_CHECKPOINT .Lnext, %rax, %rcx, CK_SINGLE, %rcx
    movq    %r10, W_FLIGHT
.Lnext:
    movq    W_NEXT, %rax
    cmpq    W_END, %rax
    jae     .Lfinish
    /* The count the run's stop is told against: a refusal noted in range stops the walk at once. */
    movq    W_NOTED_AT, %rcx
    movq    (%rcx), %rcx
    movq    %rcx, W_NOTED
    /* The run: up to the end of this exponent's patterns. */
    movq    %rax, %rcx
    orq     $0x7FFFFF, %rcx
    incq    %rcx
    cmpq    W_END, %rcx
    cmovaq  W_END, %rcx
    movq    %rcx, W_RUN_END
    shrl    $23, %eax
    andl    $0xFF, %eax
    cmpl    $158, %eax
    jae     .Lrefusal
    /* In range the flags must be down: a refused run may have left the invalid one up. */
    fnstsw  %ax
    testb   $1, %al
    jz      .Lagree
    fnclex

    /* In range: the oracle's value, the invalid flag down. A refusal through the thrower
     * comes back as the indefinite, which no input here expects. */
    .p2align 5
.Lagree:
    WALK_CALL
    testb   $1, W_STATUS
    jnz     .Lhere
    ORACLE_REFUSES
    jc      .Lhere
    movq    W_TRUNC, %rdx
    movl    W_RESULT, %ecx
    cmpl    (%rdx,%rax,4), %ecx
    jne     .Lhere
    WALK_STEP .Lagree

    /* From 2^31 up (and -2^31 itself): the outcome kept for the judgement, nothing judged. */
    .p2align 5
.Lrefusal:
    movq    W_NOTED_AT, %rax
    movq    (%rax), %rax
    movq    %rax, W_NOTED
    WALK_CALL
    movzwl  W_STATUS, %eax
    testb   $1, %al
    jz      4f
    movq    W_WALK, %rdx
    cmpl    $0, WALK_KEEP_RAISED(%rdx)
    jne     4f
    fnclex
4:  movq    W_WALK, %rdx
    movl    WALK_CALLED(%rdx), %ecx
    incl    WALK_CALLED(%rdx)
    shlq    $4, %rcx
    addq    WALK_CALLS(%rdx), %rcx
    movw    %ax, 12(%rcx)
    movl    W_NEXT, %eax
    movl    %eax, (%rcx)
    movl    W_RESULT, %eax
    movl    %eax, 4(%rcx)
    movq    W_NOTED_AT, %rax
    movq    (%rax), %rax
    subq    W_NOTED, %rax
    movl    %eax, 8(%rcx)
    WALK_STEP .Lrefusal

.Lfinish:
    SEGMENT_KEPT
    movl    $0, %eax
    jmp     .Lout
.Lhere:
    /* What this call gave, to be judged as it came; then the patterns before this one count as
     * verified only if the segment's state says so. */
    movq    W_WALK, %rdx
    movl    W_RESULT, %eax
    movl    %eax, WALK_RESULT(%rdx)
    movzwl  W_STATUS, %eax
    movw    %ax, WALK_STATUS(%rdx)
    movq    W_NOTED_AT, %rcx
    movq    (%rcx), %rax
    subq    W_NOTED, %rax
    movl    %eax, WALK_NOTED_DURING(%rdx)
    movq    W_NEXT, %rax
    cmpq    WALK_UNVERIFIED(%rdx), %rax
    je      6f
    SEGMENT_KEPT
6:  movl    $1, %eax
    jmp     .Lout
.Lblock:
    movl    $2, %eax
    jmp     .Lout
.Ljudge:
    movl    $3, %eax
.Lout:
    DISARM_CHECKPOINT
    movq    W_WALK, %rdx
    movl    %eax, WALK_STOP(%rdx)
    movq    W_NEXT, %rax
    movq    %rax, WALK_NEXT(%rdx)
    .cfi_remember_state
    addq    $W_FRAME, %rsp
    .cfi_adjust_cfa_offset -W_FRAME
    RESTORE_CALLEE_SAVED
    ret
    .cfi_restore_state

.Lbroken:
    /* The direction flag first: nothing below may run with it set. Everything into the report,
     * a fresh x87 environment under the walk's word and TOP, the frame's values back; then the
     * throw, or, where breaks are kept, the pattern and the unverified ones one by one. */
    pushfq
    popq    %rcx
    cld
    DISARM_CHECKPOINT
    shrl    $10, %ecx
    andl    $1, %ecx
    movw    %cx, W_REPORT+REPORT_DF(%rsp)
    movq    %rbx, W_REPORT+REPORT_REGS+0(%rsp)
    movq    %rbp, W_REPORT+REPORT_REGS+8(%rsp)
    movq    %r12, W_REPORT+REPORT_REGS+16(%rsp)
    movq    %r13, W_REPORT+REPORT_REGS+24(%rsp)
    movq    %r14, W_REPORT+REPORT_REGS+32(%rsp)
    movq    %r15, W_REPORT+REPORT_REGS+40(%rsp)
    movq    W_CANARY0, %rax
    movq    %rax, W_REPORT+REPORT_CANARIES(%rsp)
    movq    W_CANARY1, %rax
    movq    %rax, W_REPORT+REPORT_CANARIES+8(%rsp)
    movq    $0, W_REPORT+REPORT_MOVED(%rsp)
    stmxcsr W_REPORT+REPORT_MXCSR0(%rsp)   /* not compared here: the caller's to read and put back */
    stmxcsr W_REPORT+REPORT_MXCSR1(%rsp)
    movzwl  W_WORD, %eax
    movw    %ax, W_REPORT+REPORT_WORD0(%rsp)
    fnstcw  W_REPORT+REPORT_WORD1(%rsp)
    movzwl  W_STATUS0, %eax
    movw    %ax, W_REPORT+REPORT_STATUS0(%rsp)
    fnstsw  W_REPORT+REPORT_STATUS1(%rsp)
    fnstenv W_ENV(%rsp)
    movzwl  W_ENV+8(%rsp), %eax
    movw    %ax, W_REPORT+REPORT_TAG(%rsp)
    movzwl  W_WORD, %eax
    movw    %ax, W_ENV(%rsp)
    movzwl  W_ENV+4(%rsp), %eax
    andl    $~0x3800, %eax
    movzwl  W_STATUS0, %ecx
    andl    $0x3800, %ecx
    orl     %ecx, %eax
    movw    %ax, W_ENV+4(%rsp)
    movw    $0xFFFF, W_ENV+8(%rsp)
    fldenv  W_ENV(%rsp)
    movabsq $CANARY_WORD, %rax
    movq    %rax, W_CANARY0
    movq    %rax, W_CANARY1
    SET_CANARIES
    leaq    W_REPORT(%rsp), %rdi
    call    Trunc32CheckCallFrame
    incq    W_NEXT
    jmp     .Lblock

END_LEAF(WalkSingle)

/* ReferenceWalkSingle(walk): per pattern the reference, compared with the oracle's chunk. Where
 * the oracle refuses, a 64-bit value beyond 32 bits is a refusal, flag or not (the indefinite is
 * beyond 32 bits too), so the status word is not read there: clearing a raised flag costs more
 * than the reference. In range its own invalid flag must be down: after a refused pattern the
 * flags are cleared if the next one is in range. Stops at the first disagreement, or the end. */
#define RW_NEXT 0
#define RW_END 8
#define RW_REFERENCE 16
#define RW_ORACLE_FIRST 24
#define RW_TRUNCATIONS 32
#define RW_REFUSED 40

/* The carry flag := whether the oracle refuses pattern r12. */
.macro RW_REFUSES
    movq    %r12, %rcx
    shrq    $6, %rcx
    movq    (%r15,%rcx,8), %rcx
    btq     %r12, %rcx
.endm

LEAF(ReferenceWalkSingle)
    PUSH(%rbx)
    PUSH(%r12)
    PUSH(%r13)
    PUSH(%r14)
    PUSH(%r15)
    movq    %rdi, %rbx
    movq    RW_NEXT(%rdi), %r12
    movq    RW_END(%rdi), %r13
    movq    RW_ORACLE_FIRST(%rdi), %rcx
    leaq    (,%rcx,4), %rdx
    movq    RW_TRUNCATIONS(%rdi), %r14
    subq    %rdx, %r14
    shrq    $3, %rcx
    movq    RW_REFUSED(%rdi), %r15
    subq    %rcx, %r15
    fnclex
    cmpq    %r13, %r12
    jae     4f
    .p2align 5
1:  movd    %r12d, %xmm0
    call    *RW_REFERENCE(%rbx)
    RW_REFUSES
    jc      3f
    /* In range: the oracle's value, and no flag. */
    movq    %rax, %rdx
    fnstsw  %ax
    testb   $1, %al
    jnz     4f
    movslq  (%r14,%r12,4), %rcx
    cmpq    %rcx, %rdx
    jne     4f
    incq    %r12
    cmpq    %r13, %r12
    jb      1b
    jmp     4f
    /* Refused: 64 bits beyond 32. */
3:  movslq  %eax, %rcx
    cmpq    %rcx, %rax
    je      4f
    incq    %r12
    cmpq    %r13, %r12
    jae     4f
    RW_REFUSES
    jc      1b
    fnstsw  %ax
    testb   $1, %al
    jz      1b
    fnclex
    jmp     1b
4:  movq    %r12, RW_NEXT(%rbx)
    POP(%r15)
    POP(%r14)
    POP(%r13)
    POP(%r12)
    POP(%rbx)
    ret
END_LEAF(ReferenceWalkSingle)

END_OF_ASM_UNIT
