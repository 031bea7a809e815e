/* Correct candidates (a GYB routine each) that first hand their argument to NoteSlotReading, which
 * reads what the calling thread's InFlight says of the call under way. */
#include "candidates/Trunc32Leaf.inc"
#include "fpcontrol/CallCheckpoint.inc"

/* name: the argument's address and type to NoteSlotReading (a Double or Single from xmm0 through
 * the frame, and back), then on to the truncation with the argument untouched. */
.macro SLOT_READING_LEAF name, type, truncation
LEAF(\name)
    subq    $24, %rsp
    .cfi_adjust_cfa_offset 24
    .if \type == CK_EXTENDED
    leaq    32(%rsp), %rdi
    .else
    movsd   %xmm0, (%rsp)
    movq    %rsp, %rdi
    .endif
    movl    $\type, %esi
    call    NoteSlotReading
    .if \type != CK_EXTENDED
    movsd   (%rsp), %xmm0
    .endif
    addq    $24, %rsp
    .cfi_adjust_cfa_offset -24
    jmp     \truncation
END_LEAF(\name)
.endm

SLOT_READING_LEAF SlotReadingExtended, CK_EXTENDED, Trunc32ExtendedGYBSSE3_1
SLOT_READING_LEAF SlotReadingDouble,   CK_DOUBLE,   Trunc32DoubleGYBSSE3
SLOT_READING_LEAF SlotReadingSingle,   CK_SINGLE,   Trunc32SingleGYB1SSE3

END_OF_ASM_UNIT
