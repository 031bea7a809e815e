#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "candidates/InputTypes.h"
#include "candidates/Invokers.h"
#include "candidates/Trunc32GYBUnit.h"
#include "candidates/Trunc32MWTUnit.h"
#include "candidates/Trunc32RVNUnit.h"
#include "fpcontrol/Extended.h"

namespace trunc32 {

// The eleven routines as the tests see them; sse marks the two that refuse with "Integer owerflow".
struct CandidateUnderTest {
    std::string name;
    InputType type;
    bool sse;
    AnyRoutine routine;
};

inline void PrintTo(const CandidateUnderTest& candidate, std::ostream* os) { *os << candidate.name; }

inline std::vector<CandidateUnderTest> AllCandidates()
{
    return {
        {"Trunc32ExtendedRVN1", InputType::Extended, false, Trunc32ExtendedRVN1},
        {"Trunc32ExtendedMWT", InputType::Extended, false, Trunc32ExtendedMWT},
        {"Trunc32ExtendedGYBSSE3_1", InputType::Extended, false, Trunc32ExtendedGYBSSE3_1},
        {"Trunc32DoubleRVN1", InputType::Double, false, Trunc32DoubleRVN1},
        {"Trunc32DoubleMWT", InputType::Double, false, Trunc32DoubleMWT},
        {"Trunc32DoubleRVNSSE2_2", InputType::Double, true, Trunc32DoubleRVNSSE2_2},
        {"Trunc32DoubleGYBSSE3", InputType::Double, false, Trunc32DoubleGYBSSE3},
        {"Trunc32SingleRVN1", InputType::Single, false, Trunc32SingleRVN1},
        {"Trunc32SingleMWT", InputType::Single, false, Trunc32SingleMWT},
        {"Trunc32SingleRVNSSE_2", InputType::Single, true, Trunc32SingleRVNSSE_2},
        {"Trunc32SingleGYB1SSE3", InputType::Single, false, Trunc32SingleGYB1SSE3},
    };
}

// How many built-ins the tests' own list holds.
inline int BuiltinCount() { return static_cast<int>(AllCandidates().size()); }

// Calls the candidate with value converted exactly to its input type (the caller makes sure
// the value is one of that type).
inline std::int32_t CallWith(const CandidateUnderTest& candidate, double value)
{
    switch (candidate.type) {
    case InputType::Extended: return Invoke(std::get<TTrunc32ExtendedFunction>(candidate.routine), ExtendedFromDouble(value));
    case InputType::Double: return Invoke(std::get<TTrunc32DoubleFunction>(candidate.routine), value);
    case InputType::Single: return Invoke(std::get<TTrunc32SingleFunction>(candidate.routine), static_cast<float>(value));
    }
    return 0;
}

inline std::string CandidateName(const testing::TestParamInfo<CandidateUnderTest>& info) { return info.param.name; }

} // namespace trunc32
