#include "fpcontrol/AsmLeaf.inc"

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

/* A candidate's outcome: FNCLEX, the invoker, then the status and control words and how many
 * refusals the thrower noted meanwhile. */
.macro MASKED_CALL name, invoker
LEAF(\name)
    PUSH(%rbx)
    PUSH(%r12)
    PUSH(%r13)
    movq    %rdi, %rbx
    movq    %rcx, %r12
    movq    (%rcx), %r13
    movq    %rsi, %rdi
    movq    %rdx, %rsi
    fnclex
    call    \invoker
    movslq  %eax, %rax
    movq    %rax, (%rbx)
    fnstsw  8(%rbx)
    fnstcw  10(%rbx)
    movq    (%r12), %rax
    subq    %r13, %rax
    movl    %eax, 12(%rbx)
    POP(%r13)
    POP(%r12)
    POP(%rbx)
    ret
END_LEAF(\name)
.endm

/* MaskedCallExtended(out, routine, x, noted): FNCLEX, InvokeExtended, outcome stored. */
MASKED_CALL MaskedCallExtended, InvokeExtended
/* MaskedCallDouble(out, routine, x, noted): FNCLEX, InvokeDouble, outcome stored. */
MASKED_CALL MaskedCallDouble, InvokeDouble
/* MaskedCallSingle(out, routine, x, noted): FNCLEX, InvokeSingle, outcome stored. */
MASKED_CALL MaskedCallSingle, InvokeSingle

/* WalkSingle(walk): per pattern the two calls and a comparison, the candidate first, through the
 * fast invoker's frame. In range the flags are read once per segment of SEGMENT patterns (a clear
 * costs more than both calls together): patterns below 2^31 in magnitude must agree, and the
 * segment must end with the invalid flag clear, the stack empty, the word and MXCSR's control
 * bits unchanged. Patterns from 2^31 up must come back refused, each by itself: noted by the
 * thrower, or the indefinite integer with the invalid flag of that call alone (the flags are
 * cleared after every refused pattern; no cheaper way to read one call's flag exists).
 * Stops with stop 1 at a pattern that differs (every pattern before it verified), or 2 when a
 * segment's flags or state went wrong (unverified .. next-1 to be checked one by one).
 * Frame: 0 the run's end, 8 the call's status, 10 a control word, 12 the mode, 16 the pattern as
 * the invoker's argument, 20 MXCSR, 24 the noted count. */
#define SEGMENT 64
#define WALK_NEXT 0(%rbx)
#define WALK_CANDIDATE 16(%rbx)
#define WALK_NOTED 24(%rbx)
#define WALK_UNVERIFIED 32(%rbx)
#define WALK_STOP 40(%rbx)
#define WALK_WORD 44(%rbx)
#define WALK_MXCSR 48(%rbx)
#define FRAME_RUN_END 0(%rsp)
#define FRAME_STATUS 8(%rsp)
#define FRAME_CW 10(%rsp)
#define FRAME_NOTED 24(%rsp)
#define FRAME_MODE 12(%rsp)
#define FRAME_PATTERN 16(%rsp)
#define FRAME_MXCSR 20(%rsp)

/* The candidate on the pattern in r12, inside the fast invoker's frame (which raises what it left
 * pending, and what it broke of the calling convention). */
#define INVOKE_CANDIDATE movl %r12d, FRAME_PATTERN; movq %r15, %rdi; leaq FRAME_PATTERN, %rsi; call InvokeFastSingle

/* The word, MXCSR's control bits and the tag word as the walk must find them at a segment's end. */
.macro STATE_KEPT
    fnstcw  FRAME_CW
    movzwl  FRAME_CW, %eax
    cmpw    WALK_WORD, %ax
    jne     .Lblock
    stmxcsr FRAME_MXCSR
    movl    FRAME_MXCSR, %eax
    xorl    WALK_MXCSR, %eax
    testl   $0xFFC0, %eax
    jnz     .Lblock
    call    X87StackDepth
    testl   %eax, %eax
    jnz     .Lblock
.endm

/* The reference on the pattern in r12, called a cache line further down the stack: its red zone
 * then never lies where the candidate's was a moment ago, so the two routines' scratch stores and
 * loads do not meet (which made some candidates ten times slower). */
#define CALL_REFERENCE movd %r12d, %xmm0; subq $64, %rsp; .cfi_adjust_cfa_offset 64; call RtlTruncSingle; \
    addq $64, %rsp; .cfi_adjust_cfa_offset -64

LEAF(WalkSingle)
    PUSH(%rbx)
    PUSH(%rbp)
    PUSH(%r12)
    PUSH(%r13)
    PUSH(%r14)
    PUSH(%r15)
    subq    $40, %rsp
    .cfi_adjust_cfa_offset 40
    movq    %rdi, %rbx
    movq    0(%rbx), %r12
    movq    8(%rbx), %r13
    movq    WALK_CANDIDATE, %r15
    fnclex
    movq    %r12, WALK_UNVERIFIED
    movl    $0, FRAME_MODE
