/*
 * Turns the text of a contract into the promises for the three kinds of refused input, and a
 * promise back into text. ParseContract takes off the optional suffix, ParseOutcomes then tries
 * the preset names before three outcomes separated by slashes, and ParsePromise reads each
 * outcome. Preset lookups go through the table in force, so a replaced table changes what parses.
 */
#include "candidates/Contract.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace trunc32 {

namespace {

constexpr std::int32_t Minimum32 = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t Maximum32 = 0x7FFFFFFF;

constexpr Promise Raise{PromiseRule::Raise, 0};
constexpr Promise Wrap{PromiseRule::Wrap, 0};
constexpr Promise Any{PromiseRule::Any, 0};
constexpr Promise ValueOf(std::int32_t value) { return {PromiseRule::Value, value}; }

// Each row gives positive overflow, negative overflow, then NaN, so "saturate" yields 2147483647,
// -2147483648 and 0.
constexpr std::array<ContractPreset, 5> Presets{{
    {"raise", Raise, Raise, Raise},
    {"indefinite", ValueOf(Minimum32), ValueOf(Minimum32), ValueOf(Minimum32)},
    {"saturate", ValueOf(Maximum32), ValueOf(Minimum32), ValueOf(0)},
    {"wrap", Wrap, Wrap, Wrap},
    {"any", Any, Any, Any},
}};

// An integer that fits 32 bits, signed or as its unsigned pattern.
std::optional<std::int32_t> ParseValue(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // A bare "0x" is too short to count as hex; it is read as decimal, stops at the x and is
    // rejected by the end check below.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // Refuses a second sign, as in "+-5" or "0x-1", and a sign with no digits after it.
    if (text.empty() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // The magnitude may reach 2^31, one more than a positive int32 holds, so the negation is done
    // in 64 bits: -2147483648 passes, -2147483649 does not.
    if (negative)
        return magnitude <= 0x80000000u ? std::optional(static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude)))
                                        : std::nullopt;
    if (magnitude > 0xFFFFFFFFu)
        return std::nullopt;
    // Values above INT32_MAX are taken as bit patterns: 4294967295 gives -1 and 0x80000000 gives
    // INT32_MIN.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
}

std::optional<Promise> ParsePromise(std::string_view text)
{
    if (text == "raise")
        return Raise;
    if (text == "wrap")
        return Wrap;
    if (text == "any")
        return Any;
    if (const auto value = ParseValue(text))
        return ValueOf(*value);
    return std::nullopt;
}

} // namespace

const Promise& Contract::For(Refusal refusal) const
{
    switch (refusal) {
    case Refusal::PositiveOverflow: return positiveOverflow;
    case Refusal::NegativeOverflow: return negativeOverflow;
    case Refusal::NotANumber: break;
    }
    return notANumber;
}

// Looks at the three overflow and NaN promises alone; refusesMinimum does not affect it.
bool Contract::RaisesOnEvery() const
{
    return Raises(Refusal::PositiveOverflow) && Raises(Refusal::NegativeOverflow) && Raises(Refusal::NotANumber);
}

bool Contract::RaisesOnAny() const
{
    return Raises(Refusal::PositiveOverflow) || Raises(Refusal::NegativeOverflow) || Raises(Refusal::NotANumber);
}

std::span<const ContractPreset> ShippedContractPresets() { return Presets; }

Seam<std::span<const ContractPreset>()>& ContractPresetChoice() { return TableChoiceOf<ContractPreset, ShippedContractPresets>(); }

std::span<const ContractPreset> ContractPresets() { return ContractPresetChoice().Current()(); }

// Built directly instead of looked up, so it stays the same while another preset table is in
// force.
Contract RaiseContract()
{
    return {"raise", Raise, Raise, Raise};
}

namespace {

std::optional<Contract> ParseOutcomes(std::string_view text)
{
    for (const ContractPreset& preset : ContractPresets())
        if (text == preset.name)
            return Contract{std::string(preset.name), preset.positive, preset.negative, preset.nan};
    const auto first = text.find('/');
    const auto second = first == std::string_view::npos ? first : text.find('/', first + 1);
    // Exactly two slashes are required. In "0x7FFFFFFF/wrap/0" they stand at 10 and 15, so the
    // middle piece is the 4 characters from 11.
    if (second == std::string_view::npos || text.find('/', second + 1) != std::string_view::npos)
        return std::nullopt;
    const auto positive = ParsePromise(text.substr(0, first));
    const auto negative = ParsePromise(text.substr(first + 1, second - first - 1));
    const auto nan = ParsePromise(text.substr(second + 1));
    if (!positive || !negative || !nan)
        return std::nullopt;
    return Contract{std::string(text), *positive, *negative, *nan};
}

} // namespace

std::optional<Contract> ParseContract(std::string_view text)
{
    const bool refusesMinimum = text.ends_with(MinimumRefusalSuffix);
    auto contract = ParseOutcomes(refusesMinimum ? text.substr(0, text.size() - MinimumRefusalSuffix.size()) : text);
    if (contract && refusesMinimum) {
        // The name keeps the suffix, so parsing it again under the same table gives an equal
        // contract; equality compares names too.
        contract->name = std::string(text);
        contract->refusesMinimum = true;
    }
    return contract;
}

std::string ContractPresetNames()
{
    std::string names;
    for (const ContractPreset& preset : ContractPresets())
        names += (names.empty() ? "" : ", ") + std::string(preset.name);
    return names;
}

std::string PromiseText(const Promise& outcome)
{
    switch (outcome.rule) {
    case PromiseRule::Raise: return "raise";
    case PromiseRule::Wrap: return "wrap";
    case PromiseRule::Any: return "any";
    case PromiseRule::Value: break;
    }
    // INT32_MIN is written in hex, other values in decimal; ParsePromise reads both forms back to
    // the same value.
    if (outcome.value == Minimum32)
        return "0x80000000";
    return std::to_string(outcome.value);
}

} // namespace trunc32
