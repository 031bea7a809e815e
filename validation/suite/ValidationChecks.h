#pragma once

#include <span>
#include <string_view>

#include "candidates/InputTypes.h"
#include "validation/suite/ValidationKinds.h"

namespace trunc32 {

// The checks, each a kind of check with its type's operands; true means passed.
template <class T> bool CheckGeometric(const CheckContext& context);
template <class T> bool CheckSteps(const CheckContext& context);
bool CheckSingleWideSteps(const CheckContext& context);
template <class T> bool CheckOverflowHigh(const CheckContext& context);
template <class T> bool CheckOverflowLow(const CheckContext& context);
template <class T> bool CheckKeepsControlWord(const CheckContext& context);
template <class T> bool CheckAllModes(const CheckContext& context);

struct ValidationCheck {
    std::string_view name;
    bool (*run)(const CheckContext& context);
};

// A type's suite: its checks in the order they run.
std::span<const ValidationCheck> SuiteOf(InputType type);

} // namespace trunc32
