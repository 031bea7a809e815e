/*
 * Turns the text of a vector file into a list of cases. LineReader cuts the blocks that InputFile
 * delivers into lines, and ReadVectorFile splits each line into words, checks them and only then
 * converts them. The first line that is not blank fixes the type unless the caller gave one, and
 * later lines are held to it. A bad line ends the reading with an Exception that begins with the
 * file's name and the line number, so no partial list is returned.
 */
#include "validation/VectorFiles.h"

#include <charconv>
#include <sstream>

#include "fpcontrol/Exception.h"
#include "validation/InputFile.h"

namespace trunc32 {

namespace {

bool IsHex(const std::string& word)
{
    return !word.empty() && word.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
}

// The error code of from_chars is not looked at, so the text must have passed IsHex and hold at
// most 16 digits. The callers keep to that: results have 8 digits, flags at most 8, and a 20-digit
// input is converted in two parts.
std::uint64_t HexValue(const std::string& word)
{
    std::uint64_t value = 0;
    std::from_chars(word.data(), word.data() + word.size(), value, 16);
    return value;
}

// The flags are a byte; a few leading zeros are allowed, a field that long is not.
constexpr std::size_t MostFlagDigits = 8;

// Splits what the file gives into lines, the last one without its line feed too.
class LineReader {
public:
    explicit LineReader(InputFile& file) : file_(file) {}

    // Gives the next line without its line feed, or false at the end; number serves only the error
    // message. A blank line inside the file answers true with an empty text, so it does not end
    // the caller's loop.
    bool Next(std::string& line, std::uint64_t number)
    {
        line.clear();
        for (;;) {
            const std::size_t feed = pending_.find('\n', start_);
            // Measures a finished line or the unfinished rest alike, so input without line feeds
            // is refused instead of piling up in pending_. Exactly 4096 bytes still pass.
            if ((feed == std::string::npos ? pending_.size() : feed) - start_ > LongestVectorLine)
                throw Exception(file_.Name() + ":" + std::to_string(number) + ": a line longer than "
                    + std::to_string(LongestVectorLine) + " bytes");
            if (feed != std::string::npos) {
                line.assign(pending_, start_, feed - start_);
                start_ = feed + 1;
                return true;
            }
            // Drops the lines already handed out before more is appended; start_ must return to 0
            // with it, since it is an offset into pending_.
            pending_.erase(0, start_);
            start_ = 0;
            char block[65536];
            const std::size_t got = file_.Read(block, sizeof block);
            if (got == 0) {
                line.swap(pending_);
                pending_.clear();
                return !line.empty();
            }
            pending_.append(block, got);
        }
    }

private:
    InputFile& file_;
    std::string pending_;
    std::size_t start_ = 0;
};

} // namespace

std::optional<InputType> TypeOfInputWidth(std::size_t digits)
{
    switch (digits) {
    case 8: return InputType::Single;
    case 16: return InputType::Double;
    case 20: return InputType::Extended;
    default: return std::nullopt;
    }
}

std::vector<VectorCase> ReadVectorFile(const std::string& fileName, std::optional<InputType> type, std::function<void()> waiting)
{
    InputFile file(fileName, std::move(waiting));
    LineReader lines(file);
    std::vector<VectorCase> cases;
    std::string text;
    for (std::uint64_t line = 1; lines.Next(text, line); ++line) {
        std::istringstream words(text);
        std::string input, result, flags, extra;
        if (!(words >> input))
            continue;   // a blank line
        const auto bad = [&](const std::string& why) {
            return Exception(fileName + ":" + std::to_string(line) + ": " + why);
        };
        // A fourth word makes the line bad. A carriage return before the line feed does no harm,
        // as the stream skips it as white space.
        if (!(words >> result >> flags) || (words >> extra) || !IsHex(input) || !IsHex(result) || !IsHex(flags)
            || result.size() != 8)
            throw bad("expected the input, the 32-bit result and the flags in hex");
        if (flags.size() > MostFlagDigits)
            throw bad("a flags field of " + std::to_string(flags.size()) + " hex digits; the flags are at most "
                + std::to_string(MostFlagDigits));
        const std::optional<InputType> width = TypeOfInputWidth(input.size());
        if (!width)
            throw bad("an input of " + std::to_string(input.size()) + " hex digits is none of 8, 16 or 20");
        if (!type)
            type = width;
        if (*width != *type)
            throw bad("the input is not of the file's type " + std::string(WordOf(*type)));
        // Only bit 0x10 of the flags is kept: 30 gives invalid, 21 does not.
        VectorCase c{line, *type, 0, 0, static_cast<std::uint32_t>(HexValue(result)), (HexValue(flags) & 0x10) != 0};
        if (*type == InputType::Extended) {
            // The first 4 digits are sign and exponent, the other 16 the significand:
            // 4000C000000000000000 gives high 0x4000 and low 0xC000000000000000, which is 3.0.
            c.high = static_cast<std::uint16_t>(HexValue(input.substr(0, 4)));
            c.low = HexValue(input.substr(4));
        } else {
            c.low = HexValue(input);
        }
        cases.push_back(c);
    }
    return cases;
}

} // namespace trunc32
