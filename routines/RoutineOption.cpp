/*
 * Turns the text of one --routine value into a RoutineRequest, or throws RoutineOptionError with
 * the reason. The text is cut from both ends: the type before the first '=', then the contract at
 * the end, which leaves a file and perhaps a symbol. That last cut alone consults the disk, since
 * a ':' may belong to the file's name or set off the symbol.
 */
#include "routines/RoutineLoader.h"

#include <filesystem>

#include "candidates/ShownBytes.h"

namespace trunc32 {

namespace {

constexpr std::string_view ContractKey = ",contract=";

bool StartsName(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool InName(char c) { return StartsName(c) || (c >= '0' && c <= '9'); }

// A C identifier, or a C++ name as it demangles: qualified parts joined by "::", template
// arguments and a parameter list. A '.' or '/' is never in one, so "dir:x/r.c" stays a file.
bool IsRoutineName(std::string_view text)
{
    if (text.empty() || !(StartsName(text.front()) || text.front() == '~'))
        return false;
    // One count serves the three kinds of bracket: it may not fall below zero and must end at
    // zero, so "f(int" is refused.
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ':') {
            if (i + 1 >= text.size() || text[i + 1] != ':')
                return false;
            ++i;
        } else if (c == '(' || c == '<' || c == '[') {
            ++depth;
        } else if (c == ')' || c == '>' || c == ']') {
            if (--depth < 0)
                return false;
        } else if (!InName(c) && std::string_view(",*& ~").find(c) == std::string_view::npos) {
            return false;
        }
    }
    return depth == 0;
}

// The last ':' that is not half of a "::".
std::size_t LastSingleColon(std::string_view text)
{
    for (std::size_t i = text.size(); i-- > 0;) {
        if (text[i] != ':')
            continue;
        // In "r.so:ns::f" the ':' at 8 has another at 7, so both are stepped over and the scan
        // returns 4.
        if (i > 0 && text[i - 1] == ':') {
            --i;
            continue;
        }
        return i;
    }
    return std::string_view::npos;
}

// A ",KEY=" word other than the contract, as a misspelt or unsupported setting is: its key.
std::optional<std::string_view> UnknownKey(std::string_view rest)
{
    // A parameter list has commas too: in "r.c:f(int, double)" a blank follows the comma, so there
    // is no key and the text passes, while "r.c,contrac=x" yields "contrac".
    for (std::size_t comma = rest.find(','); comma != std::string_view::npos; comma = rest.find(',', comma + 1)) {
        std::size_t end = comma + 1;
        while (end < rest.size() && InName(rest[end]))
            ++end;
        const std::string_view key = rest.substr(comma + 1, end - comma - 1);
        if (end < rest.size() && rest[end] == '=' && !key.empty() && key != "contract")
            return key;
    }
    return std::nullopt;
}

bool Exists(std::string_view file)
{
    // With an error_code, a lookup that fails counts as false instead of throwing.
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(std::string(file)), error);
}

} // namespace

RoutineRequest ParseRoutineOption(std::string_view text)
{
    const std::string shown = ShownName(text);
    const auto refuse = [&](const std::string& why) { return RoutineOptionError("--routine " + shown + ": " + why); };

    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        throw refuse("expected TYPE=FILE[:SYMBOL][,contract=C]");
    const std::string_view typeWord = text.substr(0, equals);
    const auto type = InputTypeNamed(typeWord);
    if (!type)
        throw refuse("unknown type \"" + ShownBytes(typeWord) + "\" (extended, double or single)");

    std::string_view rest = text.substr(equals + 1);
    // Checked before the contract is cut off, so that a stray key on either side of it is named in
    // the message and not taken for part of the file or of the contract word.
    if (const auto key = UnknownKey(rest))
        throw refuse("unknown key \"" + ShownBytes(*key) + "\" (only ,contract=C may follow the file)");
    if (const std::size_t first = rest.find(ContractKey);
        first != std::string_view::npos && rest.find(ContractKey, first + 1) != std::string_view::npos)
        throw refuse("two contracts given (one ,contract=C at the end)");
    Contract contract = RaiseContract();
    if (const std::size_t key = rest.rfind(ContractKey); key != std::string_view::npos) {
        const std::string_view contractWord = rest.substr(key + ContractKey.size());
        const auto parsed = ParseContract(contractWord);
        if (!parsed)
            throw refuse("unknown contract \"" + ShownBytes(contractWord) + "\" (" + ContractPresetNames()
                + ", or three outcomes POSITIVE/NEGATIVE/NAN, either may end in " + std::string(MinimumRefusalSuffix) + ")");
        contract = *parsed;
        rest = rest.substr(0, key);
    }

    std::string_view file = rest;
    std::optional<std::string> symbol;
    // A file that exists under the whole text wins: with "a:b" on disk, "a:b" is that file and no
    // symbol is set. Otherwise the tail after the colon becomes the symbol only if it reads as a
    // routine's name.
    if (!Exists(rest)) {
        const std::size_t colon = LastSingleColon(rest);
        if (colon != std::string_view::npos && colon + 1 == rest.size())
            throw refuse("no symbol named after the ':'");
        if (colon != std::string_view::npos && IsRoutineName(rest.substr(colon + 1))) {
            file = rest.substr(0, colon);
            symbol = std::string(rest.substr(colon + 1));
        }
    }
    // Reached by "double=" and by "double=:f".
    if (file.empty())
        throw refuse("no file named");
    return {std::string(text), *type, std::string(file), symbol, contract};
}

} // namespace trunc32
