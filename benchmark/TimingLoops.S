/* The measures of --timing, each timed from the first call to the last by the time-stamp counter
 * behind LFENCE, so that the reading waits for the work before it. Both go over the class's
 * inputs. Latency: a chain of calls, each call's input made from the last result by one step (its
 * low bit shifted to a chosen bit and XORed into the next input), so that no call starts before
 * the last one returned. Throughput: the inputs as they are, no call waiting on another's result.
 * The ruler: a chain of dependent additions, one cycle each. The candidate is called bare, under
 * one checkpoint for the whole loop, as the kernels call it; a fault left pending fires at the
 * FWAIT, inside the leaf. */
#include "fpcontrol/AsmLeaf.inc"
#include "fpcontrol/CallCheckpoint.inc"

/* TimingJob (Timing.cpp checks the offsets) */
#define JOB_ROUTINE   0    /* the routine called */
#define JOB_PASSES    8    /* passes over the inputs */
#define JOB_FIRST     16   /* the first input */
#define JOB_END       24   /* one past the last */

/* ChainStep: the input's bits (an Extended's significand), the bit the last result's low bit
 * flips, and an Extended's sign and exponent. */
#define STEP_BITS     0
#define STEP_SHIFT    8
#define STEP_EXPONENT 16
#define STEP_SIZE     32

/* rax = the time-stamp counter, once everything before it has run. Clobbers rdx. */
.macro READ_COUNTER
    lfence
    rdtsc
    shlq    $32, %rdx
    orq     %rdx, %rax
.endm

/* name(job): job->passes passes over the inputs, one call per input; returns the ticks they
 * took. Six pushes and frame 24 leave the stack aligned for the call, with 16 bytes at rsp for
 * an Extended argument. Kept across the calls: rbx the input, rbp the passes left, r12 the end,
 * r13 the first input, r14 the routine, r15 the counter at the start. chain: each input made
 * from the last result (eax, 0 before the first call) by the step; else loaded as it is. */
.macro MEASURE_LEAF name, type, width, pass, chain
LEAF(\name)
    SAVE_CALLEE_SAVED
    subq    $24, %rsp
    .cfi_adjust_cfa_offset 24
    movq    %rdi, %rbx
    movq    JOB_ROUTINE(%rbx), %r14
    movq    JOB_PASSES(%rbx), %rbp
    movq    JOB_FIRST(%rbx), %r13
    movq    JOB_END(%rbx), %r12
    ARM_CHECKPOINT 7f, %r14, %r13, \type, %r13
    READ_COUNTER
    movq    %rax, %r15
    movq    %r13, %rbx
    xorl    %eax, %eax
1:  .if \chain
    movl    STEP_SHIFT(%rbx), %ecx
    andl    $1, %eax
    shlq    %cl, %rax
    xorq    STEP_BITS(%rbx), %rax
    .endif
    \pass
    call    *%r14
    addq    $\width, %rbx
    cmpq    %r12, %rbx
    jne     1b
    movq    %r13, %rbx
    decq    %rbp
    jnz     1b
    READ_COUNTER
    subq    %r15, %rax
7:  DISARM_CHECKPOINT
    fwait
    addq    $24, %rsp
    .cfi_adjust_cfa_offset -24
    RESTORE_CALLEE_SAVED
    ret
END_LEAF(\name)
.endm

/* The chain's input in rax handed over as an Extended goes, by value in the argument area; an
 * input of the array is copied there whole, afresh for each call (the callee owns that area). A
 * Double or Single goes in xmm0. */
.macro PASS_EXTENDED
    movq    %rax, (%rsp)
    movq    STEP_EXPONENT(%rbx), %rdx
    movq    %rdx, 8(%rsp)
.endm

MEASURE_LEAF TimeChainExtended, CK_EXTENDED, STEP_SIZE, PASS_EXTENDED,             1
MEASURE_LEAF TimeChainDouble,   CK_DOUBLE,   STEP_SIZE, "movq %rax, %xmm0",        1
MEASURE_LEAF TimeChainSingle,   CK_SINGLE,   STEP_SIZE, "movd %eax, %xmm0",        1
MEASURE_LEAF TimeArrayExtended, CK_EXTENDED, 16,        "movups (%rbx), %xmm1; movups %xmm1, (%rsp)", 0
MEASURE_LEAF TimeArrayDouble,   CK_DOUBLE,   8,         "movsd (%rbx), %xmm0",     0
MEASURE_LEAF TimeArraySingle,   CK_SINGLE,   4,         "movss (%rbx), %xmm0",     0

/* The harness alone: routines that hand back their argument's low bits and do nothing else. */
LEAF(TimingEmptyExtended)
    movl    8(%rsp), %eax
    ret
END_LEAF(TimingEmptyExtended)

LEAF(TimingEmptyDouble)
    movd    %xmm0, %eax
    ret
END_LEAF(TimingEmptyDouble)

LEAF(TimingEmptySingle)
    movd    %xmm0, %eax
    ret
END_LEAF(TimingEmptySingle)

/* TimingRuler(steps): steps of eight dependent register additions (an addition of a register is
 * never folded away, as one of a constant may be); returns the ticks they took. */
LEAF(TimingRuler)
    movl    $1, %ecx
    READ_COUNTER
    movq    %rax, %r8
    xorl    %eax, %eax
1:  addq    %rcx, %rax
    addq    %rcx, %rax
    addq    %rcx, %rax
    addq    %rcx, %rax
    addq    %rcx, %rax
    addq    %rcx, %rax
    addq    %rcx, %rax
    addq    %rcx, %rax
    decq    %rdi
    jnz     1b
    READ_COUNTER
    subq    %r8, %rax
    ret
END_LEAF(TimingRuler)

END_OF_ASM_UNIT
