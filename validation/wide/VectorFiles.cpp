#include "validation/wide/VectorFiles.h"

#include <array>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include <emmintrin.h>

#include "candidates/ShownBytes.h"
#include "fpcontrol/Exception.h"
#include "validation/wide/ContentDigest.h"
#include "validation/wide/InputFile.h"

namespace trunc32 {

namespace {

// The flags are a byte; a few leading zeros are allowed, a field that long is not.
constexpr std::size_t MostFlagDigits = 8;

// What the bytes are read in; a line that does not end within it is too long.
constexpr std::size_t ReadBlock = 65536;
static_assert(ReadBlock > LongestVectorLine + 1);

// How far past a line's end a plain line's parse may read: the buffers hold this much more.
constexpr std::size_t ReadSlack = 16;

// The C locale's white space, as a stream's word extraction skips it.
constexpr bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr std::array<std::int8_t, 256> HexDigits = [] {
    std::array<std::int8_t, 256> digits{};
    digits.fill(-1);
    for (int i = 0; i < 10; ++i)
        digits['0' + i] = static_cast<std::int8_t>(i);
    for (int i = 0; i < 6; ++i) {
        digits['A' + i] = static_cast<std::int8_t>(10 + i);
        digits['a' + i] = static_cast<std::int8_t>(10 + i);
    }
    return digits;
}();

bool IsHex(std::string_view word)
{
    if (word.empty())
        return false;
    for (const char c : word)
        if (HexDigits[static_cast<unsigned char>(c)] < 0)
            return false;
    return true;
}

// The value of at most 16 hex digits.
std::uint64_t HexValue(std::string_view word)
{
    std::uint64_t value = 0;
    for (const char c : word)
        value = (value << 4) | static_cast<std::uint64_t>(HexDigits[static_cast<unsigned char>(c)]);
    return value;
}

// The value of the hex digits at [at, at + digits), or false when one is no hex digit.
bool HexField(const char* at, std::size_t digits, std::uint64_t& value)
{
    std::uint64_t v = 0;
    int bad = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int digit = HexDigits[static_cast<unsigned char>(at[i])];
        bad |= digit;
        v = (v << 4) | static_cast<std::uint64_t>(digit & 15);
    }
    value = v;
    return bad >= 0;
}

constexpr std::uint64_t Ones = 0x0101010101010101u, Highs = Ones * 0x80;

// Whether the eight bytes of w are hex digits.
bool EightHex(std::uint64_t w)
{
    // Each byte below 0x80 first, so that the additions below carry into no other byte.
    const std::uint64_t lower = w | (Ones * 0x20);
    const std::uint64_t digit = (w + Ones * (0x80 - '0')) & ~(w + Ones * (0x80 - '9' - 1));
    const std::uint64_t letter = (lower + Ones * (0x80 - 'a')) & ~(lower + Ones * (0x80 - 'f' - 1));
    return (w & Highs) == 0 && ((digit | letter) & Highs) == Highs;
}

std::uint64_t Word(const char* at)
{
    std::uint64_t w;
    std::memcpy(&w, at, 8);
    return w;
}

// Eight hex digits at once, as bytes of a word: their value, or false when one is no hex digit.
bool EightHexDigits(const char* at, std::uint64_t& value)
{
    const std::uint64_t w = Word(at);
    // A nibble a byte (letters have bit 6 set), the first digit the highest, then pairs, fours, eights.
    std::uint64_t v = __builtin_bswap64((w & (Ones * 0x0F)) + ((w >> 6) & Ones) * 9);
    v = (v | (v >> 4)) & 0x00FF00FF00FF00FFu;
    v = (v | (v >> 8)) & 0x0000FFFF0000FFFFu;
    value = (v | (v >> 16)) & 0xFFFFFFFFu;
    return EightHex(w);
}

template <std::size_t Digits> bool HexDigitsAt(const char* at, std::uint64_t& value)
{
    if constexpr (Digits == 8) {
        return EightHexDigits(at, value);
    } else if constexpr (Digits == 16) {
        std::uint64_t high, low;
        const bool hex = EightHexDigits(at, high) & EightHexDigits(at + 8, low);
        value = (high << 32) | low;
        return hex;
    } else {
        return HexField(at, Digits, value);
    }
}

std::size_t WidthOf(InputType type) { return type == InputType::Single ? 8 : type == InputType::Double ? 16 : 20; }

// The line as the generator writes it, "<input> <result> <flags>" with single spaces and white
// space after: its case, or false for any other line (ParseLine then reads or refuses it).
bool ParseUsualLine(std::string_view text, std::uint64_t line, InputType type, VectorCase& c)
{
    const std::size_t width = WidthOf(type);
    std::size_t end = text.size();
    while (end > width + 10 && IsSpace(text[end - 1]))
        --end;
    const std::size_t flagDigits = end - (width + 10);
    if (text.size() < width + 11 || flagDigits == 0 || text[width] != ' ' || text[width + 9] != ' ' || flagDigits > MostFlagDigits)
        return false;
    std::uint64_t high = 0, low, result, flags;
    const char* at = text.data();
    const bool hex = type == InputType::Extended ? HexDigitsAt<4>(at, high) & HexDigitsAt<16>(at + 4, low)
        : type == InputType::Double                ? HexDigitsAt<16>(at, low)
                                                   : HexDigitsAt<8>(at, low);
    if (!(hex & HexDigitsAt<8>(at + width + 1, result) & HexField(at + width + 10, flagDigits, flags)))
        return false;
    c = {line, type, low, static_cast<std::uint16_t>(high), static_cast<std::uint32_t>(result), (flags & 0x10) != 0};
    return true;
}

// Whether a line has the usual layout (see ParseUsualLine), without reading its values: the
// lines are read again for their cases.
bool IsUsualLine(std::string_view text, InputType type)
{
    const std::size_t width = WidthOf(type);
    std::size_t end = text.size();
    while (end > width + 10 && IsSpace(text[end - 1]))
        --end;
    const std::size_t flagDigits = end - (width + 10);
    if (text.size() < width + 11 || flagDigits == 0 || text[width] != ' ' || text[width + 9] != ' ' || flagDigits > MostFlagDigits)
        return false;
    const char* at = text.data();
    bool hex = EightHex(Word(at + width + 1));
    if (type == InputType::Extended)
        hex &= EightHex(Word(at)) & EightHex(Word(at + 8)) & EightHex(Word(at + 12));
    else if (type == InputType::Double)
        hex &= EightHex(Word(at)) & EightHex(Word(at + 8));
    else
        hex &= EightHex(Word(at));
    std::uint64_t flags;
    return hex && HexField(at + width + 10, flagDigits, flags);
}

// Sixteen bytes at once: which are hex digits (a bit each, the first byte the lowest bit) and
// their values (a byte each).
struct HexBytes {
    unsigned digits;
    __m128i values;
};

HexBytes HexBytesAt(const char* at)
{
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // Unsigned "below" as a signed compare of the bytes moved by 0x80.
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i digit = _mm_sub_epi8(c, _mm_set1_epi8('0'));
    const __m128i isDigit = _mm_cmplt_epi8(_mm_xor_si128(digit, flip), _mm_set1_epi8(static_cast<char>(0x80 + 10)));
    const __m128i letter = _mm_sub_epi8(_mm_or_si128(c, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i isLetter = _mm_cmplt_epi8(_mm_xor_si128(letter, flip), _mm_set1_epi8(static_cast<char>(0x80 + 6)));
    const __m128i values = _mm_or_si128(_mm_and_si128(isDigit, digit), _mm_and_si128(isLetter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
    return {static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(isDigit, isLetter))), values};
}

// The first Count values as a number, the first the highest.
template <int Count> std::uint64_t LeadingValue(__m128i values)
{
    // The Count values to the top bytes, then pairs into bytes, eight bytes big-endian.
    const __m128i top = _mm_slli_si128(values, 16 - Count);
    const __m128i pairs = _mm_and_si128(_mm_or_si128(_mm_slli_epi16(top, 4), _mm_srli_epi16(top, 8)), _mm_set1_epi16(0xFF));
    return __builtin_bswap64(static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(pairs, pairs))))
        & (Count == 16 ? ~std::uint64_t{0} : (std::uint64_t{1} << (4 * Count)) - 1);
}

constexpr unsigned Low(int bits) { return (1u << bits) - 1; }

// A usual line with nothing after its flags (see ParseUsualLine), read ReadSlack bytes past its
// end at most: its case, or false. Such a line holds no line feed, so the next starts right after
// it; lines of one file tend to be of one length, so the next is tried at that length first.
// Values: false only checks the layout (c is left as it was).
template <InputType Type, bool Values> bool ParsePlainLine(const char* at, std::size_t length, std::uint64_t line, VectorCase& c)
{
    constexpr std::size_t width = Type == InputType::Single ? 8 : Type == InputType::Double ? 16 : 20;
    if (length < width + 11 || length > width + 10 + MostFlagDigits || at[width] != ' ' || at[width + 9] != ' ')
        return false;
    // The result's sixteen bytes hold the flags too, but for a field of eight digits.
    const HexBytes result = HexBytesAt(at + width + 1);
    const std::size_t flagDigits = length - (width + 10);
    const unsigned fields = flagDigits < 8 ? Low(8) | (Low(static_cast<int>(flagDigits)) << 9) : Low(8);
    std::uint64_t flags;
    if ((result.digits & fields) != fields || (flagDigits == 8 && !HexField(at + width + 10, 8, flags)))
        return false;
    std::uint64_t low = 0;
    std::uint16_t high = 0;
    if constexpr (Type == InputType::Extended) {
        const HexBytes exponent = HexBytesAt(at), significand = HexBytesAt(at + 4);
        if ((exponent.digits & Low(4)) != Low(4) || significand.digits != Low(16))
            return false;
        if constexpr (Values) {
            high = static_cast<std::uint16_t>(LeadingValue<4>(exponent.values));
            low = LeadingValue<16>(significand.values);
        }
    } else {
        const HexBytes input = HexBytesAt(at);
        constexpr unsigned all = Low(static_cast<int>(width));
        if ((input.digits & all) != all)
            return false;
        if constexpr (Values)
            low = LeadingValue<static_cast<int>(width)>(input.values);
    }
    if constexpr (Values) {
        // The invalid flag, 0x10, is the low bit of the flags' last digit but one.
        const bool invalid = flagDigits >= 2 && (HexDigits[static_cast<unsigned char>(at[length - 2])] & 1) != 0;
        c = {line, Type, low, high, static_cast<std::uint32_t>(LeadingValue<8>(result.values)), invalid};
    }
    return true;
}

template <bool Values> bool ParsePlainLine(InputType type, const char* at, std::size_t length, std::uint64_t line, VectorCase& c)
{
    switch (type) {
    case InputType::Single: return ParsePlainLine<InputType::Single, Values>(at, length, line, c);
    case InputType::Double: return ParsePlainLine<InputType::Double, Values>(at, length, line, c);
    case InputType::Extended: break;
    }
    return ParsePlainLine<InputType::Extended, Values>(at, length, line, c);
}

// Whether a line is a plain usual one, without reading its values: the lines are read again for their cases.
bool IsPlainLine(InputType type, const char* at, std::size_t length)
{
    VectorCase unused;
    return ParsePlainLine<false>(type, at, length, 0, unused);
}

Exception BadLine(const std::string& name, std::uint64_t line, const std::string& why)
{
    return Exception(ShownName(name) + ":" + std::to_string(line) + ": " + why);
}

// The case on a line (without its feed): false for a blank line or a comment (from a '#'). The type is set by the first
// case when it is not given. Raises on a bad line.
bool ParseLine(std::string_view text, std::uint64_t line, std::optional<InputType>& type, const std::string& name, VectorCase& c)
{
    if (type && ParseUsualLine(text, line, *type, c))
        return true;
    std::string_view words[4];
    std::size_t found = 0;
    for (std::size_t at = 0; found < 4;) {
        while (at < text.size() && IsSpace(text[at]))
            ++at;
        if (at == text.size())
            break;
        const std::size_t start = at;
        while (at < text.size() && !IsSpace(text[at]))
            ++at;
        words[found++] = text.substr(start, at - start);
    }
    if (found == 0 || words[0].front() == '#')
        return false;
    const std::string_view input = words[0], result = words[1], flags = words[2];
    if (found != 3 || !IsHex(input) || !IsHex(result) || !IsHex(flags) || result.size() != 8)
        throw BadLine(name, line, "expected the input, the 32-bit result and the flags in hex");
    if (flags.size() > MostFlagDigits)
        throw BadLine(name, line, "a flags field of " + std::to_string(flags.size()) + " hex digits; the flags are at most "
            + std::to_string(MostFlagDigits));
    const std::optional<InputType> width = TypeOfInputWidth(input.size());
    if (!width)
        throw BadLine(name, line, "an input of " + std::to_string(input.size()) + " hex digits is none of 8, 16 or 20");
    if (!type)
        type = width;
    if (*width != *type)
        throw BadLine(name, line, "the input is not of the file's type " + std::string(WordOf(*type)));
    c = {line, *type, 0, 0, static_cast<std::uint32_t>(HexValue(result)), (HexValue(flags) & 0x10) != 0};
    if (*type == InputType::Extended) {
        c.high = static_cast<std::uint16_t>(HexValue(input.substr(0, 4)));
        c.low = HexValue(input.substr(4));
    } else {
        c.low = HexValue(input);
    }
    return true;
}

Exception Changed(const std::string& name)
{
    return Exception(ShownName(name) + ": the file changed while it was read");
}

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

VectorFile::VectorFile(const std::string& fileName, std::optional<InputType> type, std::function<void()> waiting) : name_(fileName)
{
    InputFile file(fileName, std::move(waiting));
    if (file.IsRegular())
        reopened_ = fileName == "-" ? std::string("/dev/stdin") : fileName;
    held_ = !file.IsRegular();
    std::vector<char> buffer(ReadBlock + ReadSlack);
    std::size_t have = 0;             // bytes in the buffer, from the file's offset base on
    std::uint64_t base = 0;
    std::uint64_t line = 1;
    VectorCase c{};
    const auto count = [&](std::size_t start) {
        // The first chunk holds the lines before its first case too: a pass reads from the start.
        if (count_ % VectorChunkCases == 0)
            chunks_.push_back(count_ == 0 ? ChunkStart{0, 1} : ChunkStart{base + start, line});
        ++count_;
    };
    const auto take = [&](std::size_t start, std::size_t length) {
        const std::string_view text(buffer.data() + start, length);
        if ((type && IsUsualLine(text, *type)) || ParseLine(text, line, type, name_, c))
            count(start);
    };
    const auto tooLong = [&] {
        return BadLine(name_, line, "a line longer than " + std::to_string(LongestVectorLine) + " bytes");
    };
    std::size_t plain = 0;   // the length of the last line when it was a plain usual one
    ContentDigest digest;
    for (;;) {
        const std::size_t got = file.Read(buffer.data() + have, ReadBlock - have);
        digest.Add(buffer.data() + have, got);
        if (held_)
            text_.append(buffer.data() + have, got);
        have += got;
        std::size_t start = 0;
        for (;;) {
            if (plain != 0 && have - start > plain && buffer[start + plain] == '\n'
                && IsPlainLine(*type, buffer.data() + start, plain)) {
                count(start);
                start += plain + 1;
                ++line;
                continue;
            }
            const void* feed = std::memchr(buffer.data() + start, '\n', have - start);
            if (feed == nullptr)
                break;
            const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(feed) - (buffer.data() + start));
            if (length > LongestVectorLine)
                throw tooLong();
            take(start, length);
            plain = type && IsPlainLine(*type, buffer.data() + start, length) ? length : 0;
            start += length + 1;
            ++line;
        }
        if (have - start > LongestVectorLine)
            throw tooLong();
        if (got == 0) {
            if (have > start)
                take(start, have - start);
            bytes_ = base + have;
            if (held_)
                text_.append(ReadSlack, '\0');   // for the plain lines' parse, past the last
            break;
        }
        std::memmove(buffer.data(), buffer.data() + start, have - start);
        base += start;
        have -= start;
    }
    if (type)
        type_ = *type;
    digest_ = digest.Hex();
}

