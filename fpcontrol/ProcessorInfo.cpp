/*
 * Turns the kernel's text description of the processor into a ProcessorInfo. ReadProcessorInfo
 * reads the file whole and hands it to ParseCpuInfo, which needs only the text. The parser walks
 * it line by line through views and copies just the values it keeps.
 */
#include "fpcontrol/ProcessorInfo.h"

#include <charconv>
#include <fstream>
#include <iterator>

namespace trunc32 {

namespace {

std::string_view Trimmed(std::string_view text)
{
    constexpr std::string_view Blanks = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    // For " 6 " both positions are 1, so the length is 1 - 1 + 1 = 1.
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// The whole text as a number, else 0.
template <class T> T NumberOf(std::string_view text)
{
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "12abc" is rejected by the end
    // check rather than read as 12.
    return error == std::errc() && end == text.data() + text.size() ? value : T{};
}

} // namespace

ProcessorInfo ParseCpuInfo(std::string_view text)
{
    ProcessorInfo info;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // Without a newline end is npos, and end + 1 would wrap to 0 and yield the same line
        // forever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (Trimmed(line).empty())
            break;   // the first processor's entry ends at the first empty line
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view key = Trimmed(line.substr(0, colon));
        const std::string_view value = Trimmed(line.substr(colon + 1));
        // Keys must match whole, so "model" never takes the "model name" line.
        if (key == "vendor_id")
            info.vendor = value;
        else if (key == "model name")
            info.model = value;
        else if (key == "cpu family")
            info.family = NumberOf<int>(value);
        else if (key == "model")
            info.model_number = NumberOf<int>(value);
        else if (key == "stepping")
            info.stepping = NumberOf<int>(value);
        else if (key == "microcode")
            info.microcode = value;
        else if (key == "cpu MHz")
            info.mhz = NumberOf<double>(value);
    }
    return info;
}

std::optional<ProcessorInfo> ReadProcessorInfo()
{
    std::ifstream file("/proc/cpuinfo");
    if (!file)
        return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return ParseCpuInfo(text);
}

} // namespace trunc32
