/*
 * Picks the one exported function a request means from a shared object's dynamic symbols.
 * ChooseFunction demangles each symbol and keeps the functions that match the wanted name or, when
 * none is given, those that do not look like the runtime's. It returns only when exactly one is
 * left. Otherwise it throws: RoutineOptionError when a more exact name would settle the choice,
 * RoutineFileError when the file has no function that fits.
 */
#include "routines/Symbols.h"

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "candidates/ShownBytes.h"
#include "routines/RoutineErrors.h"

namespace trunc32 {

namespace {

// What the compiler, the linker and the C++ library put in a shared object besides the user's
// functions.
constexpr std::array<std::string_view, 6> RuntimeSymbols{"_init", "_fini", "_start", "__libc_csu_init",
    "__libc_csu_fini", "__cxa_finalize"};
constexpr std::array<std::string_view, 3> RuntimeNamespaces{"std::", "__gnu_cxx::", "__cxxabiv1::"};

// Consulted only when no symbol is wanted, so a function it filters out can still be chosen by
// name.
bool FromRuntime(const ExportedFunction& function)
{
    for (const std::string_view name : RuntimeSymbols)
        if (function.symbol == name)
            return true;
    for (const std::string_view prefix : RuntimeNamespaces)
        if (function.demangled.starts_with(prefix))
            return true;
    return false;
}

// "ns::f(double)" without "(double)"; "f(int) const" without "(int) const".
std::string_view WithoutParameters(std::string_view name)
{
    std::size_t end = name.size();
    if (name.ends_with(" const"))
        end -= 6;
    if (end == 0 || name[end - 1] != ')')
        return name;
    // Scans back to the '(' that pairs with the last ')'. In "f(void (*)(int))" the inner pairs
    // cancel out and "f" is left; stopping at the first '(' from the left would cut
    // "operator()(int)" down to "operator".
    int depth = 0;
    for (std::size_t i = end; i-- > 0;) {
        if (name[i] == ')')
            ++depth;
        else if (name[i] == '(' && --depth == 0)
            return name.substr(0, i);
    }
    return name;
}

// In alphabetical order: the symbol table's is its hash's.
std::string Listed(std::vector<ExportedFunction> functions)
{
    std::sort(functions.begin(), functions.end(),
        [](const ExportedFunction& a, const ExportedFunction& b) { return a.demangled < b.demangled; });
    std::string list;
    for (const ExportedFunction& function : functions) {
        if (!list.empty())
            list += ", ";
        list += ShownBytes(function.demangled);
    }
    return list;
}

} // namespace

std::string Demangled(const std::string& symbol)
{
    // __cxa_demangle also reads bare type codes: without this test a C function named "i" would
    // come back as "int".
    if (!symbol.starts_with("_Z"))
        return symbol;
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter.
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : symbol;
}

ExportedFunction ChooseFunction(const std::vector<DynamicSymbol>& exports, const std::optional<std::string>& wanted,
    const std::string& file)
{
    const std::string shownFile = ShownName(file);
    std::vector<ExportedFunction> functions;
    // Serves only to choose the message when no function matched; a data symbol never competes
    // with a function.
    bool namesData = false;
    for (const DynamicSymbol& symbol : exports) {
        ExportedFunction function{symbol.name, Demangled(symbol.name)};
        if (!wanted) {
            if (symbol.function && !FromRuntime(function))
                functions.push_back(std::move(function));
            continue;
        }
        // With f(double) and f(float) exported, "f" matches both and is refused as ambiguous,
        // while "f(double)" or the mangled "_Z1fd" matches just one.
        const bool named = function.symbol == *wanted || function.demangled == *wanted
            || WithoutParameters(function.demangled) == *wanted;
        if (named && symbol.function)
            functions.push_back(std::move(function));
        else if (named)
            namesData = true;
    }

    if (functions.size() == 1)
        return functions.front();
    if (!wanted) {
        if (functions.empty())
            throw RoutineFileError(shownFile + ": exports no function");
        throw RoutineOptionError(shownFile + ": exports several functions, name one as FILE:SYMBOL: " + Listed(functions));
    }
    const std::string shownName = ShownBytes(*wanted);
    if (!functions.empty())
        throw RoutineOptionError(shownFile + ": " + shownName + " names several functions, name one with its parameters: "
            + Listed(functions));
    if (namesData)
        throw RoutineFileError(shownFile + ": " + shownName + " is not a function");
    throw RoutineFileError(shownFile + ": exports no function " + shownName);
}

} // namespace trunc32
