#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "candidates/InputTypes.h"
#include "fpcontrol/Extended.h"
#include "fpcontrol/Selections.h"

namespace trunc32 {

// Why a candidate failed: what a check found, where, and whether every correct routine fails
// there too; or one input a wide run found disagreeing, with where it is.
struct Diagnosis {
    std::string check;        // the check's name, "CheckSingleOverflowLow"; none for a wide run's
    Setting setting{};        // selected when it failed
    InputType type = InputType::Extended;
    std::string inputBits;    // "0x4F000000"
    std::string input;        // a decimal that reads back exactly
    std::string expected;     // the integer, or the refusal
    std::string got;          // the integer, the error, the control word's change
    std::optional<std::uint64_t> passedBefore;   // a sweep's values that agreed before it
    std::optional<std::string> byDesign;          // why every correct routine fails here
    std::string contract = "raise";               // the candidate's contract, as named
    std::uint64_t where = 0;  // a wide run's: the bit pattern, the sample's index, or the file's line number
};

// One input a wide run found disagreeing.
inline Diagnosis DiagnosisAt(std::uint64_t where, std::string inputBits, std::string input, std::string expected, std::string got)
{
    Diagnosis d;
    d.inputBits = std::move(inputBits);
    d.input = std::move(input);
    d.expected = std::move(expected);
    d.got = std::move(got);
    d.where = where;
    return d;
}

// An input as a diagnosis names it: its bits in hex, and a decimal that reads back to them
// (9 significant digits for a single, 17 for a double, 21 for an extended).
std::string BitsText(float x);
std::string BitsText(double x);
std::string BitsText(const Extended& x);
std::string DecimalText(float x);
std::string DecimalText(double x);
std::string DecimalText(const Extended& x);

// An error as the diagnosis shows it; after a processor fault, with the stack the recovery left.
std::string ErrorText(const std::exception_ptr& error);

// "control word changed from 0x1332 to 0x1333"
std::string ControlWordChange(std::uint16_t before, std::uint16_t after);

// The diagnosis as one or two lines of text, for a tooltip or the runner's progress.
std::string DiagnosisText(const Diagnosis& diagnosis);

} // namespace trunc32