.Lnext:
    cmpq    %r13, %r12
    jae     .Lfinish
    movq    %r12, WALK_NEXT
    movl    %r12d, %eax
    shrl    $23, %eax
    andl    $0xFF, %eax
    cmpl    $158, %eax
    jae     .Lrefusing

    /* In range. Coming from refused patterns, whose flags are up by design: clear them. */
    cmpl    $0, FRAME_MODE
    je      1f
    fnstsw  %ax
    testw   $0x3800, %ax
    jnz     .Lblock
    STATE_KEPT
    fnclex
    movl    $0, FRAME_MODE
    movq    %r12, WALK_UNVERIFIED
    /* The run: up to the end of this exponent's patterns; r14 counts down the segment. */
1:  movq    %r12, %rax
    orq     $0x7FFFFF, %rax
    incq    %rax
    cmpq    %r13, %rax
    cmovaq  %r13, %rax
    movq    %rax, FRAME_RUN_END
    movq    %r12, %r14
    subq    WALK_UNVERIFIED, %r14
    negq    %r14
    addq    $SEGMENT, %r14
    /* A refusal through the thrower comes back as the indefinite, which no input here expects. */
.Lagree:
    movq    %r12, WALK_NEXT
    INVOKE_CANDIDATE
    movl    %eax, %ebp
    CALL_REFERENCE
    movslq  %eax, %rcx
    cmpq    %rax, %rcx
    jne     .Lhere                  /* the reference refused */
    cmpl    %eax, %ebp
    jne     .Lhere
    incq    %r12
    decq    %r14
    jz      .Lclean
    cmpq    FRAME_RUN_END, %r12
    jb      .Lagree
    jmp     .Lnext
.Lclean:
    fnstsw  %ax
    testw   $0x3801, %ax
    jnz     .Lblock
    STATE_KEPT
    movq    %r12, WALK_UNVERIFIED
    movq    $SEGMENT, %r14
    cmpq    FRAME_RUN_END, %r12
    jb      .Lagree
    jmp     .Lnext

.Lrefusing:
    cmpl    $1, FRAME_MODE
    je      2f
    /* Coming from in-range patterns: their segment must be clean. */
    fnstsw  %ax
    testw   $0x3801, %ax
    jnz     .Lblock
    STATE_KEPT
    movl    $1, FRAME_MODE
    jmp     .Lsegment
2:  movq    %r12, %rax
    subq    WALK_UNVERIFIED, %rax
    cmpq    $SEGMENT, %rax
    jb      .Lrefusal
    fnstsw  %ax
    testw   $0x3800, %ax
    jnz     .Lblock
    STATE_KEPT
.Lsegment:
    fnstsw  %ax
    testb   $1, %al
    jz      3f
    fnclex
3:  movq    %r12, WALK_UNVERIFIED
.Lrefusal:
    movq    WALK_NOTED, %rax
    movq    (%rax), %rax
    movq    %rax, FRAME_NOTED
    INVOKE_CANDIDATE
    movl    %eax, %ebp
    fnstsw  FRAME_STATUS            /* this call's own flags: all were clear before it */
    CALL_REFERENCE
    fnclex
    movslq  %eax, %rcx
    cmpq    %rax, %rcx
    je      .Lhere                  /* the reference gave a 32-bit value */
    movq    WALK_NOTED, %rcx
    movq    (%rcx), %rcx
    cmpq    FRAME_NOTED, %rcx
    jne     5f                      /* refused through the thrower */
    cmpl    $0x80000000, %ebp
    jne     .Lhere
    testb   $1, FRAME_STATUS
    jz      .Lhere                  /* the indefinite, but no invalid flag */
5:  incq    %r12
    jmp     .Lnext

.Lfinish:
    fnstsw  %ax
    movl    $0x3801, %ecx
    movl    $0x3800, %edx
    cmpl    $0, FRAME_MODE
    cmovnel %edx, %ecx
    testw   %cx, %ax
    jnz     .Lblock
    STATE_KEPT
    movl    $0, WALK_STOP
    jmp     .Lout
.Lhere:
    /* The patterns before this one count as verified only if the flags and the state say so. */
    cmpq    WALK_UNVERIFIED, %r12
    je      7f
    STATE_KEPT
7:
    fnstsw  %ax
    movl    $0x3801, %ecx
    movl    $0x3800, %edx
    cmpl    $0, FRAME_MODE
    cmovnel %edx, %ecx
    testw   %cx, %ax
    jz      6f
    cmpq    WALK_UNVERIFIED, %r12
    jne     .Lblock
6:  movl    $1, WALK_STOP
    jmp     .Lout
.Lblock:
    movl    $2, WALK_STOP
.Lout:
    movq    %r12, WALK_NEXT
    addq    $40, %rsp
    .cfi_adjust_cfa_offset -40
    POP(%r15)
    POP(%r14)
    POP(%r13)
    POP(%r12)
    POP(%rbp)
    POP(%rbx)
    ret
END_LEAF(WalkSingle)

END_OF_ASM_UNIT
