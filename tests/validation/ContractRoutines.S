/* The tests' Extended routine that keeps a contract, and a Single one that refuses -2^31 by the
 * invalid flag. The Extended one: it classifies the argument by its bits, so
 * that no encoding the x87 refuses is ever loaded, and truncates in range by FISTTP. */
#include "candidates/Trunc32Leaf.inc"

/* ContractExtendedSaturates: by the bits, INT32_MAX or INT32_MIN out of range, 0 for NaNs,
 * pseudo-NaNs, pseudo-infinities and unnormals; FISTTP in range. */
LEAF(ContractExtendedSaturates)
    movq    8(%rsp), %rdx              /* significand */
    movzwl  16(%rsp), %eax             /* sign and exponent */
    movl    %eax, %ecx
    andl    $0x7FFF, %ecx
    cmpl    $0x7FFF, %ecx
    je      .Lsat_special
    testl   %ecx, %ecx
    jz      .Lsat_in                   /* zero or denormal */
    btq     $63, %rdx
    jnc     .Lsat_nan                  /* unnormal */
    cmpl    $0x401E, %ecx
    jb      .Lsat_in                   /* below 2^31 in magnitude */
    testl   $0x8000, %eax
    jz      .Lsat_max
    cmpl    $0x401E, %ecx
    jne     .Lsat_min
    shrq    $32, %rdx
    cmpl    $0x80000000, %edx
    je      .Lsat_in                   /* -2^31 and a fraction: truncates to INT32_MIN */
.Lsat_min:
    movl    $0x80000000, %eax
    ret
.Lsat_max:
    movl    $0x7FFFFFFF, %eax
    ret
.Lsat_special:
    movabsq $0x8000000000000000, %rcx
    cmpq    %rcx, %rdx
    jne     .Lsat_nan
    testl   $0x8000, %eax              /* an infinity, by its sign */
    jz      .Lsat_max
    jmp     .Lsat_min
.Lsat_nan:
    xorl    %eax, %eax
    ret
.Lsat_in:
    FLD_EXTENDED_ARGUMENT
    fisttpl RZ_RESULT
    fwait
    movl    RZ_RESULT, %eax
    ret
END_LEAF(ContractExtendedSaturates)

/* ContractSingleFlagsMinimum: CVTTSS2SI below 2^31 in magnitude; from there (-2^31 included),
 * infinities and NaNs, FISTTP of 2^31: the invalid flag and the indefinite, or the fault unmasked. */
LEAF(ContractSingleFlagsMinimum)
    movd    %xmm0, %eax
    andl    $0x7FFFFFFF, %eax
    cmpl    $0x4F000000, %eax
    jae     1f
    cvttss2si %xmm0, %eax
    ret
1:  movl    $0x4F000000, RZ_ARG
    flds    RZ_ARG
    fisttpl RZ_ARG
    fwait
    movl    RZ_ARG, %eax
    ret
END_LEAF(ContractSingleFlagsMinimum)

END_OF_ASM_UNIT
