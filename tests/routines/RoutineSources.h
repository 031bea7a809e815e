#pragma once

#include <string>

namespace trunc32 {

// Routines the tests compile: the doubles and singles truncated with SSE, so that the test's own
// code runs no x87 instruction; the one Extended routine is assembly.
inline const std::string CDoubleSource = "int c_trunc(double x) { return (int)x; }\n";
inline const std::string CSingleSource = "int c_trunc_single(float x) { return (int)x; }\n";
inline const std::string CxxDoubleSource = "namespace user { int truncate(double x) { return static_cast<int>(x); } }\n";

// Hand-written, with no call-frame information.
inline const std::string AsmDoubleSource = R"(    .text
    .globl s_trunc
    .type s_trunc, @function
s_trunc:
    cvttsd2si %xmm0, %eax
    ret
    .section .note.GNU-stack,"",@progbits
)";

inline const std::string AsmExtendedSource = R"(    .text
    .globl x_trunc
    .type x_trunc, @function
x_trunc:
    fldt 8(%rsp)
    fisttpl -4(%rsp)
    movl -4(%rsp), %eax
    ret
    .section .note.GNU-stack,"",@progbits
)";

inline const std::string PreprocessedAsmSingleSource = R"(#define CONVERT cvttss2si
    .text
    .globl pp_trunc
    .type pp_trunc, @function
pp_trunc:
    CONVERT %xmm0, %eax
    ret
    .section .note.GNU-stack,"",@progbits
)";

} // namespace trunc32
