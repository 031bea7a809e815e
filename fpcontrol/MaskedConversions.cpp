#include "MaskedConversions.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "Exception.h"

extern "C" {
std::uint16_t X87EnterMasked();
void X87LeaveMasked(std::uint16_t word);
}

namespace {

// Every exception masked, extended precision, round to nearest, for the length of one conversion.
class MaskedX87Scope {
public:
    MaskedX87Scope() : saved_(X87EnterMasked()) {}
    ~MaskedX87Scope() { X87LeaveMasked(saved_); }
    MaskedX87Scope(const MaskedX87Scope&) = delete;
    MaskedX87Scope& operator=(const MaskedX87Scope&) = delete;

private:
    std::uint16_t saved_;
};

long double AsLongDouble(const Extended& x)
{
    long double value;
    std::memcpy(&value, &x, 10);
    return value;
}

Extended AsExtended(long double value)
{
    Extended x;
    std::memcpy(static_cast<void*>(&x), &value, 10);
    return x;
}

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
    if (i != number.size())
        return std::nullopt;
    return normalised;
}

locale_t ClassicLocale()
{
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
    return classic;
}

// The message of a text that does not convert.
std::string InvalidFloatMessage(std::string_view text)
{
    std::string message = "'";
    message.append(text).append("' is not a valid floating point value");
    return message;
}

} // namespace

Extended StrToExtended(std::string_view text, std::string_view decimalSeparator)
{
    const auto normalised = NormalisedNumber(text, decimalSeparator);
    if (!normalised)
        throw Exception(InvalidFloatMessage(text));
    Extended result;
    bool overflow;
    {
        MaskedX87Scope masked;
        const long double value = strtold_l(normalised->c_str(), nullptr, ClassicLocale());
        overflow = std::isinf(value);
        result = AsExtended(value);
    }
    if (overflow)
        throw Exception(InvalidFloatMessage(text));
    return result;
}

double ExtendedToDouble(const Extended& x)
{
    MaskedX87Scope masked;
    return static_cast<double>(AsLongDouble(x));
}

std::string FormatGeneral15(const Extended& x, std::string_view decimalSeparator)
{
    constexpr int precision = 15;
    char buffer[64];
    std::to_chars_result converted;
    bool finite;
    {
        MaskedX87Scope masked;
        const long double value = AsLongDouble(x);
        finite = std::isfinite(value);
        converted = finite ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision - 1)
                           : std::to_chars(buffer, buffer + sizeof buffer, value);
    }
    const std::string scientific(buffer, converted.ptr);
    if (!finite) {
        if (scientific.find("nan") != std::string::npos)
            return "NAN";
        return scientific[0] == '-' ? "-INF" : "INF";
    }

    // scientific is [-]d.dddddddddddddde[+-]xx
    const bool negative = scientific[0] == '-';
    const std::size_t ePos = scientific.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (IsDigit(scientific[i]))
            digits += scientific[i];
    const int decimalExponent = std::atoi(scientific.c_str() + ePos + 1) + 1;   // value = 0.digits * 10^decimalExponent
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    if (digits.empty())
        return "0";

    std::string text = negative ? "-" : "";
    if (decimalExponent > precision || decimalExponent < -3) {
        text += digits[0];
        if (digits.size() > 1) {
            text += decimalSeparator;
            text += digits.substr(1);
        }
        text += 'E';
        text += std::to_string(decimalExponent - 1);
    } else if (decimalExponent <= 0) {
        text += '0';
        text += decimalSeparator;
        text += std::string(static_cast<std::size_t>(-decimalExponent), '0');
        text += digits;
    } else {
        const auto integerDigits = static_cast<std::size_t>(decimalExponent);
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
