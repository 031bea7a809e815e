/*
 * Converts between text and Extended using only character and bit work, leaving the numeric
 * conversion to the masked functions. Parsing first rewrites the text with a '.' separator and a
 * lower-case 'e', so text outside the grammar is refused before MaskedStrtold sees it. Formatting
 * goes the other way: it takes the digits and exponent out of MaskedScientific's output and lays
 * them out again in fixed or exponent form.
 */
#include "fpcontrol/NumberText.h"

#include <cstdlib>
#include <optional>

#include "fpcontrol/Exception.h"
#include "fpcontrol/MaskedConversions.h"

namespace trunc32 {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Blanks are the control characters and the space; bytes of multi-byte characters are not.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The text in the C library's own syntax, or nothing when it breaks the accepted grammar.
std::optional<std::string> NormalisedNumber(std::string_view text, std::string_view decimalSeparator)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    const std::string_view number = text.substr(begin, end - begin);

    std::string normalised;
    std::size_t i = 0;
    if (i < number.size() && (number[i] == '+' || number[i] == '-'))
        normalised += number[i++];
    bool mantissaDigits = false;
    bool separatorSeen = false;
    // The separator may come before or after the digits, so ".5" and "5." both pass when it is
    // ".". An empty separator has to be excluded, because starts_with would match it anywhere and
    // insert a point.
    while (i < number.size()) {
        if (IsDigit(number[i])) {
            normalised += number[i++];
            mantissaDigits = true;
        } else if (!separatorSeen && !decimalSeparator.empty() && number.substr(i).starts_with(decimalSeparator)) {
            normalised += '.';
            separatorSeen = true;
            i += decimalSeparator.size();
        } else {
            break;
        }
    }
    // Refuses blank text, a lone sign and a lone separator.
    if (!mantissaDigits)
        return std::nullopt;
    if (i < number.size() && (number[i] == 'E' || number[i] == 'e')) {
        normalised += 'e';
        ++i;
        if (i < number.size() && (number[i] == '+' || number[i] == '-'))
            normalised += number[i++];
        bool exponentDigits = false;
        while (i < number.size() && IsDigit(number[i])) {
            normalised += number[i++];
            exponentDigits = true;
        }
        if (!exponentDigits)
            return std::nullopt;
    }
    // Whatever stopped the scan early is an error: "1.2.3" stops at its second point.
    if (i != number.size())
        return std::nullopt;
    return normalised;
}

// The message of a text that does not convert.
std::string InvalidFloatMessage(std::string_view text)
{
    std::string message = "'";
    message.append(text).append("' is not a valid floating point value");
    return message;
}

// Infinities and NaNs by their bits: the largest exponent.
bool IsFinite(const Extended& x) { return (x.signExponent & 0x7FFF) != 0x7FFF; }

} // namespace

Extended StrToExtended(std::string_view text, std::string_view decimalSeparator)
{
    const auto normalised = NormalisedNumber(text, decimalSeparator);
    if (!normalised)
        throw Exception(InvalidFloatMessage(text));
    // The grammar admits no infinity or NaN: a result that is one overflowed.
    const Extended result = MaskedStrtold(*normalised);
    if (!IsFinite(result))
        throw Exception(InvalidFloatMessage(text));
    return result;
}

std::string FormatGeneral15(const Extended& x, std::string_view decimalSeparator)
{
    constexpr int precision = 15;
    const bool negative = (x.signExponent & 0x8000) != 0;
    if (!IsFinite(x)) {
        // The shift drops the integer bit; fraction bits that remain mean a NaN.
        if ((x.significand << 1) != 0)
            return "NAN";
        return negative ? "-INF" : "INF";
    }
    // One digit stands before the point, so 14 after it make 15. Rounding happens here, and a
    // carry is already in the exponent read below.
    const std::string scientific = MaskedScientific(x, precision - 1);

    // scientific is [-]d.dddddddddddddde[+-]xx
    const std::size_t ePos = scientific.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (IsDigit(scientific[i]))
            digits += scientific[i];
    // For 1.5e-07 atoi reads -7, giving -6: 0.15 * 10^-6.
    const int decimalExponent = std::atoi(scientific.c_str() + ePos + 1) + 1;   // value = 0.digits * 10^decimalExponent
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    // Only a zero loses all its digits, and negative zero prints without its sign.
    if (digits.empty())
        return "0";

    std::string text = negative ? "-" : "";
    // Fixed notation covers exponents -3 to 15: 1e14 is written out in full, while 1e15 gives 16
    // and becomes "1E15".
    if (decimalExponent > precision || decimalExponent < -3) {
        text += digits[0];
        if (digits.size() > 1) {
            text += decimalSeparator;
            text += digits.substr(1);
        }
        text += 'E';
        text += std::to_string(decimalExponent - 1);
    } else if (decimalExponent <= 0) {
        // 0.00012 has digits "12" and exponent -3, so three zeros follow the separator.
        text += '0';
        text += decimalSeparator;
        text += std::string(static_cast<std::size_t>(-decimalExponent), '0');
        text += digits;
    } else {
        const auto integerDigits = static_cast<std::size_t>(decimalExponent);
        // 1200 has digits "12" and exponent 4, so the trimmed zeros are put back.
        if (digits.size() <= integerDigits) {
            text += digits + std::string(integerDigits - digits.size(), '0');
        } else {
            text += digits.substr(0, integerDigits);
            text += decimalSeparator;
            text += digits.substr(integerDigits);
        }
    }
    return text;
}

} // namespace trunc32
