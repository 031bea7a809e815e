#include "Diagnosis.h"

#include <bit>
#include <charconv>
#include <cstdio>

#include "Exception.h"
#include "MaskedConversions.h"
#include "StackDepth.h"
#include "ValidationKinds.h"

namespace {

template <class Float> std::string Scientific(Float x, int fractionDigits)
{
    char buffer[64];
    const auto converted = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, fractionDigits);
    return std::string(buffer, converted.ptr);
}

} // namespace

std::string BitsText(const Extended& x)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%04X%016llX", x.signExponent, static_cast<unsigned long long>(x.significand));
    return text;
}

std::string BitsText(double x)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(x)));
    return text;
}

std::string BitsText(float x)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", std::bit_cast<std::uint32_t>(x));
    return text;
}

// The x87's own conversion for the 80-bit value; the library's SSE-only ones for the others.
std::string ExactDecimal(const Extended& x)
{
    if ((x.signExponent & 0x7FFF) == 0x7FFF)
        return (x.significand << 1) != 0 ? "NaN" : (x.signExponent & 0x8000) ? "-inf" : "inf";
    return MaskedScientific(x, 20);
}

std::string ExactDecimal(double x) { return Scientific(x, 16); }
std::string ExactDecimal(float x) { return Scientific(x, 8); }

std::string DiagnosisText(const Diagnosis& d)
{
    std::string text = d.check + " under " + SettingName(d.setting) + ": input " + d.input + " (" + d.inputBits + "), expected "
        + d.expected + ", got " + d.got;
    if (d.passedBefore)
        text += "; " + std::to_string(*d.passedBefore) + " values passed before it";
    if (d.byDesign)
        text += "\n" + *d.byDesign;
    return text;
}

std::string ErrorText(const std::exception_ptr& error)
{
    try {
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
