#pragma once

#include <array>
#include <string_view>

#include "candidates/Trunc32GYBUnit.h"
#include "candidates/Trunc32MWTUnit.h"
#include "candidates/Trunc32RVNUnit.h"
#include "candidates/Trunc32Types.h"

namespace trunc32 {

// The built-in candidates, per input type in the order their selection groups show them. An
// item's text is exactly its routine's name; the reports take a candidate's name from it. A new
// built-in is its leaf and one row here.
struct BuiltinCandidate {
    std::string_view name;
    AnyRoutine routine;
    // Refuses -2^31 through the integer-overflow error (an SSE conversion's one answer for it and
    // for an overflow).
    bool refusesMinimum = false;
};

inline constexpr std::array<BuiltinCandidate, 11> BuiltinCandidates{{
    {"Trunc32ExtendedRVN1", Trunc32ExtendedRVN1},
    {"Trunc32ExtendedMWT", Trunc32ExtendedMWT},
    {"Trunc32ExtendedGYBSSE3_1", Trunc32ExtendedGYBSSE3_1},
    {"Trunc32DoubleRVN1", Trunc32DoubleRVN1},
    {"Trunc32DoubleMWT", Trunc32DoubleMWT},
    {"Trunc32DoubleRVNSSE2_2", Trunc32DoubleRVNSSE2_2, true},
    {"Trunc32DoubleGYBSSE3", Trunc32DoubleGYBSSE3},
    {"Trunc32SingleRVN1", Trunc32SingleRVN1},
    {"Trunc32SingleMWT", Trunc32SingleMWT},
    {"Trunc32SingleRVNSSE_2", Trunc32SingleRVNSSE_2, true},
    {"Trunc32SingleGYB1SSE3", Trunc32SingleGYB1SSE3},
}};

} // namespace trunc32
