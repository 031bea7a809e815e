#pragma once

#include <cstdint>
#include <variant>

namespace trunc32 {

// The routine types: one value of the input type, by value at its full width (an Extended in
// memory on the stack, a Double or Single in xmm0), truncated toward zero to 32 bits, or raises.
using TTrunc32ExtendedFunction = std::int32_t (*)(long double x);
using TTrunc32DoubleFunction = std::int32_t (*)(double x);
using TTrunc32SingleFunction = std::int32_t (*)(float x);

// A routine of any of the three types; the alternative's index is its input type's.
using AnyRoutine = std::variant<TTrunc32ExtendedFunction, TTrunc32DoubleFunction, TTrunc32SingleFunction>;

// The error of the SSE routines, spelled as they have always spelled it.
inline constexpr const char* IntegerOverflowMessage = "Integer owerflow";

// Throws Exception(IntegerOverflowMessage); the SSE routines tail-jump here. On a thread that
// records refusals (IntegerOverflow.h) it notes the refusal and returns the indefinite result.
extern "C" std::int32_t Trunc32RaiseIntegerOverflow();

} // namespace trunc32
