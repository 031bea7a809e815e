/* Routines that truncate a single correctly by FISTTP but break the calling convention, each in
 * one way, and one that keeps it while leaving the status flags and its argument changed. */
#include "candidates/Trunc32Leaf.inc"

#define ONE_INPUT 0x449A522B      /* 1234.56775 */
#define ONE_REFUSED 0x4F000020    /* in the middle of a walk segment of refused patterns */
#define ONE_HUGE    0x7F000020    /* 2^127 and a little: the reference raises the invalid flag too */

.macro TRUNCATE_SINGLE
    FLD_SINGLE_ARGUMENT
    fisttpl RZ_RESULT
    fwait
    movl    RZ_RESULT, %eax
.endm

/* BreakerSingleClobbersRbx: leaves its result in rbx too. */
LEAF(BreakerSingleClobbersRbx)
    TRUNCATE_SINGLE
    movl    %eax, %ebx
    ret
END_LEAF(BreakerSingleClobbersRbx)

/* BreakerDoubleClobbersRbx, BreakerDoubleLeavesDirectionSet: the same for a double. */
LEAF(BreakerDoubleClobbersRbx)
    FLD_DOUBLE_ARGUMENT
    fisttpl RZ_RESULT
    fwait
    movl    RZ_RESULT, %eax
    movl    %eax, %ebx
    ret
END_LEAF(BreakerDoubleClobbersRbx)

LEAF(BreakerDoubleLeavesDirectionSet)
    FLD_DOUBLE_ARGUMENT
    fisttpl RZ_RESULT
    fwait
    movl    RZ_RESULT, %eax
    std
    ret
END_LEAF(BreakerDoubleLeavesDirectionSet)

/* BreakerSingleClobbersR12AtOne: zeroes r12 on ONE_INPUT only. */
LEAF(BreakerSingleClobbersR12AtOne)
    TRUNCATE_SINGLE
    cmpl    $ONE_INPUT, RZ_ARG
    jne     1f
    xorl    %r12d, %r12d
1:  ret
END_LEAF(BreakerSingleClobbersR12AtOne)

/* BreakerSingleLeavesDirectionSet: STD before returning. */
LEAF(BreakerSingleLeavesDirectionSet)
    TRUNCATE_SINGLE
    std
    ret
END_LEAF(BreakerSingleLeavesDirectionSet)

/* BreakerSingleWritesAboveReturn: zeroes the caller's word above its return address. */
LEAF(BreakerSingleWritesAboveReturn)
    TRUNCATE_SINGLE
    movq    $0, 8(%rsp)
    ret
END_LEAF(BreakerSingleWritesAboveReturn)

/* BreakerSingleRoundsMxcsrDownAtOne: sets MXCSR's rounding to down on ONE_INPUT and keeps it. */
LEAF(BreakerSingleRoundsMxcsrDownAtOne)
    TRUNCATE_SINGLE
    cmpl    $ONE_INPUT, RZ_ARG
    jne     1f
    stmxcsr -32(%rsp)
    orl     $0x2000, -32(%rsp)
    ldmxcsr -32(%rsp)
1:  ret
END_LEAF(BreakerSingleRoundsMxcsrDownAtOne)

/* BreakerSingleLeavesX87Value: truncates by FISTTP from a copy, leaving the argument on the stack. */
LEAF(BreakerSingleLeavesX87Value)
    FLD_SINGLE_ARGUMENT
    fld     %st(0)
    fisttpl RZ_RESULT
    fwait
    movl    RZ_RESULT, %eax
    ret
END_LEAF(BreakerSingleLeavesX87Value)

/* BreakerSingleMasksZeroDivideOnNegatives: sets ZM in the caller's word for negative inputs. */
LEAF(BreakerSingleMasksZeroDivideOnNegatives)
    TRUNCATE_SINGLE
    testl   $0x80000000, RZ_ARG
    jz      1f
    fnstcw  RZ_WORK_CW
    orw     $0x0004, RZ_WORK_CW
    fldcw   RZ_WORK_CW
1:  ret
END_LEAF(BreakerSingleMasksZeroDivideOnNegatives)

/* BreakerSingleSilentAtOneRefused: on ONE_REFUSED the indefinite by CVTTSS2SI, no x87 flag. */
LEAF(BreakerSingleSilentAtOneRefused)
    movd    %xmm0, %eax
    cmpl    $ONE_REFUSED, %eax
    jne     1f
    cvttss2si %xmm0, %eax
    ret
1:  TRUNCATE_SINGLE
    ret
END_LEAF(BreakerSingleSilentAtOneRefused)

/* BreakerSingleSilentAtOneHuge: refuses through the thrower, as the SSE routines do, but on
 * ONE_HUGE returns the indefinite without a note; no x87 flag of its own on any input. */
LEAF(BreakerSingleSilentAtOneHuge)
    cvttss2si %xmm0, %eax
    movd    %xmm0, %ecx
    cmpl    $ONE_HUGE, %ecx
    je      1f
    cmpl    $0x80000000, %eax
    je      Trunc32RaiseIntegerOverflow
1:  ret
END_LEAF(BreakerSingleSilentAtOneHuge)

/* KeeperSingleRaisesInexact: FISTTP (the x87's inexact flag on a fraction), then CVTTSS2SI of
 * the argument (MXCSR's), and its red zone and xmm1 scribbled on: all the callee's to change. */
LEAF(KeeperSingleRaisesInexact)
    TRUNCATE_SINGLE
    cvttss2si %xmm0, %ecx
    movq    $-1, RZ_RESULT64
    pcmpeqd %xmm1, %xmm1
    ret
END_LEAF(KeeperSingleRaisesInexact)

/* KeeperExtendedChangesItsArgument: truncates the argument, then overwrites it, which is its own. */
LEAF(KeeperExtendedChangesItsArgument)
    FLD_EXTENDED_ARGUMENT
    fisttpl RZ_RESULT
    fwait
    movl    RZ_RESULT, %eax
    movq    $0, 8(%rsp)
    movq    $0, 16(%rsp)
    ret
END_LEAF(KeeperExtendedChangesItsArgument)

/* BreakerDoubleTagsOneRegisterAtOne: on the double 1234.5 alone, one x87 register left in use
 * below TOP (FLD1 then FINCSTP): TOP as it was, and the next call that loads the stack overflows. */
LEAF(BreakerDoubleTagsOneRegisterAtOne)
    FLD_DOUBLE_ARGUMENT
    fisttpl RZ_RESULT
    fwait
    movl    RZ_RESULT, %eax
    movq    %xmm0, %rcx
    movabsq $0x40934A0000000000, %rdx
    cmpq    %rdx, %rcx
    jne     1f
    fld1
    fincstp
1:  ret
END_LEAF(BreakerDoubleTagsOneRegisterAtOne)

END_OF_ASM_UNIT
