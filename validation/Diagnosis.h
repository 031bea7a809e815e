#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Extended.h"
#include "RunResults.h"
#include "InputTypes.h"
#include "Selections.h"

// What one candidate's suite went through: the values it handed the candidate, the checks that
// ended early because their value no longer advanced, and the failure if there was one.
struct SuiteRecord {
    std::uint64_t valuesChecked = 0;
    std::vector<std::string> notes;
    std::optional<Diagnosis> failure;
};

// The value's bits in hex, and as a decimal of 21 (Extended), 17 (Double) or 9 (Single)
// significant digits, which reads back as the same value.
std::string BitsText(const Extended& x);
std::string BitsText(double x);
std::string BitsText(float x);
std::string ExactDecimal(const Extended& x);
std::string ExactDecimal(double x);
std::string ExactDecimal(float x);

// The diagnosis as one or two lines of text, for a tooltip or the runner's progress.
std::string DiagnosisText(const Diagnosis& diagnosis);
