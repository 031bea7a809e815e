/*
 * Judges one input given on the command line and prints the result. JoinProbeValue first packs
 * type and value into one string, so an option parser sees a single value. ProbeValueError and
 * RunProbe both read that string through ParseProbe, so what the check accepts is exactly what the
 * run can use. The parsed value is a variant whose held type selects the routine, the reference
 * name and the text forms.
 */
#include "batch/ProbeCommand.h"

#include <QString>

#include <bit>
#include <charconv>
#include <variant>

#include "candidates/CandidateRegistry.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Exception.h"
#include "report/LocaleNumbers.h"
#include "report/SettingNames.h"
#include "session/Judging.h"
#include "validation/Diagnosis.h"
#include "validation/JudgedInput.h"
#include "validation/InputClasses.h"

namespace trunc32 {

namespace {

using ProbeValue = std::variant<Extended, double, float>;

// Exactly digits hex digits after "0x", as one number of up to 80 bits.
std::optional<unsigned __int128> HexBits(const std::string& text, std::size_t digits)
{
    // The length must match exactly, 10 characters for a single's 8 digits, so a short or long
    // pattern is refused, not padded or cut.
    if (text.size() != digits + 2 || (text.compare(0, 2, "0x") != 0 && text.compare(0, 2, "0X") != 0))
        return std::nullopt;
    unsigned __int128 bits = 0;
    for (std::size_t i = 2; i < text.size(); ++i) {
        int digit = 0;
        // One character at a time keeps the conversion within an int while the total grows to 80
        // bits, and refuses a sign or any other character that is no hex digit.
        const auto [end, error] = std::from_chars(&text[i], &text[i] + 1, digit, 16);
        if (error != std::errc() || end != &text[i] + 1)
            return std::nullopt;
        bits = bits << 4 | static_cast<unsigned>(digit);
    }
    return bits;
}

// from_chars ignores the locale and takes no leading space or plus sign. Text left over, as in
// "1.5x", or a value out of range, as 1e400 for a double, gives none.
template <class T> std::optional<T> Decimal(const std::string& text)
{
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A single's or a double's bits, or its decimal.
template <class T, class Bits> std::optional<ProbeValue> BitsOrDecimal(const std::string& text)
{
    // Bits are tried first. Hex of the wrong length, such as "0x3f8", fails here and then as a
    // decimal too, because from_chars reads the "0" and stops at the "x".
    if (const auto bits = HexBits(text, 2 * sizeof(Bits)))
        return std::bit_cast<T>(static_cast<Bits>(*bits));
    if (const auto value = Decimal<T>(text))
        return *value;
    return std::nullopt;
}

std::optional<ProbeValue> ValueOf(InputType type, const std::string& text)
{
    switch (type) {
    case InputType::Single: return BitsOrDecimal<float, std::uint32_t>(text);
    case InputType::Double: return BitsOrDecimal<double, std::uint64_t>(text);
    case InputType::Extended: break;
    }
    // The top 16 of the 80 bits are sign and exponent, the low 64 the significand:
    // 0x3fff8000000000000000 splits into 0x3fff and 0x8000000000000000, which is 1.0.
    if (const auto bits = HexBits(text, 20))
        return MakeExtended(static_cast<std::uint16_t>(*bits >> 64), static_cast<std::uint64_t>(*bits));
    // Malformed hex ends here, so the decimal conversion below never receives it.
    if (text.starts_with("0x") || text.starts_with("0X"))
        return std::nullopt;
    try {
        return TextToExtended(QString::fromStdString(text));   // the --develop conversion, exact to 64 bits
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// The input as the probe names it: a special value by its class, any other by its decimal.
template <class T> std::string InputText(const T& x)
{
    // Comparing the bits' text instead of using == tells -0 from +0 and lets a NaN match its own
    // entry.
    for (const SpecialValue<T>& special : SpecialValues<T>())
        if (BitsText(special.value) == BitsText(x))
            return std::string(special.name);
    return DecimalText(x);
}

struct ProbeRequest {
    InputType type;
    ProbeValue value;
};

std::optional<ProbeRequest> ParseProbe(const std::string& value)
{
    // With no space, substr takes the whole text as the type. The test for npos must come before
    // space + 1 is used, since that sum would wrap to 0.
    const auto space = value.find(' ');
    const std::optional<InputType> type = InputTypeNamed(value.substr(0, space));
    if (space == std::string::npos || !type)
        return std::nullopt;
    const std::optional<ProbeValue> x = ValueOf(*type, value.substr(space + 1));
    if (!x)
        return std::nullopt;
    return ProbeRequest{*type, *x};
}

} // namespace

std::vector<std::string> JoinProbeValue(const std::vector<std::string>& words)
{
    std::vector<std::string> joined;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Both words must be there; otherwise they stay as they are for the parser. "--probe
        // single -1.5" becomes "--probe" and "single -1.5", so the minus cannot be taken for an
        // option.
        if ((words[i] == "--probe" || words[i] == "-probe") && i + 2 < words.size()) {
            joined.push_back(words[i]);
            joined.push_back(words[i + 1] + ' ' + words[i + 2]);
            i += 2;
        } else {
            joined.push_back(words[i]);
        }
    }
    return joined;
}

std::optional<std::string> ProbeValueError(const std::string& value)
{
    if (ParseProbe(value))
        return std::nullopt;
    return "bad value '" + value + "' for --probe; accepted: a type (extended, double or single) and a decimal, or the "
           "input's bits as 0x and 20, 16 or 8 hex digits";
}

// The value must already have passed ProbeValueError: the parse result is dereferenced without a
// test.
ProbeRecord RunProbe(const RoutineCells& cells, const Setting& selection, const std::string& value, int round, std::ostream& out)
{
    const ProbeRequest request = *ParseProbe(value);
    ProbeRecord probe;
    probe.round = round;
    probe.type = request.type;
    // The record names the setting in force, while the selection is only passed on to JudgeInCell.
    probe.setting = SettingInForce();
    // The lambda is instantiated for each type of the variant, and T picks the matching cell.
    std::visit([&]<class T>(const T& x) {
        const RoutineOf<T> routine = *cells.Of<T>();
        const Candidate* registered = RegisteredCandidate(routine);
        // A routine that is not in the registry has no contract of its own, so it is judged by
        // RaiseContract and named after its input type.
        const Contract contract = registered ? registered->contract : RaiseContract();
        probe.candidate = registered ? registered->name : "the active " + std::string(InputTypeRow<T>::Word) + " candidate";
        probe.contract = contract.name;
        probe.inputBits = BitsText(x);
        probe.input = InputText(x);
        const JudgedInput judged = JudgeInCell<T>(cells, selection, x, contract);
        probe.expected = ExpectedText(judged.expected);
        probe.got = judged.got;
        // Without flags the field stays empty, and the printout says "(it raised)" in their place.
        if (judged.flags)
            probe.flags = FlagsText(*judged.flags);
        probe.verdict = VerdictText(judged.verdict);
        probe.disagrees = judged.verdict == Verdict::Disagrees;
        out << "Probe of " << probe.candidate << " (contract " << probe.contract << ") under " << probe.setting.precision.toStdString()
            << '/' << probe.setting.rounding.toStdString() << ": input " << probe.input << " (" << probe.inputBits << ")\n"
            << "  " << InputTypeRow<T>::ReferenceName << " and the contract: " << probe.expected << '\n'
            << "  " << probe.candidate << ": " << probe.got << "; flags raised: " << probe.flags.value_or("(it raised)") << '\n'
            << "  verdict: " << probe.verdict << '\n';
    }, request.value);
    return probe;
}

} // namespace trunc32
