#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "fpcontrol/Seam.h"

namespace trunc32 {

// What a routine promises where the reference refuses an input. The built-ins raise; many real
// routines return a value instead, or wrap, or promise nothing.
enum class PromiseRule {
    Raise,   // an x87 or SSE invalid-operation fault, or the integer-overflow error
    Value,   // exactly this value, without a fault
    Wrap,    // the truncation modulo 2^32; 0 for NaN, infinities and refused encodings
    Any,     // not judged
};

struct Promise {
    PromiseRule rule = PromiseRule::Raise;
    std::int32_t value = 0;   // for PromiseRule::Value
    bool operator==(const Promise&) const = default;
};

// The three kinds of input the reference refuses.
enum class Refusal {
    PositiveOverflow,   // truncates above INT32_MAX, +infinity included
    NegativeOverflow,   // truncates below INT32_MIN, -infinity included
    NotANumber,         // a NaN, or an Extended encoding the reference refuses
};

inline constexpr Refusal Refusals[] = {Refusal::PositiveOverflow, Refusal::NegativeOverflow, Refusal::NotANumber};

struct Contract {
    std::string name;   // a preset's name, or the three outcomes as written
    Promise positiveOverflow;
    Promise negativeOverflow;
    Promise notANumber;
    // -2^31 may be refused through the integer-overflow error: the SSE routines cannot tell it
    // from an overflow by the conversion alone. Written as the suffix "+refuses-min".
    bool refusesMinimum = false;

    const Promise& For(Refusal refusal) const;
    // Whether the inputs of one kind, of every kind, or of any kind are to be refused by a raise.
    bool Raises(Refusal refusal) const { return For(refusal).rule == PromiseRule::Raise; }
    bool RaisesOnEvery() const;
    bool RaisesOnAny() const;
    bool operator==(const Contract&) const = default;
};

// The preset every built-in keeps.
Contract RaiseContract();

// A contract by name: what a routine gives on each kind of refused input.
struct ContractPreset {
    std::string_view name;
    Promise positive, negative, nan;
};

// The shipped presets: raise, indefinite, saturate, wrap, any.
std::span<const ContractPreset> ShippedContractPresets();

// The table in force: the shipped presets, unless a test puts other rows in their place for a while.
Seam<std::span<const ContractPreset>()>& ContractPresetChoice();

// The presets of the table in force, in its order.
std::span<const ContractPreset> ContractPresets();

// A preset of the table in force (raise, indefinite, saturate, wrap, any) or three outcomes separated by '/', for a
// positive overflow, a negative overflow and a NaN: each "raise", "wrap", "any" or an integer
// (decimal, or hex with 0x; -0x80000000 and 0x80000000 are both INT32_MIN); either may end in
// MinimumRefusalSuffix. None when the text is neither.
std::optional<Contract> ParseContract(std::string_view text);

inline constexpr std::string_view MinimumRefusalSuffix = "+refuses-min";

// The presets' names, for messages and help: "raise, indefinite, saturate, wrap, any".
std::string ContractPresetNames();

// One outcome as the contract and the diagnosis write it: "raise", "0x80000000", "wrap", "any".
std::string PromiseText(const Promise& outcome);

} // namespace trunc32
