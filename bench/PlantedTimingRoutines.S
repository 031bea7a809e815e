/* Double routines whose costs differ by known amounts, for timing_measure_bench. Each truncates
 * with CVTTSD2SI and adds zero to the result six times; PlantedLatencyN then adds zero N times
 * more, each addition waiting on the last (one cycle each on every x86-64 core), so that its
 * latency is N cycles above PlantedLatency0's. The six shared additions come first because on
 * family 26 the first few after the conversion overlap it (four cost two cycles): the result
 * reaches an addition sooner than the AND of the chain's step. PlantedPressureK makes K
 * multiplications besides, none on the result's path, so that its throughput falls with the
 * multiplier's ports. */
    .text

.macro LATENCY_ROUTINE n
    .p2align 6
    .globl  PlantedLatency\n
    .type   PlantedLatency\n, @function
PlantedLatency\n:
    .cfi_startproc
    cvttsd2si %xmm0, %eax
    xorl    %ecx, %ecx
    .rept 6 + \n
    addl    %ecx, %eax
    .endr
    ret
    .cfi_endproc
    .size   PlantedLatency\n, . - PlantedLatency\n
.endm

.macro PRESSURE_ROUTINE k
    .p2align 6
    .globl  PlantedPressure\k
    .type   PlantedPressure\k, @function
PlantedPressure\k:
    .cfi_startproc
    cvttsd2si %xmm0, %eax
    .rept \k / 4
    imull   $3, %eax, %ecx
    imull   $5, %eax, %edx
    imull   $7, %eax, %esi
    imull   $9, %eax, %edi
    .endr
    ret
    .cfi_endproc
    .size   PlantedPressure\k, . - PlantedPressure\k
.endm

LATENCY_ROUTINE 0
LATENCY_ROUTINE 1
LATENCY_ROUTINE 2
LATENCY_ROUTINE 4
LATENCY_ROUTINE 8
LATENCY_ROUTINE 16
LATENCY_ROUTINE 32
PRESSURE_ROUTINE 0
PRESSURE_ROUTINE 32
PRESSURE_ROUTINE 64
PRESSURE_ROUTINE 128

    .section .note.GNU-stack,"",@progbits
