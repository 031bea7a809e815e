// The number grammar and conversion against an oracle, over a fixed set of random and structured
// texts: the C library's own strtold on the text in its syntax, run here with every exception
// held, and for short random texts a regular expression of the grammar.

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdlib>
#include <cstring>
#include <random>
#include <regex>
#include <string>

#include "fpcontrol/Exception.h"
#include "fpcontrol/NumberText.h"

using namespace trunc32;

namespace {

constexpr std::uint64_t Seed = 0x7275'6e63'3332;   // fixed: a failure is the same on every run

// What the oracle expects of a text: its bits, or a refusal.
struct Expected {
    bool accepted;
    Extended value;
};

// strtold on a number in the C library's syntax; an infinite result is an overflow, refused.
Expected Oracle(const std::string& cNumber)
{
    std::fenv_t held;
    std::feholdexcept(&held);
    const long double value = std::strtold(cNumber.c_str(), nullptr);
    const bool infinite = value > 1e4932L || value < -1e4932L;
    std::fesetenv(&held);
    Extended bits;
    std::memcpy(static_cast<void*>(&bits), &value, 10);
    return {!infinite, bits};
}

void Check(const std::string& text, const std::string& separator, const Expected& expected)
{
    try {
        const Extended got = StrToExtended(text, separator);
        EXPECT_TRUE(expected.accepted) << "accepted '" << text.substr(0, 80) << "'";
        if (expected.accepted) {
            EXPECT_TRUE(got == expected.value) << "'" << text.substr(0, 80) << "' converted to another value";
        }
    } catch (const Exception& error) {
        EXPECT_FALSE(expected.accepted) << "refused '" << text.substr(0, 80) << "'";
        EXPECT_EQ(error.Message(), "'" + text + "' is not a valid floating point value");
    }
}

std::string Blanks(std::mt19937_64& random, int most)
{
    std::string blanks;
    for (int n = static_cast<int>(random() % (most + 1)); n > 0; --n)
        blanks += static_cast<char>(random() % 33);   // every code up to the space, NUL included
    return blanks;
}

std::string Digits(std::mt19937_64& random, std::size_t count)
{
    std::string digits;
    for (std::size_t i = 0; i < count; ++i)
        digits += static_cast<char>('0' + random() % 10);
    return digits;
}

TEST(NumberTextFuzz, StructuredNumbersConvertAsTheCLibraryConvertsThem)
{
    std::mt19937_64 random(Seed);
    const std::string separators[] = {".", ",", "\xD9\xAB"};   // the last: U+066B, two bytes
    const char* exponents[] = {"4932", "4933", "-4951", "-4952", "-4966", "99999999999999999999", "0", "-0", "+17"};
    for (int i = 0; i < 20'000; ++i) {
        const std::string& separator = separators[random() % 3];
        const std::size_t length = random() % 8 == 0 ? 1 + random() % 5'000 : random() % 25;
        std::string whole = Digits(random, length);
        const std::string fraction = random() % 2 ? Digits(random, random() % 30) : std::string();
        const bool withSeparator = random() % 2;
        if (whole.empty() && (fraction.empty() || !withSeparator))
            whole = "0";   // at least one digit
        const char* const signs[] = {"", "+", "-"};
        const std::string sign = signs[random() % 3];
        std::string exponent;
        if (random() % 2)
            exponent = std::string(1, "eE"[random() % 2]) + (random() % 3 ? exponents[random() % 9] : std::to_string(random() % 100));
        const std::string number = sign + whole + (withSeparator ? separator + fraction : std::string()) + exponent;
        const std::string cNumber = sign + whole + (withSeparator ? "." + fraction : std::string())
            + (exponent.empty() ? std::string() : "e" + exponent.substr(1));
        const std::string text = Blanks(random, 3) + number + Blanks(random, 3);
        Check(text, separator, Oracle(cNumber));
    }
}

TEST(NumberTextFuzz, BrokenNumbersAreRefusedWithTheTextAsGiven)
{
    std::mt19937_64 random(Seed + 1);
    const std::string broken[] = {"1.2.3", "1e", "1e+", "--1", "+-1", "1e1.5", ".", "e5", "1 2", "0x10", "inf", "nan",
        "1\xFF", "\xC3\x28", "1\xE2\x80\xAF" "0", "1e5x", "١", "1,5"};
    for (int i = 0; i < 2'000; ++i) {
        const std::string core = broken[random() % std::size(broken)];
        const std::string text = Blanks(random, 2) + core + Blanks(random, 2);
        Check(text, ".", {false, {}});
    }
}

TEST(NumberTextFuzz, ShortRandomTextsAreAcceptedExactlyWhenTheGrammarSaysSo)
{
    // The grammar with "." as the separator; blanks are the codes 0 to 32.
    const std::regex grammar(R"(^[\x00-\x20]*([+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?)[\x00-\x20]*$)");
    const std::string alphabet = "0123456789.,eE+- \t\n\x01x\xFF\xC3";
    std::mt19937_64 random(Seed + 2);
    for (int i = 0; i < 50'000; ++i) {
        std::string text;
        for (int n = static_cast<int>(random() % 10); n > 0; --n)
            text += alphabet[random() % alphabet.size()];
        std::smatch match;
        Check(text, ".", std::regex_match(text, match, grammar) ? Oracle(match[1].str()) : Expected{false, {}});
    }
}

} // namespace
