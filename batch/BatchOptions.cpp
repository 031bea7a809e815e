#include "BatchOptions.h"

#include <algorithm>
#include <charconv>
#include <functional>

#include "Catalogue.h"
#include "ItemTexts.h"
#include "Selections.h"

namespace {

using Kind = BatchStep::Kind;

// The texts the window's groups show for a list, as the options accept them.
template <class List> std::vector<std::string> NamesOf(const List& list)
{
    std::vector<std::string> names;
    for (const QString& text : ItemTexts(list))
        names.push_back(text.toStdString());
    return names;
}

// What an option takes: the accepted values (none listed: any value), and where it goes.
struct OptionRow {
    std::string name;
    enum class Role { Step, Repeat, Output, Flag, Info } role;
    Kind kind;
    std::vector<std::string> accepted;
    bool BatchOptions::*flag;
    BatchOptions::Info info;
};

const std::vector<OptionRow>& OptionTable()
{
    using Role = OptionRow::Role;
    static const std::vector<OptionRow> table = {
        {"--precision", Role::Step, Kind::Precision, NamesOf(PrecisionItems), nullptr, {}},
        {"--round", Role::Step, Kind::Round, NamesOf(RoundingItems), nullptr, {}},
        {"--extended", Role::Step, Kind::Extended, NamesOf(ExtendedCatalogue), nullptr, {}},
        {"--double", Role::Step, Kind::Double, NamesOf(DoubleCatalogue), nullptr, {}},
        {"--single", Role::Step, Kind::Single, NamesOf(SingleCatalogue), nullptr, {}},
        {"--validate", Role::Step, Kind::Validate, {"extended", "double", "single", "all"}, nullptr, {}},
        {"--benchmark", Role::Step, Kind::Benchmark, {"extended", "double", "single", "all"}, nullptr, {}},
        {"--bench-rtl", Role::Step, Kind::BenchRtl, {"extended", "double", "single"}, nullptr, {}},
        {"--develop", Role::Step, Kind::Develop, {}, nullptr, {}},
        {"--clear", Role::Step, Kind::Clear, {}, nullptr, {}},
        {"--repeat", Role::Repeat, Kind::Clear, {}, nullptr, {}},
        {"--output", Role::Output, Kind::Clear, {}, nullptr, {}},
        {"--no-pause", Role::Flag, Kind::Clear, {}, &BatchOptions::noPause, {}},
        {"--quiet", Role::Flag, Kind::Clear, {}, &BatchOptions::quiet, {}},
        {"--list", Role::Info, Kind::Clear, {}, nullptr, BatchOptions::Info::List},
        {"--help", Role::Info, Kind::Clear, {}, nullptr, BatchOptions::Info::Help},
        {"--version", Role::Info, Kind::Clear, {}, nullptr, BatchOptions::Info::Version},
    };
    return table;
}

bool TakesValue(const OptionRow& row)
{
    using Role = OptionRow::Role;
    return (row.role == Role::Step && row.kind != Kind::Clear) || row.role == Role::Repeat || row.role == Role::Output;
}

std::string Joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const auto& word : words)
        text += (text.empty() ? "" : ", ") + word;
    return text;
}

std::vector<std::string> OptionNames()
{
    std::vector<std::string> names;
    for (const auto& row : OptionTable())
        names.push_back(row.name);
    return names;
}

} // namespace

std::variant<BatchOptions, UsageError> ParseBatchOptions(const std::vector<std::string>& arguments)
{
    BatchOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string word = arguments[i];
        std::optional<std::string> value;
        if (const auto equals = word.find('='); word.starts_with("--") && equals != std::string::npos) {
            value = word.substr(equals + 1);
            word = word.substr(0, equals);
        }
        const auto& table = OptionTable();
        const auto row = std::find_if(table.begin(), table.end(), [&](const OptionRow& r) { return r.name == word; });
        if (row == table.end())
            return UsageError{"unknown option '" + word + "'; accepted options: " + Joined(OptionNames())};
        if (!TakesValue(*row)) {
            if (value)
                return UsageError{"option '" + word + "' takes no value"};
        } else if (!value) {
            if (i + 1 >= arguments.size())
                return UsageError{"option '" + word + "' needs a value"
                    + (row->accepted.empty() ? std::string() : ": one of " + Joined(row->accepted))};
            value = arguments[++i];
        }
        if (!row->accepted.empty() && std::find(row->accepted.begin(), row->accepted.end(), *value) == row->accepted.end())
            return UsageError{"unknown value '" + *value + "' for " + word + "; accepted: " + Joined(row->accepted)};

        switch (row->role) {
        case OptionRow::Role::Step:
            options.steps.push_back({row->kind, value.value_or("")});
            break;
        case OptionRow::Role::Repeat: {
            int repeat = 0;
            const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), repeat);
            if (error != std::errc() || end != value->data() + value->size() || repeat < 1)
                return UsageError{"bad value '" + *value + "' for --repeat; accepted: a whole number from 1"};
            options.repeat = repeat;
            break;
        }
        case OptionRow::Role::Output:
            options.output = *value;
            break;
        case OptionRow::Role::Flag:
            options.*(row->flag) = true;
            break;
        case OptionRow::Role::Info:
            if (options.info == BatchOptions::Info::None)
                options.info = row->info;
            break;
        }
    }
    return options;
}

std::string BatchUsage()
{
    return "Usage: trunc32bench-batch [OPTION VALUE]...\n"
           "Runs the window's commands without a display, in the order given, and writes the report.\n"
           "\n"
           "Selections (as clicks in the window):\n"
           "  --precision Single|Double|Extended\n"
           "  --round rmNearest|rmDown|rmUp|rmTruncate\n"
           "  --extended NAME, --double NAME, --single NAME   a candidate of the catalogue (see --list)\n"
           "Commands (repeatable):\n"
           "  --validate extended|double|single|all\n"
           "  --benchmark extended|double|single|all\n"
           "  --bench-rtl extended|double|single\n"
           "  --develop VALUE    converts VALUE with the active Extended candidate and prints the I field\n"
           "  --clear            empties the report\n"
           "Running:\n"
           "  --repeat N         runs the whole list N times\n"
           "  --no-pause         skips the 400 ms pauses between settings\n"
           "  --output FILE      writes the report to FILE (CR LF lines) instead of standard output\n"
           "  --quiet            no progress on standard error\n"
           "  --list             prints the catalogue\n"
           "  --help             prints this text\n"
           "  --version          prints the version\n"
           "\n"
           "Exit status: 0 when no report line written by the run is \"Failed\", 1 when one is or when a\n"
           "command raised an error, 2 for bad usage.\n";
}
