/*
 * Checks how a contract's text becomes promises for the three kinds of refused input: positive
 * overflow, negative overflow and NaN, in that order. A table pairs each text with the contract it
 * must give, or with none when the parser has to refuse it. A second test then looks the promises
 * up by refusal, which ties the order in the text to the lookup.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "candidates/Contract.h"

using namespace trunc32;

namespace {

constexpr Promise Raise{PromiseRule::Raise, 0};
constexpr Promise Wrap{PromiseRule::Wrap, 0};
constexpr Promise Any{PromiseRule::Any, 0};
// Takes a signed value, so hexadecimal texts with the top bit set are expected as negative
// numbers: 0xffffffff is Value(-1) and 0x80000000 is Value(INT32_MIN).
constexpr Promise Value(std::int32_t v) { return {PromiseRule::Value, v}; }

// An expected contract carries the text itself as its first field, exactly as written: a triple is
// not renamed to the preset it equals, nor is hexadecimal rewritten as decimal.
struct ParseCase {
    const char* text;
    std::optional<Contract> parsed;   // none: refused
};

// Presets, triples written every way a value may be, and texts that are neither.
TEST(ParseContract, ReadsPresetsAndTriplesAndRefusesAnythingElse)
{
    // The saturate row shows the order: INT32_MAX for positive overflow, INT32_MIN for negative, 0
    // for NaN. Matching is exact in case and blanks, and the suffix may stand once, after a preset
    // or a triple.
    const ParseCase cases[] = {
        {"raise", Contract{"raise", Raise, Raise, Raise}},
        {"indefinite", Contract{"indefinite", Value(INT32_MIN), Value(INT32_MIN), Value(INT32_MIN)}},
        {"saturate", Contract{"saturate", Value(INT32_MAX), Value(INT32_MIN), Value(0)}},
        {"wrap", Contract{"wrap", Wrap, Wrap, Wrap}},
        {"any", Contract{"any", Any, Any, Any}},
        {"raise/wrap/any", Contract{"raise/wrap/any", Raise, Wrap, Any}},
        {"2147483647/-2147483648/0", Contract{"2147483647/-2147483648/0", Value(INT32_MAX), Value(INT32_MIN), Value(0)}},
        {"0x7FFFFFFF/0x80000000/-1", Contract{"0x7FFFFFFF/0x80000000/-1", Value(INT32_MAX), Value(INT32_MIN), Value(-1)}},
        {"-0x80000000/0xffffffff/+5", Contract{"-0x80000000/0xffffffff/+5", Value(INT32_MIN), Value(-1), Value(5)}},
        {"0/0/0", Contract{"0/0/0", Value(0), Value(0), Value(0)}},
        {"raise+refuses-min", Contract{"raise+refuses-min", Raise, Raise, Raise, true}},
        {"raise/0/any+refuses-min", Contract{"raise/0/any+refuses-min", Raise, Value(0), Any, true}},
        {"+refuses-min", std::nullopt},
        {"raise+refuses-min+refuses-min", std::nullopt},
        {"raise +refuses-min", std::nullopt},
        {"raise/raise/raise+refuses-max", std::nullopt},
        {"", std::nullopt},
        {"Raise", std::nullopt},
        {"saturate ", std::nullopt},
        {"raise/raise", std::nullopt},
        {"raise/raise/raise/raise", std::nullopt},
        {"raise//raise", std::nullopt},
        {"0x100000000/0/0", std::nullopt},            // beyond 32 bits
        {"-2147483649/0/0", std::nullopt},
        {"-0x80000001/0/0", std::nullopt},
        {"0x/0/0", std::nullopt},
        {"--1/0/0", std::nullopt},
        {"+-1/0/0", std::nullopt},
        {"1e3/0/0", std::nullopt},
        {"12a/0/0", std::nullopt},
        {"indefinite/0/0", std::nullopt},             // a preset is no outcome
        {" 1/0/0", std::nullopt},
    };
    for (const ParseCase& c : cases) {
        const std::optional<Contract> parsed = ParseContract(c.text);
        EXPECT_EQ(parsed.has_value(), c.parsed.has_value()) << '"' << c.text << '"';
        // The line above has already reported a text wrongly accepted or refused; the contracts
        // are compared only when both exist, as reading an empty optional is undefined.
        if (parsed && c.parsed) {
            EXPECT_EQ(*parsed, *c.parsed) << '"' << c.text << '"';
        }
    }
}

TEST(ParseContract, EachRefusalReadsItsOwnOutcome)
{
    // Three different numbers, so that two outcomes exchanged by the parser or by the lookup would
    // show.
    const Contract contract = *ParseContract("1/2/3");
    EXPECT_EQ(contract.For(Refusal::PositiveOverflow), Value(1));
    EXPECT_EQ(contract.For(Refusal::NegativeOverflow), Value(2));
    EXPECT_EQ(contract.For(Refusal::NotANumber), Value(3));
}

} // namespace
