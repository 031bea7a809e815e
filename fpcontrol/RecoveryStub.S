#include "fpcontrol/AsmLeaf.inc"

/* The layout of a RecoveryCheckpoint (FaultRecovery.cpp checks it against the struct). */
#define CP_STACK_POINTER 0
#define CP_RESUME        8
#define CP_RBX           16
#define CP_RBP           24
#define CP_R12           32
#define CP_R13           40
#define CP_R14           48
#define CP_R15           56
#define CP_RAISE         64
#define CP_MXCSR         72
#define CP_WORD          76

/* Until the stub has put a register back, the caller's value of it lies in the checkpoint at rdi:
 * DW_CFA_expression reg, {DW_OP_breg5 (rdi) offset}. */
.macro CFI_IN_CHECKPOINT reg, offset
    .cfi_escape 0x10, \reg, 0x02, 0x75, \offset
.endm

/* Trunc32RecoveryStub: resume on a checkpoint and raise from an ordinary frame.
 *
 * The fault handler returns here with rsp at the checkpoint's stack pointer and rdi at the
 * checkpoint. The stub pushes the checkpoint's resume address as its own return address: for a
 * fault in one of our leaves, that is the faulting pc on the faulting frame's rsp, so the leaf's
 * own call-frame information unwinds from there into its caller, as if the leaf had called us.
 * The frame is marked as a signal frame, so the unwinder looks the resume address up as it is,
 * not the byte before it (which can lie in another row of the leaf, or before the leaf). */
LEAF(Trunc32RecoveryStub)
    .cfi_signal_frame
    .cfi_def_cfa %rsp, 0
    CFI_IN_CHECKPOINT 16, CP_RESUME
    CFI_IN_CHECKPOINT 3, CP_RBX
    CFI_IN_CHECKPOINT 6, CP_RBP
    CFI_IN_CHECKPOINT 12, CP_R12
    CFI_IN_CHECKPOINT 13, CP_R13
    CFI_IN_CHECKPOINT 14, CP_R14
    CFI_IN_CHECKPOINT 15, CP_R15
    pushq   CP_RESUME(%rdi)
    .cfi_def_cfa_offset 8
    .cfi_offset 16, -8
    movq    CP_RBX(%rdi), %rbx
    .cfi_same_value rbx
    movq    CP_R12(%rdi), %r12
    .cfi_same_value r12
    movq    CP_R13(%rdi), %r13
    .cfi_same_value r13
    movq    CP_R14(%rdi), %r14
    .cfi_same_value r14
    movq    CP_R15(%rdi), %r15
    .cfi_same_value r15
    movq    CP_RBP(%rdi), %rbp
    .cfi_same_value rbp
    /* Returning from the handler put back the interrupted x87, its fault still pending: FNINIT
     * drops it without waiting, then the checkpoint's word and MXCSR. */
    fninit
    fwait
    fldcw   CP_WORD(%rdi)
    ldmxcsr CP_MXCSR(%rdi)
    pushq   %rbp
    .cfi_adjust_cfa_offset 8
    .cfi_rel_offset rbp, 0
    movq    %rsp, %rbp
    .cfi_def_cfa_register rbp
    andq    $-16, %rsp
    call    *CP_RAISE(%rdi)
    ud2                         /* the raise never returns */
END_LEAF(Trunc32RecoveryStub)

/* Trunc32ResumeOnCheckpoint(checkpoint): onto the checkpoint's stack, then the stub, as a fault
 * would return there; the frames below are left as they are. */
LEAF(Trunc32ResumeOnCheckpoint)
    movq    CP_STACK_POINTER(%rdi), %rsp
    jmp     Trunc32RecoveryStub
END_LEAF(Trunc32ResumeOnCheckpoint)

END_OF_ASM_UNIT
