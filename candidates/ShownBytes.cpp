#include "candidates/ShownBytes.h"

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
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

std::string ShownBytes(std::string_view bytes)
{
    std::string shown;
    for (std::size_t i = 0; i < bytes.size();) {
        if (const std::size_t length = ValidSequenceLength(bytes, i)) {
            shown.append(bytes.substr(i, length));
            i += length;
        } else {
            AppendEscapedByte(shown, static_cast<unsigned char>(bytes[i++]));
        }
    }
    return shown;
}

} // namespace trunc32
