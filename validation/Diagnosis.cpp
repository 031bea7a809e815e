/*
 * Turns values, diagnoses and exceptions into the text that reports show. Singles and doubles are
 * widened to Extended first, so one function writes the decimals of all three types, while the
 * bits are printed from the value as given.
 */
#include "validation/Diagnosis.h"

#include <bit>
#include <cstdio>

#include "fpcontrol/Exception.h"
#include "fpcontrol/MaskedConversions.h"
#include "fpcontrol/StackDepth.h"

namespace trunc32 {

namespace {

// The decimal of a finite value with this many significant digits; NaNs and infinities by name.
std::string Decimal(const Extended& x, int digits)
{
    const bool negative = (x.signExponent & 0x8000) != 0;
    if ((x.signExponent & 0x7FFF) == 0x7FFF) {
        // The shift drops the explicit integer bit, so only an infinity leaves 0 and any other
        // significand is a NaN.
        if ((x.significand << 1) == 0)
            return negative ? "-Inf" : "+Inf";
        return "NaN";
    }
    // Told apart before the conversion below, which would have to load the value.
    if ((x.signExponent & 0x7FFF) != 0 && (x.significand >> 63) == 0)
        return "unnormal";   // an encoding the x87 refuses to load
    // One digit stands before the point, so 9 digits ask for 8 decimals, as in 1.23456775e+03.
    return MaskedScientific(x, digits - 1);
}

std::string Hex(const char* format, unsigned long long a, unsigned long long b = 0)
{
    char text[40];
    // A format with one conversion leaves b unused, which printf allows.
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

} // namespace

std::string BitsText(float x) { return Hex("0x%08llX", std::bit_cast<std::uint32_t>(x)); }
std::string BitsText(double x) { return Hex("0x%016llX", std::bit_cast<std::uint64_t>(x)); }
std::string BitsText(const Extended& x) { return Hex("0x%04llX%016llX", x.signExponent, x.significand); }
// 9, 17 and 21 significant digits are enough to tell neighbouring values of each type apart.
std::string DecimalText(float x) { return Decimal(ExtendedFromSingle(x), 9); }
std::string DecimalText(double x) { return Decimal(ExtendedFromDouble(x), 17); }
std::string DecimalText(const Extended& x) { return Decimal(x, 21); }

std::string DiagnosisText(const Diagnosis& d)
{
    // A routine that failed with no call under way (its constructors, say) has no input to name.
    std::string text = d.check + " under " + SettingName(d.setting) + ": "
        + (d.inputBits.empty() ? std::string() : "input " + d.input + " (" + d.inputBits + "), ") + "expected " + d.expected + ", got "
        + d.got;
    if (d.passedBefore)
        text += "; " + std::to_string(*d.passedBefore) + " values passed before it";
    if (d.byDesign)
        text += "\n" + *d.byDesign;
    return text;
}

std::string ErrorText(const std::exception_ptr& error)
{
    try {
        // The pointer must not be null; rethrowing is the way to get at the exception's type.
        std::rethrow_exception(error);
    } catch (const EProcessorFault& fault) {
        return fault.Message() + "; x87 stack depth " + std::to_string(X87StackDepth()) + " after the recovery";
    } catch (const Exception& raised) {
        return raised.Message();
    } catch (const std::exception& raised) {
        return raised.what();
    } catch (...) {
        return "an error of no known kind";
    }
}

std::string ControlWordChange(std::uint16_t before, std::uint16_t after)
{
    char text[64];
    std::snprintf(text, sizeof text, "control word changed from 0x%04X to 0x%04X", before, after);
    return text;
}

} // namespace trunc32
