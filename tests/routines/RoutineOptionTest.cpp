/*
 * Checks how a --routine value is split into type, file, symbol and contract, and what is said
 * when one is refused. Tables of values go through ParseRoutineOption: good rows are compared
 * field by field with the request, and bad ones must throw a RoutineOptionError whose message
 * contains the row's text. Nothing is compiled or loaded; one test makes a file because an
 * existing file changes how a colon is read.
 */
#include <gtest/gtest.h>

#include "routines/RoutineLoader.h"
#include "tests/routines/RoutineFolder.h"

using namespace trunc32;

namespace {

// symbol is empty when the text names none, and contract is "raise" when the text gives none.
struct GoodOption {
    std::string text;
    InputType type;
    std::string file;
    std::optional<std::string> symbol;
    std::string contract;
};

// What follows the colon has to look like a function's name: the slash in dir:x/r.c, the dot in
// a:b.c and the leading digit in r.c:9lives keep the colon in the file. In r,x.c the comma stays
// too, as no key=value follows it.
TEST(RoutineOption, SplitsTypeFileSymbolAndContract)
{
    const GoodOption cases[] = {
        {"double=r.c", InputType::Double, "r.c", std::nullopt, "raise"},
        {"single=lib/r.so:my_trunc", InputType::Single, "lib/r.so", "my_trunc", "raise"},
        {"extended=r.s,contract=any", InputType::Extended, "r.s", std::nullopt, "any"},
        {"double=r.cpp:user::truncate,contract=saturate", InputType::Double, "r.cpp", "user::truncate", "saturate"},
        {"double=r.cpp:user::truncate(double)", InputType::Double, "r.cpp", "user::truncate(double)", "raise"},
        {"double=r.cpp:_ZN4user8truncateEd", InputType::Double, "r.cpp", "_ZN4user8truncateEd", "raise"},
        // Only the last ':' splits, and only before a name: the rest is the file's.
        {"double=a:b:c", InputType::Double, "a:b", "c", "raise"},
        {"double=dir:x/r.c", InputType::Double, "dir:x/r.c", std::nullopt, "raise"},
        {"double=a:b.c", InputType::Double, "a:b.c", std::nullopt, "raise"},
        {"double=r.c:9lives", InputType::Double, "r.c:9lives", std::nullopt, "raise"},
        {"double=r,x.c,contract=wrap", InputType::Double, "r,x.c", std::nullopt, "wrap"},
        {"single=r.c:f,contract=0x80000000/wrap/0", InputType::Single, "r.c", "f", "0x80000000/wrap/0"},
        {"double=r\xff.c:f", InputType::Double, "r\xff.c", "f", "raise"},
    };
    for (const GoodOption& good : cases) {
        SCOPED_TRACE(good.text);
        const RoutineRequest request = ParseRoutineOption(good.text);
        EXPECT_EQ(request.text, good.text);
        EXPECT_EQ(request.type, good.type);
        EXPECT_EQ(request.file, good.file);
        EXPECT_EQ(request.symbol, good.symbol);
        // The expected contract goes through ParseContract as well, so this checks which words
        // were taken as the contract, not how they are read.
        EXPECT_EQ(request.contract, *ParseContract(good.contract));
    }
}

TEST(RoutineOption, AnExistingFileNamedWithAColonIsTakenWhole)
{
    RoutineFolder folder;
    // An empty file is enough, since its existence decides: the path is then not split at
    // routine:trunc.
    const std::string file = folder.Write("routine:trunc", "");
    const RoutineRequest whole = ParseRoutineOption("double=" + file);
    EXPECT_EQ(whole.file, file);
    EXPECT_EQ(whole.symbol, std::nullopt);
    // The same words split once no such file exists.
    const RoutineRequest split = ParseRoutineOption("double=" + folder / "routine:other");
    EXPECT_EQ(split.file, folder / "routine");
    EXPECT_EQ(split.symbol, "other");
}

TEST(RoutineOption, ABadValueIsRefusedNamingTheWord)
{
    // The second text may be any part of the message. A byte such as 0xff is expected there
    // spelled out as \xff.
    const std::pair<std::string, std::string> cases[] = {
        {"", "--routine : expected TYPE=FILE[:SYMBOL][,contract=C]"},
        {"r.c", "--routine r.c: expected TYPE=FILE[:SYMBOL][,contract=C]"},
        {"=r.c", "unknown type \"\" (extended, double or single)"},
        {"float=r.c", "--routine float=r.c: unknown type \"float\" (extended, double or single)"},
        {"Double=r.c", "unknown type \"Double\""},
        {"double=", "--routine double=: no file named"},
        {"double=:f", "no file named"},
        {"double=,contract=raise", "no file named"},
        {"double=r.c,contract=clamp", "--routine double=r.c,contract=clamp: unknown contract \"clamp\" (raise, "},
        {"double=r.c,contract=", "unknown contract \"\""},
        {"double=r.c,contract=1/2", "unknown contract \"1/2\""},
        {"single\xff=r.c", "--routine single\\xff=r.c: unknown type \"single\\xff\""},
        {"double=r.c:", "--routine double=r.c:: no symbol named after the ':'"},
        {"double=lib:x/r.c:", "no symbol named after the ':'"},
        {"double=r.c,foo=bar", "--routine double=r.c,foo=bar: unknown key \"foo\" (only ,contract=C may follow the file)"},
        {"double=r.c:f,contract=raise,x=1", "unknown key \"x\""},
        {"double=r.c,contract=raise,contract=wrap", "--routine double=r.c,contract=raise,contract=wrap: two contracts given"},
        {"double=r.c,contract=raise,foo=bar", "unknown key \"foo\""},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        try {
            // Returning at all is the failure here, so the result is not kept.
            ParseRoutineOption(text);
            ADD_FAILURE() << "accepted";
        } catch (const RoutineOptionError& error) {
            EXPECT_NE(error.Message().find(message), std::string::npos) << error.Message();
        }
    }
}

} // namespace
