#pragma once

#include <cstdint>

#include "candidates/Trunc32Types.h"
#include "fpcontrol/Extended.h"

namespace trunc32 {

// Candidates that count and hash their arguments, then jump to the routine in their target.
extern "C" {
struct CallRecord {
    std::uint64_t count;
    std::uint64_t hash;       // of every argument in order
    std::uint64_t lastLow;    // the last argument: an Extended's significand, a Double's or Single's bits
    std::uint64_t lastHigh;   // an Extended's sign and exponent
    friend bool operator==(const CallRecord&, const CallRecord&) = default;
};
extern CallRecord CountedCalls;

std::int32_t CountingExtended(long double x);
std::int32_t CountingDouble(double x);
std::int32_t CountingSingle(float x);
extern TTrunc32ExtendedFunction CountingExtendedTarget;
extern TTrunc32DoubleFunction CountingDoubleTarget;
extern TTrunc32SingleFunction CountingSingleTarget;
}

// Each type's counting candidate and its target.
template <class T> struct CountingRow;
template <> struct CountingRow<Extended> {
    static constexpr auto Routine = CountingExtended;
    static constexpr auto* Target = &CountingExtendedTarget;
};
template <> struct CountingRow<double> {
    static constexpr auto Routine = CountingDouble;
    static constexpr auto* Target = &CountingDoubleTarget;
};
template <> struct CountingRow<float> {
    static constexpr auto Routine = CountingSingle;
    static constexpr auto* Target = &CountingSingleTarget;
};

} // namespace trunc32
