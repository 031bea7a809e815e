/*
 * Runs the C library's number conversions under a masked x87 control word. Each conversion builds
 * a MaskedX87Scope first and finishes its long double work before the scope's destructor puts the
 * saved word back.
 */
#include "fpcontrol/MaskedConversions.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>

namespace trunc32 {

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
    // Ten bytes are the whole value: eight of significand, two of sign and exponent. The rest of
    // the sixteen is padding.
    std::memcpy(&value, &x, 10);
    return value;
}

Extended AsExtended(long double value)
{
    Extended x;
    std::memcpy(static_cast<void*>(&x), &value, 10);
    return x;
}

locale_t ClassicLocale()
{
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
    return classic;
}

} // namespace

Extended MaskedStrtold(const std::string& number)
{
    MaskedX87Scope masked;
    // The result is copied into x before masked is destroyed, so no long double is handled under
    // the caller's word.
    return AsExtended(strtold_l(number.c_str(), nullptr, ClassicLocale()));
}

double ExtendedToDouble(const Extended& x)
{
    MaskedX87Scope masked;
    return static_cast<double>(AsLongDouble(x));
}

std::string MaskedScientific(const Extended& x, int fractionDigits)
{
    char buffer[64];
    std::to_chars_result converted;
    {
        // The inner block restores the caller's word before the string is built.
        MaskedX87Scope masked;
        converted = std::to_chars(buffer, buffer + sizeof buffer, AsLongDouble(x), std::chars_format::scientific, fractionDigits);
    }
    return std::string(buffer, converted.ptr);
}

} // namespace trunc32
