#include "fpcontrol/AsmLeaf.inc"

/* name(dst, a, b): load a, combine b from memory with op, store at the type's width. */
.macro MEMORY_OPERAND_LEAF name, load, op, store
LEAF(\name)
    \load   (%rsi)
    \op     (%rdx)
    \store  (%rdi)
    fwait
    ret
END_LEAF(\name)
.endm

/* The x87 has no multiply by an 80-bit memory operand: both are loaded. */
LEAF(X87MulExtended)
    fldt    (%rsi)
    fldt    (%rdx)
    fmulp
    fstpt   (%rdi)
    fwait
    ret
END_LEAF(X87MulExtended)

MEMORY_OPERAND_LEAF X87MulDouble,         fldl, fmull, fstpl
MEMORY_OPERAND_LEAF X87MulSingle,         flds, fmuls, fstps
MEMORY_OPERAND_LEAF X87AddSingleExtended, fldt, fadds, fstpt
MEMORY_OPERAND_LEAF X87AddSingleDouble,   fldl, fadds, fstpl
MEMORY_OPERAND_LEAF X87AddSingleSingle,   flds, fadds, fstps
MEMORY_OPERAND_LEAF X87SubSingleExtended, fldt, fsubs, fstpt
MEMORY_OPERAND_LEAF X87SubSingleDouble,   fldl, fsubs, fstpl
MEMORY_OPERAND_LEAF X87SubSingleSingle,   flds, fsubs, fstps
MEMORY_OPERAND_LEAF X87SubDouble,         fldl, fsubl, fstpl

/* name(dst, x): load, change the sign, store; exact at every width. */
.macro NEGATE_LEAF name, load, store
LEAF(\name)
    \load   (%rsi)
    fchs
    \store  (%rdi)
    fwait
    ret
END_LEAF(\name)
.endm

NEGATE_LEAF X87NegateExtended, fldt, fstpt
NEGATE_LEAF X87NegateDouble,   fldl, fstpl
NEGATE_LEAF X87NegateSingle,   flds, fstps

/* name(a, b): a < b by FUCOMIP; unordered (a NaN) answers false. */
.macro LESS_LEAF name, load
LEAF(\name)
    \load   (%rsi)
    \load   (%rdi)
    fucomip %st(1), %st
    fstp    %st(0)
    setb    %al
    setnp   %cl
    andb    %cl, %al
    fwait
    ret
END_LEAF(\name)
.endm

LESS_LEAF X87LessExtended, fldt
LESS_LEAF X87LessDouble,   fldl
LESS_LEAF X87LessSingle,   flds

/* X87ScaledProduct(dst, a, b, factors): one chain of products, rounded to a double at the store. */
LEAF(X87ScaledProduct)
    fldl    (%rsi)
    fmull   (%rdx)
    fmuls   (%rcx)
    fmuls   4(%rcx)
    fmuls   8(%rcx)
    fstpl   (%rdi)
    fwait
    ret
END_LEAF(X87ScaledProduct)

END_OF_ASM_UNIT
