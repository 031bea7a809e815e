#pragma once

#include <cstdint>

namespace trunc32 {

// dividend div divisor: the 32-bit signed quotient truncated toward zero. A zero divisor raises
// "Division by zero", and -2147483648 div -1 (whose quotient does not fit) raises
// "Integer overflow", both as Exception; the processor's divide fault never happens.
std::int32_t Int32Div(std::int32_t dividend, std::int32_t divisor);

} // namespace trunc32
