/*
 * Copies text into a message one UTF-8 sequence at a time, turning bytes that fail validation into
 * \xNN. ValidSequenceLength judges each position, and its 0 makes the loop in Shown escape a
 * single byte and try again at the next. The two public functions differ only in which valid
 * sequences they escape as well.
 */
#include "candidates/ShownBytes.h"

#include <algorithm>

namespace trunc32 {

namespace {

void AppendEscapedByte(std::string& shown, unsigned char byte)
{
    constexpr char hex[] = "0123456789abcdef";
    shown += "\\x";
    shown += hex[byte >> 4];
    shown += hex[byte & 15];
}

} // namespace

std::size_t ValidSequenceLength(std::string_view bytes, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80)
        return 1;
    // C0 and C1 could only start overlong two-byte forms, and F5 upward only codes above U+10FFFF,
    // so none of them is accepted as a lead.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, minimum = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, minimum = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, minimum = 0x10000;
    else
        return 0;
    if (i + length > bytes.size())
        return 0;
    // The mask keeps the lead's payload bits: for E2 82 AC, 0xE2 & 0x0F is 2, and the two
    // continuation bytes bring the code to 0x20AC.
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // The minimum refuses overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates are
    // refused too.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

namespace {

// The bytes with those that are not valid UTF-8, and the sequences escaped(sequence) chooses,
// written as \xNN.
template <class Escaped> std::string Shown(std::string_view bytes, Escaped escaped)
{
    std::string shown;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = ValidSequenceLength(bytes, i);
        if (length == 0 || escaped(bytes.substr(i, length))) {
            for (const char byte : bytes.substr(i, std::max<std::size_t>(length, 1)))
                AppendEscapedByte(shown, static_cast<unsigned char>(byte));
            i += std::max<std::size_t>(length, 1);
        } else {
            shown.append(bytes.substr(i, length));
            i += length;
        }
    }
    return shown;
}

bool IsControl(std::string_view sequence)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(sequence[k]); };
    if (sequence.size() == 1)
        return byte(0) < 0x20 || byte(0) == 0x7F;
    return sequence.size() == 2 && byte(0) == 0xC2 && byte(1) <= 0x9F;   // U+0080..U+009F
}

} // namespace

std::string ShownBytes(std::string_view bytes)
{
    return Shown(bytes, [](std::string_view) { return false; });
}

std::string ShownName(std::string_view bytes)
{
    return Shown(bytes, IsControl);
}

} // namespace trunc32