struct VectorFile::Pass::State {
    std::mutex mutex;
    std::unique_ptr<InputFile> input;
    std::uint64_t nextRead = 0;                     // the chunk whose bytes come next
    std::map<std::uint64_t, std::string> pending;   // chunks read for a thread that has not come for them yet
};

VectorFile::Pass::Pass(const VectorFile& file, std::uint64_t firstChunk) : file_(file), state_(std::make_unique<State>()), firstChunk_(firstChunk) {}

VectorFile::Pass::~Pass() = default;

VectorFile::ChunkCases VectorFile::Pass::Cases(std::uint64_t k)
{
    const auto& chunks = file_.chunks_;
    const auto begin = [&](std::uint64_t chunk) { return chunk < chunks.size() ? chunks[chunk].offset : file_.bytes_; };
    std::string read;
    std::string_view text;
    if (file_.held_) {
        text = std::string_view(file_.text_).substr(begin(k), begin(k + 1) - begin(k));
    } else {
        // Read in order: chunks taken by threads that come later wait in pending.
        const std::lock_guard lock(state_->mutex);
        State& state = *state_;
        if (!state.input) {
            state.input = std::make_unique<InputFile>(file_.reopened_);
            if (!state.input->IsRegular())
                throw Changed(file_.name_);   // a stream in its place would be waited for without end
            // The bytes before the pass's first chunk, read past.
            std::string skipped(std::size_t{1} << 16, '\0');
            for (std::uint64_t left = firstChunk_ == 0 ? 0 : begin(firstChunk_); left > 0;) {
                const std::size_t got = state.input->Read(skipped.data(), std::min<std::uint64_t>(left, skipped.size()));
                if (got == 0)
                    throw Changed(file_.name_);
                left -= got;
            }
            state.nextRead = firstChunk_;
        }
        for (; state.nextRead <= k; ++state.nextRead) {
            const std::size_t size = begin(state.nextRead + 1) - begin(state.nextRead);
            std::string bytes(size + ReadSlack, '\0');
            for (std::size_t have = 0; have < size;) {
                const std::size_t got = state.input->Read(bytes.data() + have, size - have);
                if (got == 0)
                    throw Changed(file_.name_);
                have += got;
            }
            char more;
            if (state.nextRead + 1 == chunks.size() && state.input->Read(&more, 1) != 0)
                throw Changed(file_.name_);
            state.pending.emplace(state.nextRead, std::move(bytes));
        }
        const auto found = state.pending.find(k);
        if (found == state.pending.end())
            throw Exception(ShownName(file_.name_) + ": chunk " + std::to_string(k) + " taken twice");
        read = std::move(found->second);
        state.pending.erase(found);
        text = std::string_view(read).substr(0, read.size() - ReadSlack);
    }
    ChunkCases cases;
    cases.owned_ = std::move(read);
    cases.held_ = file_.held_ ? text : std::string_view();
    cases.size_ = text.size();
    cases.line_ = chunks[k].line;
    cases.expected_ = std::min(VectorChunkCases, file_.count_ - k * VectorChunkCases);
    cases.type_ = file_.type_;
    cases.name_ = &file_.name_;
    return cases;
}
std::size_t VectorFile::ChunkCases::Take(VectorCase* out, std::size_t most)
{
    const std::string_view text = owned_.empty() ? held_ : std::string_view(owned_.data(), size_);
    std::optional<InputType> type = type_;
    std::size_t taken = 0;
    while (taken < most && start_ < text.size()) {
        VectorCase& c = out[taken];
        if (plain_ != 0 && text.size() - start_ > plain_ && text[start_ + plain_] == '\n'
            && ParsePlainLine<true>(*type, text.data() + start_, plain_, line_, c)) {
            if (count_ == expected_)
                throw Changed(*name_);
            ++count_;
            ++taken;
            start_ += plain_ + 1;
            ++line_;
            continue;
        }
        std::size_t feed = text.find('\n', start_);
        if (feed == std::string_view::npos)
            feed = text.size();
        const std::string_view lineText = text.substr(start_, feed - start_);
        if (ParseLine(lineText, line_, type, *name_, c)) {
            if (count_ == expected_)
                throw Changed(*name_);
            ++count_;
            ++taken;
        }
        plain_ = IsPlainLine(*type, lineText.data(), lineText.size()) ? lineText.size() : 0;
        start_ = feed + 1;
        ++line_;
    }
    if (start_ >= text.size() && count_ != expected_)
        throw Changed(*name_);
    return taken;
}

