/*
 * Finds an input type by comparing the given word with each table name, lowering only the name's
 * letters, so "double" matches and "Double" gives nullopt.
 */
#include "candidates/InputTypes.h"

#include <algorithm>
#include <cctype>

namespace trunc32 {

std::optional<InputType> InputTypeNamed(std::string_view word)
{
    for (InputType type : InputTypes) {
        const std::string_view name = WordOf(type);
        const auto sameLetter = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; };
        if (std::equal(name.begin(), name.end(), word.begin(), word.end(), sameLetter))
            return type;
    }
    return std::nullopt;
}

} // namespace trunc32
