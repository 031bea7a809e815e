#include "VectorFiles.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "Exception.h"

namespace {

bool IsHex(const std::string& word)
{
    return !word.empty() && word.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
}

std::uint64_t HexValue(const std::string& word)
{
    std::uint64_t value = 0;
    std::from_chars(word.data(), word.data() + word.size(), value, 16);
    return value;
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

std::vector<VectorCase> ReadVectorFile(const std::string& fileName, std::optional<InputType> type)
{
    std::ifstream file(fileName);
    if (!file)
        throw Exception("cannot read the vector file " + fileName);
    std::vector<VectorCase> cases;
    std::string text;
    for (std::uint64_t line = 1; std::getline(file, text); ++line) {
        std::istringstream words(text);
        std::string input, result, flags, extra;
        if (!(words >> input))
            continue;   // a blank line
        const auto bad = [&](const std::string& why) {
            return Exception(fileName + ":" + std::to_string(line) + ": " + why);
        };
        if (!(words >> result >> flags) || (words >> extra) || !IsHex(input) || !IsHex(result) || !IsHex(flags)
            || result.size() != 8)
            throw bad("expected the input, the 32-bit result and the flags in hex");
        const std::optional<InputType> width = TypeOfInputWidth(input.size());
        if (!width)
            throw bad("an input of " + std::to_string(input.size()) + " hex digits is none of 8, 16 or 20");
        if (!type)
            type = width;
        if (*width != *type)
            throw bad("the input is not of the file's type " + std::string(WordOf(*type)));
        VectorCase c{line, *type, 0, 0, static_cast<std::uint32_t>(HexValue(result)), (HexValue(flags) & 0x10) != 0};
        if (*type == InputType::Extended) {
            c.high = static_cast<std::uint16_t>(HexValue(input.substr(0, 4)));
            c.low = HexValue(input.substr(4));
        } else {
            c.low = HexValue(input);
        }
        cases.push_back(c);
    }
    return cases;
}
