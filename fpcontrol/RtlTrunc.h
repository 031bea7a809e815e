#pragma once

#include <cstdint>

#include "fpcontrol/Extended.h"

namespace trunc32 {

// The reference truncation: its argument truncated toward zero to 64 bits, whatever precision and
// rounding are in force. Outside the 64-bit range, and for a NaN or an infinity, it raises the
// invalid-operation fault. Each entry point loads its argument onto the x87 at the argument's own
// width, so a Double or Single widens exactly and nothing is converted in compiled code.
extern "C" {
// By value, as a candidate takes its argument (for timing through a routine pointer).
std::int64_t RtlTruncExtended(long double x);
std::int64_t RtlTruncDouble(double x);
std::int64_t RtlTruncSingle(float x);

// The Extended taken by address, so that compiled code never touches it as a long double.
std::int64_t RtlTruncExtendedAt(const Extended* x);
}

inline std::int64_t RtlTrunc(const Extended& x) { return RtlTruncExtendedAt(&x); }
inline std::int64_t RtlTrunc(double x) { return RtlTruncDouble(x); }
inline std::int64_t RtlTrunc(float x) { return RtlTruncSingle(x); }

} // namespace trunc32