void VectorFile::ChunkCases::End()
{
    VectorCase more;
    if (count_ != expected_ || Take(&more, 1) != 0)
        throw Changed(*name_);
}

std::vector<VectorCase> VectorFile::Pass::Chunk(std::uint64_t k)
{
    ChunkCases chunk = Cases(k);
    std::vector<VectorCase> cases(chunk.Expected());
    cases.resize(chunk.Take(cases.data(), cases.size()));
    chunk.End();
    return cases;
}

std::vector<VectorCase> ReadVectorFile(const std::string& fileName, std::optional<InputType> type, std::function<void()> waiting)
{
    const VectorFile file(fileName, type, std::move(waiting));
    VectorFile::Pass pass(file);
    std::vector<VectorCase> cases;
    cases.reserve(file.Count());
    for (std::uint64_t k = 0; k * VectorChunkCases < file.Count(); ++k) {
        const std::vector<VectorCase> chunk = pass.Chunk(k);
        cases.insert(cases.end(), chunk.begin(), chunk.end());
    }
    return cases;
}

std::optional<std::string> VectorLineOf(const Diagnosis& d)
{
    const std::string_view bits = std::string_view(d.inputBits).substr(d.inputBits.starts_with("0x") ? 2 : 0);
    if (!TypeOfInputWidth(bits.size()) || !IsHex(bits))
        return std::nullopt;
    // ExpectedText gives a bare integer exactly where the input truncates to one in range.
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(d.expected.data(), d.expected.data() + d.expected.size(), value);
    const bool inRange = error == std::errc() && end == d.expected.data() + d.expected.size() && value >= INT32_MIN && value <= INT32_MAX;
    char fields[32];
    std::snprintf(fields, sizeof fields, " %08X %s", inRange ? static_cast<std::uint32_t>(value) : 0x80000000u, inRange ? "00" : "10");
    return std::string(bits) + fields;
}

} // namespace trunc32
