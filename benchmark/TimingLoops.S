/* The measures of --timing, each timed from the first call to the last by the time-stamp counter
 * behind LFENCE, so that the reading waits for the work before it. Latency: a chain of calls, each
 * call's input made from the last result by one step (its low bit shifted to a chosen bit and
 * XORed into the class's input), so that no call starts before the last one returned. Throughput:
 * calls on a prepared array, none waiting on another's result. The ruler: a chain of dependent
 * additions, one cycle each. The candidate is called bare, under one checkpoint for the whole
 * loop, as the kernels call it; a fault left pending fires at the FWAIT, inside the leaf. */
#include "fpcontrol/AsmLeaf.inc"
#include "fpcontrol/CallCheckpoint.inc"

/* TimingJob (Timing.cpp checks the offsets) */
#define JOB_ROUTINE   0    /* the routine called */
#define JOB_BASE      8    /* chain: the input's bits (an Extended's significand) */
#define JOB_SHIFT     16   /* chain: the bit the result's low bit flips */
#define JOB_CALLS     24   /* chain: calls; array: passes over the array */
#define JOB_EXPONENT  32   /* chain: an Extended's sign and exponent */
#define JOB_FIRST     40   /* array: the first input */
#define JOB_END       48   /* array: one past the last */

/* rax = the time-stamp counter, once everything before it has run. Clobbers rdx. */
.macro READ_COUNTER
    lfence
    rdtsc
    shlq    $32, %rdx
    orq     %rdx, %rax
.endm

/* Six pushes and frame 24 leave the stack aligned for the call, with 16 bytes at rsp for an
 * Extended argument. Kept across the calls: rbx the job (array: the element), rbp the calls left,
 * r12 the base (array: the end), r13 the shift (array: the first element), r14 the routine, r15
 * the counter at the start. */
.macro OPEN_MEASURE type
    SAVE_CALLEE_SAVED
    subq    $24, %rsp
    .cfi_adjust_cfa_offset 24
    movq    %rdi, %rbx
    movq    JOB_ROUTINE(%rbx), %r14
    movq    JOB_CALLS(%rbx), %rbp
    ARM_CHECKPOINT 7f, %r14, %rbx, \type, %rbx
.endm

/* The count of ticks in rax; the pending exception, if any, raised here. */
.macro CLOSE_MEASURE
    READ_COUNTER
    subq    %r15, %rax
7:  DISARM_CHECKPOINT
    fwait
    addq    $24, %rsp
    .cfi_adjust_cfa_offset -24
    RESTORE_CALLEE_SAVED
    ret
.endm

/* name(job): job->calls dependent calls; returns the ticks they took. */
.macro CHAIN_LEAF name, type, pass
LEAF(\name)
    OPEN_MEASURE \type
    movq    JOB_BASE(%rbx), %r12
    movq    JOB_SHIFT(%rbx), %r13
    READ_COUNTER
    movq    %rax, %r15
    xorl    %eax, %eax
1:  movl    %r13d, %ecx
    andl    $1, %eax
    shlq    %cl, %rax
    xorq    %r12, %rax
    \pass
    call    *%r14
    decq    %rbp
    jnz     1b
    CLOSE_MEASURE
END_LEAF(\name)
.endm

/* The step's input in rax handed over as the type passes it. */
.macro PASS_DOUBLE
    movq    %rax, %xmm0
.endm
.macro PASS_SINGLE
    movd    %eax, %xmm0
.endm
.macro PASS_EXTENDED
    movq    %rax, (%rsp)
    movzwl  JOB_EXPONENT(%rbx), %eax
    movq    %rax, 8(%rsp)
.endm

/* name(job): job->calls passes over the array, one call per input; returns the ticks they took. */
.macro ARRAY_LEAF name, type, width, load
LEAF(\name)
    OPEN_MEASURE \type
    movq    JOB_FIRST(%rbx), %r13
    movq    JOB_END(%rbx), %r12
    READ_COUNTER
    movq    %rax, %r15
    movq    %r13, %rbx
1:  \load
    call    *%r14
    addq    $\width, %rbx
    cmpq    %r12, %rbx
    jne     1b
    movq    %r13, %rbx
    decq    %rbp
    jnz     1b
    CLOSE_MEASURE
END_LEAF(\name)
.endm

.macro LOAD_DOUBLE
    movsd   (%rbx), %xmm0
.endm
.macro LOAD_SINGLE
    movss   (%rbx), %xmm0
.endm
.macro LOAD_EXTENDED
    movq    (%rbx), %rax
    movq    %rax, (%rsp)
    movzwl  8(%rbx), %eax
    movq    %rax, 8(%rsp)
.endm

CHAIN_LEAF TimeChainExtended, CK_EXTENDED, PASS_EXTENDED
CHAIN_LEAF TimeChainDouble,   CK_DOUBLE,   PASS_DOUBLE
CHAIN_LEAF TimeChainSingle,   CK_SINGLE,   PASS_SINGLE
ARRAY_LEAF TimeArrayExtended, CK_EXTENDED, 16, LOAD_EXTENDED
ARRAY_LEAF TimeArrayDouble,   CK_DOUBLE,   8,  LOAD_DOUBLE
ARRAY_LEAF TimeArraySingle,   CK_SINGLE,   4,  LOAD_SINGLE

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
