/*
 * Turns the command line into a BatchOptions or a UsageError, and writes the help from the same
 * option table. OptionTable gives one row per option: AddOptions hands the rows to Qt's parser,
 * then ParseBatchOptions finds the row of each option met, in command-line order, and stores its
 * value by the row's role. Rules between options are checked after that loop, since options may
 * come in any order. File names go through the parser as lossless text and are turned back into
 * bytes when stored. Candidate names are checked here when no routine is requested; otherwise
 * CheckCandidateNames has to run again once the routines are loaded.
 */
#include "batch/BatchOptions.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>

#include "batch/ArgumentText.h"
#include "batch/ProbeCommand.h"
#include "candidates/CandidateRegistry.h"
#include "candidates/Contract.h"
#include "candidates/ShownBytes.h"
#include "fpcontrol/Selections.h"
#include "results/PlotReport.h"
#include "session/ItemTexts.h"
#include "session/ProgramStart.h"

namespace trunc32 {

namespace {

using Kind = BatchStep::Kind;

// The format only a comparison is written in.
const QString ComparisonOnlyFormat = QStringLiteral("markdown");

// The type words a command accepts. --bench-rtl goes without "all", so "--bench-rtl all" is
// refused as an unknown value, while "--validate all" passes.
QStringList Targets(bool withAll)
{
    QStringList targets{QStringLiteral("extended"), QStringLiteral("double"), QStringLiteral("single")};
    if (withAll)
        targets.append(QStringLiteral("all"));
    return targets;
}

// A string_view need not end in a null byte, so the length goes along with the pointer. The text
// is read as Latin-1: a byte above 0x7F becomes one character of that code, so UTF-8 in a table
// row would come out garbled.
QString Latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

// Taken from the reporters' table, so that a reporter added there is accepted by --format and
// shown in the help without a change here.
QStringList FormatNames()
{
    QStringList names;
    for (const Reporter& reporter : Reporters())
        names.append(Latin1(reporter.name));
    return names;
}

// "What the output holds: text (...), json (...) or csv (...)."
QString FormatDescription()
{
    // Needs at least one reporter, because takeLast below must not be called on an empty list.
    QStringList formats;
    for (const Reporter& reporter : Reporters())
        formats.append(Latin1(reporter.name) + " (" + Latin1(reporter.holds) + ')');
    // The last entry is removed from the list, so that the others can be joined with commas and
    // the last set apart by "or". For A, B and C the list keeps A and B and the sentence reads "A,
    // B or C"; with a single reporter the list is empty and the last stands alone.
    const QString last = formats.takeLast();
    return "What the output holds: " + (formats.isEmpty() ? last : formats.join(QStringLiteral(", ")) + " or " + last) + '.';
}

// What an option takes: its value (none: a flag), the accepted values (none listed: any value),
// and where it goes.
struct OptionRow {
    // The role picks the case of ParseBatchOptions that stores the value, and RunOnly sorts the
    // roles into those that belong to a run and the others. Options may share a role: the commands
    // are all Step and differ by kind or mode, and --list, --help and --version are all Info and
    // differ by info.
    enum class Role { Step, Repeat, WarmUp, Output, Pause, NoPause, Quiet, Strict, Locale, Info, Format, Cpu, Plot, Compare, Threshold, Relative, AllowMissing,
        Merge, Wide, Failures, Routine, RoutineFlags, TimingSeed,
        RoutineCache, Results, JudgeMemory, HangLimit };
    QString name;
    Role role;
    QString valueName;   // empty: the option takes no value
    // Compared by exact text before the role's case runs. With an empty list nothing is compared,
    // and any further check is up to the role's case or to a later step.
    QStringList accepted;
    QString description;
    // Has a meaning for Role::Step alone. The other rows keep the default, so finding Clear here
    // does not show that a row is --clear; the role must be looked at first.
    Kind kind = Kind::Clear;
    BatchOptions::Info info = BatchOptions::Info::None;
    QString shortName = {};   // the one-letter name, if the option has one
    // Points into the table of the wide modes and owns nothing. It is copied into the BatchStep,
    // so the mode has to outlive the parsed options and not just this row.
    const WideMode* mode = nullptr;         // a wide mode's option
    // Set for Role::Wide rows, where ParseBatchOptions calls its take without a null test.
    const WideSetting* setting = nullptr;   // an option of the wide modes
};

QStringList Latin1Texts(std::span<const std::string_view> words)
{
    QStringList texts;
    for (const std::string_view word : words)
        texts.append(Latin1(word));
    return texts;
}

// The wide modes, each followed by the options only it honours, then the options every mode honours.
std::vector<OptionRow> WideRows()
{
    using Role = OptionRow::Role;
    // The order of the rows matters to the reader: Qt's help lists options in the order they were
    // added, so a mode's own options appear right under it.
    std::vector<OptionRow> rows;
    // The braces fill the fields up to the description and leave kind, info and the short name at
    // their defaults; the pointer is set by name afterwards on the row just added. The setting is
    // taken by reference because its address is kept: a copy would leave the row with a dangling
    // pointer.
    const auto add = [&rows](const WideSetting& setting) {
        rows.push_back({Latin1(setting.name), Role::Wide, Latin1(setting.valueName), Latin1Texts(setting.accepted), Latin1(setting.description)});
        rows.back().setting = &setting;
    };
    for (const WideMode& mode : WideModes()) {
        // All the wide modes share Kind::Wide, so a mode's step is told from another's by its mode
        // pointer, never by its kind.
        rows.push_back({Latin1(mode.name), Role::Step, Latin1(mode.valueName), Latin1Texts(mode.accepted), Latin1(mode.description), Kind::Wide});
        rows.back().mode = &mode;
        for (const WideSetting& setting : mode.settings)
            add(setting);
    }
    for (const WideSetting& setting : SharedWideSettings())
        add(setting);
    return rows;
}

// Built at each call: the wide modes, the formats and the contract presets are tables a test may
// put other rows in for a while.
std::vector<OptionRow> OptionTable()
{
    using Role = OptionRow::Role;
    // The values stand in the order of OptionRow's fields: name, role, value name, accepted
    // values, description, kind, info, short name. An empty value name makes the option a flag.
    // The table is put together in three parts so that the wide modes come between the plain
    // commands and the options that shape a run, in the help and in the lists of the error
    // messages.
    std::vector<OptionRow> table = {
        {"precision", Role::Step, "item", ItemTexts(PrecisionItems) << "all",
            "Selects the x87 precision, as a click on its item; all runs the whole list under each.", Kind::Precision},
        {"round", Role::Step, "item", ItemTexts(RoundingItems) << "all",
            "Selects the rounding mode, as a click on its item; all runs the whole list under each.", Kind::Round},
        // The candidates' names are checked once the users' routines are loaded (CheckCandidateNames).
        {"extended", Role::Step, "name", {}, "Selects the Extended candidate (see --list).", Kind::Extended},
        {"double", Role::Step, "name", {}, "Selects the Double candidate.", Kind::Double},
        {"single", Role::Step, "name", {}, "Selects the Single candidate; all: every one, for --exhaustive.", Kind::Single},
        {"validate", Role::Step, "type", Targets(true), "Validates the type's active candidate, or all candidates.", Kind::Validate},
        {"benchmark", Role::Step, "type", Targets(true), "Times the type's active candidate, or everything.", Kind::Benchmark},
        {"bench-rtl", Role::Step, "type", Targets(false), "Times the type's reference.", Kind::BenchRtl},
        {"timing", Role::Step, "type", Targets(true),
            "Times every candidate of the type, or of every type, per class of input (in-range integers, fractions, |x| near "
            "2^31, overflows, NaNs, and an Extended's unsupported encodings): the latency of a call whose input waits on the "
            "last result, the harness's own chain subtracted, and the throughput of independent calls, in the processor's "
            "cycles (by a chain of dependent additions read beside each measure) and in ns, the median and quartiles of 31 "
            "repetitions that interleave the candidates in an order shuffled from --timing-seed. The refused classes run under "
            "the word with the invalid exception masked. Runs in the first round only, under the setting in force.",
            Kind::Timing},
        {"timing-seed", Role::TimingSeed, "s", {}, "The seed of --timing's order (by default from the clock; printed either way)."},
        {"develop", Role::Step, "value", {}, "Converts value with the active Extended candidate and prints the result.", Kind::Develop},
        {"clear", Role::Step, {}, {}, "Empties the report.", Kind::Clear},
        {"probe", Role::Step, "type value", {},
            "Converts value (a decimal, or the input's bits as 0x and 20, 16 or 8 hex digits) with the type's active candidate "
            "and the reference under the setting in force, and prints both results, the flags raised and the verdict.",
            Kind::Probe},
    };
    const std::vector<OptionRow> wide = WideRows();
    table.insert(table.end(), wide.begin(), wide.end());
    table.insert(table.end(), {
        {"failures", Role::Failures, "file", {},
            "Writes every disagreement of the wide checks (up to --max-disagreements) and every failing input of --validate to the "
            "file as vector lines, each setting's under a comment line, for --vectors to run again."},
        // Users' routines, loaded before any command runs.
        {"routine", Role::Routine, "type=file[:symbol][,contract=c]", {},
            "Adds a routine of the type (extended, double or single) from a shared object, an object file or archive, or a C, "
            "C++ or assembler source compiled for it; symbol: its function when the file exports several; c: what it gives "
            "where the reference refuses (" + QString::fromStdString(ContractPresetNames())
                + ", or three outcomes positive/negative/nan, each raise, wrap, any or a value; raise by default; either followed by "
                  "+refuses-min when the routine refuses -2147483648 too, through trunc32_raise_integer_overflow). Repeatable. "
                  "Its code, its constructors too, runs only in a judge process of its own for each command, never in the "
                  "runner's: whatever it does there (exit, abort, a fault, a hang, output) is a verdict on it."},
        {"routine-flags", Role::RoutineFlags, "flags", {},
            "The compiler's flags for --routine sources, split at blanks (by default TRUNC32_CFLAGS)."},
        {"routine-cache", Role::RoutineCache, "dir", {}, "Keeps compiled routines in dir and reuses them (by default nothing is kept)."},
        {"judge-memory", Role::JudgeMemory, "mib", {},
            "The address space a judge process may take, in MiB (4096 by default; 0: no limit): a routine that allocates "
            "beyond it fails with the limit named."},
        {"hang-limit", Role::HangLimit, "seconds", {},
            "How long a loaded routine may go without returning, on any call and in its constructors, before it fails with "
            "\"no return\" and its run ends (10 by default)."},
        // The timed rounds and the untimed ones before them.
        {"repeat", Role::Repeat, "n", {},
            "Times the benchmark steps n times, in rounds: the first round runs the whole list, the later ones its "
            "selections and its --benchmark and --bench-rtl steps only, so the validations, the wide checks, --develop "
            "and --clear run once."},
        {"warmup", Role::WarmUp, "n", {},
            "Runs the selections and the benchmark steps n times untimed before the timed rounds, their results kept "
            "nowhere (by default 1 when --repeat is above 1, else 0). The statistics warn of a cold start when, with three "
            "timed rounds or more, the first is slower than each other round and slower than their median by more than "
            "both 3 times their median absolute deviation and 5 % of that median."},
        {"output", Role::Output, "file", {}, "Writes the report to file (CR LF lines) instead of standard output; - is standard output."},
        {"pause", Role::Pause, {}, {}, "Keeps the 400 ms pauses between settings that the window makes."},
        {"no-pause", Role::NoPause, {}, {}, "Skips those pauses (the default)."},
        {"quiet", Role::Quiet, {}, {},
            "Prints no progress on standard error (which on a terminal is one line redrawn in place and erased when its "
            "command ends; a failure's reason stays)."},
        {"strict", Role::Strict, {}, {}, "Counts the failures by the checks' design (Failed* in the grid) in the exit status."},
        {"locale", Role::Locale, {}, {},
            "Reads and writes numbers (--develop's values, the report's) in the environment's locale, as the window does; "
            "without it, in the C locale (a dot before the decimals) whatever LC_ALL, LC_NUMERIC and LANG say."},
        {"format", Role::Format, "format", FormatNames() << ComparisonOnlyFormat,
            FormatDescription() + " --compare writes text, json, csv or " + ComparisonOnlyFormat + " (a GitHub table)."},
        {"cpu", Role::Cpu, "n", {}, "Pins the timing commands to processor n."},
        {"plot", Role::Plot, "file", {},
            "Draws the medians per type into file, as PNG for a name ending .png, as SVG for .svg, or as SVG on standard "
            "output for -; a run that timed nothing has nothing to draw (exit status 3)."},
        {"compare", Role::Compare, "file", {},
            "Compares the JSON files of earlier runs (this file, then the words after the options; the first is the baseline) "
            "instead of running commands, and writes the table, or with --format json or csv one entry per run and file. Files "
            "up to 256 MiB are read; - is standard input, which like a FIFO is read up to 64 MiB. A folder stands for its *.json "
            "files by name, those that are no results document skipped with a note. Files from more than one processor (by the "
            "context's vendor, family, model and name), or a single one, give instead, unless --threshold, a table of each run "
            "on each processor: its time over its type's reference's in the same run and its ns per step, each the median over "
            "every round of that processor's files; --plot draws it."},
        {"results", Role::Results, "dir", {},
            "Also writes the run's JSON document into dir (made if missing), named after the host, the processor's family and "
            "model and the time (UTC), a new name for each run: for CI artifacts and cluster jobs, and for --compare dir."},
        {"threshold", Role::Threshold, "percent", {},
            "Makes --compare a gate: exit status 1 when a run of the first file is slower in a later one by more than percent, "
            "the U test agreeing (p < 0.05), or missing from one; 3 when a run has fewer than 4 rounds in either file (time "
            "them with --repeat 4 or more). Each run that fails it is a line on standard error. Without it the comparison "
            "is for reading only (exit status 0)."},
        {"relative", Role::Relative, {}, {},
            "With --compare: compares each run's time over its type's reference's in the same file, setting and round, so "
            "that the machine's drift between the files cancels (the reference must be timed: --benchmark all)."},
        {"allow-missing", Role::AllowMissing, {}, {},
            "With --threshold: a run of the first file missing from a later one (renamed, dropped) passes the gate."},
        {"merge", Role::Merge, "file", {},
            "Merges the JSON documents of one run's shards (--shard; this file, then the words after the options; a folder: "
            "its .json files) into the document of the whole run, written in the --format to the "
            "--output: counts summed, the lowest disagreements first, every shard's context kept, seconds the longest shard's "
            "and seconds_summed their sum. A shard missing or given twice, or one of another run, routine's code or setting, "
            "is an error (exit status 3) naming it."},
        {"list", Role::Info, {}, {}, "Prints the catalogue.", Kind::Clear, BatchOptions::Info::List},
        {"help", Role::Info, {}, {}, "Prints this text.", Kind::Clear, BatchOptions::Info::Help, "h"},
        {"version", Role::Info, {}, {}, "Prints the version and Qt's.", Kind::Clear, BatchOptions::Info::Version, "V"},
    });
    return table;
}

// Finds a row by its long or its short name, because the parser reports an option under the name
// the user typed: -h comes back as "h". The pointer leads into the table passed in and is good as
// long as that table lives unchanged. Null means no such row; the callers pass names the parser
// has recognized, which come from the same table, and so use the result without a test.
const OptionRow* RowNamed(const std::vector<OptionRow>& table, const QString& name)
{
    const auto row = std::find_if(table.begin(), table.end(), [&](const OptionRow& r) { return r.name == name || r.shortName == name; });
    return row == table.end() ? nullptr : &*row;
}

// What runs commands or shapes a run of them, and so has nothing to do with --compare.
bool RunOnly(OptionRow::Role role)
{
    using Role = OptionRow::Role;
    // A role left out of this list is accepted beside --compare, so a new role that concerns a run
    // has to be added here. NoPause is left out though Pause is in: it asks for what is the
    // default anyway.
    return role == Role::Step || role == Role::Wide || role == Role::Failures || role == Role::Repeat || role == Role::WarmUp || role == Role::Pause
        || role == Role::Strict || role == Role::TimingSeed
        || role == Role::Cpu || role == Role::Routine || role == Role::RoutineFlags || role == Role::RoutineCache || role == Role::Results
        || role == Role::JudgeMemory || role == Role::HangLimit;
}

// Digits only (no sign, no blanks), of an int from least on.
std::optional<int> WholeNumber(const QString& value, int least)
{
    // toInt alone is too generous, as it takes a sign and blanks around the number: "+4" would
    // convert to 4 and is stopped by the pattern. The pattern alone knows no range: 3000000000 is
    // all digits but does not fit an int, so toInt reports failure. With least 1, a "0" passes
    // both and is stopped by the comparison.
    bool whole = false;
    const int number = value.toInt(&whole);
    if (!whole || number < least || !QRegularExpression(QStringLiteral("^[0-9]+$")).match(value).hasMatch())
        return std::nullopt;
    return number;
}

QString Joined(const QStringList& words) { return words.join(QStringLiteral(", ")); }

// Long names only, so that -h and -V appear in the error messages as --help and --version.
QStringList OptionNames(const std::vector<OptionRow>& table)
{
    QStringList names;
    for (const OptionRow& row : table)
        names.append("--" + row.name);
    return names;
}

// Used for parsing and for the help alike, so that the help lists exactly the options that are
// accepted.
void AddOptions(QCommandLineParser& parser, const std::vector<OptionRow>& table)
{
    // Makes "-repeat 4" mean the same as "--repeat 4". In Qt's default mode a single dash before
    // several letters is read as a row of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionRow& row : table) {
        QString description = row.description;
        // The accepted values are added to the description of commands alone. The text of
        // --format, for one, names its formats already and would list them twice.
        if (!row.accepted.isEmpty() && row.role == OptionRow::Role::Step && row.kind != Kind::Extended
            && row.kind != Kind::Double && row.kind != Kind::Single)
            description += " One of: " + row.accepted.join(u'|') + '.';
        // An empty short name must not reach QCommandLineOption, which warns about empty names;
        // hence the two forms of the list.
        const QStringList names = row.shortName.isEmpty() ? QStringList{row.name} : QStringList{row.shortName, row.name};
        parser.addOption(QCommandLineOption(names, description, row.valueName));
    }
}

// The parser's own message names the option it stopped at: say what that option takes.
UsageError ParseError(const QCommandLineParser& parser, const std::vector<OptionRow>& table)
{
    // Unknown options come first because the parser lists them by name, so this message does not
    // depend on Qt's wording, as the search further down does.
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString word = parser.unknownOptionNames().first();
        // The parser keeps the name without its dashes, so they are put back by length: "x" is
        // shown as '-x' and "foo" as '--foo', even if the user typed -foo. The word comes from the
        // user, hence ShownText.
        return {ShownText(QStringLiteral("unknown option '%1%2'; accepted options: %3")
                    .arg(word.size() == 1 ? "-" : "--", word, Joined(OptionNames(table))))};
    }
    for (const OptionRow& row : table) {
        // The quotes on both sides are part of the search, so that a name does not match inside a
        // longer one: '--routine' is not found in a message about '--routine-flags'. An option
        // typed with a single dash is not found this way and gets Qt's own text at the end.
        if (!parser.errorText().contains("'--" + row.name + "'"))
            continue;
        // An option without a value can only be at fault for having been given one, as in
        // "--quiet=yes"; an option that takes a value, only for lacking it. The row's value name
        // is therefore enough to tell the two errors apart.
        if (row.valueName.isEmpty())
            return {QStringLiteral("option '--%1' takes no value").arg(row.name).toStdString()};
        return {QStringLiteral("option '--%1' needs a value%2")
                    .arg(row.name, row.accepted.isEmpty() ? QString() : ": one of " + Joined(row.accepted))
                    .toStdString()};
    }
    return {ShownText(parser.errorText())};
}

// How many words the value of the option the word names takes: a wide mode's may take several.
std::size_t ValueWords(std::string_view option)
{
    // A word without a dash is no option: its whole length is skipped, which leaves an empty text
    // that is compared with the modes' names. One dash counts as well as two, in step with the
    // parser's single-dash mode.
    const std::size_t dashes = option.starts_with("--") ? 2 : option.starts_with('-') ? 1 : option.size();
    for (const WideMode& mode : WideModes())
        if (option.substr(dashes) == mode.name)
            return static_cast<std::size_t>(mode.words);
    // Also the answer for flags and plain words. With 1, JoinValueWords finds nothing to append
    // and passes the word on unchanged.
    return 1;
}

// The words with a value of several words ("--sample TYPE N") made into one option and its value
// "TYPE N", so that the parser sees one value; unless a word of the value after its first starts
// with '-', as the next option does: then the value is short, and the parser or the check says so.
std::vector<std::string> JoinValueWords(const std::vector<std::string>& words)
{
    std::vector<std::string> joined;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        const std::size_t equals = word.find('=');
        const bool inWord = equals != std::string::npos;   // "--sample=TYPE N"
        // The index of the value's last word. With a mode of two words at index 0, "--sample TYPE
        // N" gives 0 + 2 = 2, while "--sample=TYPE N" gives 0 + 2 - 1 = 1, as the first value word
        // is already inside the option's own. joinFrom is the second value word, at 2 and at 1 in
        // these cases. For a value of one word joinFrom lies past last, and nothing is joined.
        const std::size_t last = i + ValueWords(std::string_view(word).substr(0, equals)) - (inWord ? 1 : 0);
        const std::size_t joinFrom = inWord ? i + 1 : i + 2;
        // The test against words.size() comes before any word of the value is read, here and in
        // the loop below, so a value cut short by the end of the line reads nothing out of range.
        bool join = word.starts_with('-') && joinFrom <= last && last < words.size();
        for (std::size_t k = joinFrom; join && k <= last; ++k)
            join = !words[k].starts_with('-');
        if (!join) {
            joined.push_back(word);
            continue;
        }
        // Starts from the whole word "--sample=TYPE" when the value is inside it, and from the
        // first value word otherwise. The words are appended with one blank each, giving
        // "--sample=TYPE N" or "TYPE N".
        std::string value = inWord ? word : words[i + 1];
        for (std::size_t k = joinFrom; k <= last; ++k)
            value += ' ' + words[k];
        // With the equals sign the option's name is part of the value text already, and pushing
        // the word too would give the option twice.
        if (!inWord)
            joined.push_back(word);
        joined.push_back(value);
        // Skips the words just joined; the loop's own increment then goes on to the word after
        // them. Without this the value's words would be passed a second time, as options of their
        // own or as unexpected words.
        i = last;
    }
    return joined;
}

} // namespace

// Works in three stages: the words go through Qt's parser, each option found is stored, and then
// the rules between options are checked. The first error met is returned and whatever was stored
// until then is dropped, so a caller never sees half-filled options.
std::variant<BatchOptions, UsageError> ParseBatchOptions(const std::vector<std::string>& arguments)
{
    // The flag marks the message as the usage text itself, which Run prints as it is, without the
    // program's name before it and the hint to try --help after it. The exit status is still that
    // of bad usage.
    if (arguments.empty())
        return UsageError{BatchUsage(), true};
    // The parser takes the first entry for the program's name and skips it; without this word the
    // first argument would be lost.
    QStringList words{QStringLiteral("trunc32bench-batch")};
    // Values of several words are joined while the arguments are still bytes, and converted after
    // that. ArgumentToText is used rather than a plain UTF-8 conversion, which would replace an
    // invalid byte by U+FFFD and so lose the file name it belongs to.
    for (const std::string& argument : JoinValueWords(JoinProbeValue(arguments)))
        words.append(ArgumentToText(argument));
    // Kept for the whole function, since RowNamed hands out pointers into it.
    const std::vector<OptionRow> table = OptionTable();
    QCommandLineParser parser;
    AddOptions(parser, table);
    if (!parser.parse(words))
        return ParseError(parser, table);
    // Needed twice: here to allow bare words, and after the loop to decide which list they go to.
    const bool merging = parser.isSet(QStringLiteral("merge"));
    if (!parser.positionalArguments().isEmpty() && !parser.isSet(QStringLiteral("compare")) && !merging)
        return UsageError{ShownText(QStringLiteral("unexpected word '%1'; accepted options: %2")
                              .arg(parser.positionalArguments().first(), Joined(OptionNames(table))))};

    BatchOptions options;
    // The parser gives the values of an option as one list, so the n-th time a name is met its
    // n-th value is wanted. In "--round A --validate all --round B" the names come as round,
    // validate, round, and the counter for round picks A and then B. The count goes by the name as
    // typed, which works because no option with a value has a short name; a second name would
    // start counting at 0 again.
    std::map<QString, qsizetype> taken;   // how many values of each option the steps took so far
    // optionNames repeats a name for each time it was given and keeps the order of the command
    // line, which is what puts the steps in the order the user wrote them.
    for (const QString& name : parser.optionNames()) {
        const OptionRow& row = *RowNamed(table, name);
        const QString value = row.valueName.isEmpty() ? QString() : parser.values(name).value(taken[name]++);
        if (!row.accepted.isEmpty() && !row.accepted.contains(value))
            return UsageError{ShownText(QStringLiteral("unknown value '%1' for --%2; accepted: %3")
                                  .arg(value, name, Joined(row.accepted)))};
        // Has a case for every role and no default, so that a compiler that warns of unhandled
        // enumerators points out a new role left out here.
        switch (row.role) {
        case OptionRow::Role::Step:
            // "all" for these two becomes a property of the run and not a step, so its place among
            // the commands does not matter. For the other commands "all" is an ordinary value and
            // stays in the step.
            if (value == QLatin1String("all") && row.kind == Kind::Precision) {
                options.everyPrecision = true;
            } else if (value == QLatin1String("all") && row.kind == Kind::Round) {
                options.everyRounding = true;
            } else {
                // A file's name is its bytes; other values only ever show in messages.
                const bool fileName = row.mode && row.mode->fileName;
                // The value is stored first and checked from the step, so that the mode's check
                // sees it in the form the run will use.
                options.steps.push_back({row.kind, fileName ? TextToArgument(value).toStdString() : ShownText(value), row.mode});
                // The condition covers both pointers: a step that is no wide mode, or a mode
                // without a check, yields no message.
                if (const auto bad = row.mode && row.mode->check ? row.mode->check(options.steps.back().value) : std::nullopt)
                    return UsageError{*bad};
            }
            break;
        case OptionRow::Role::Wide:
            // take both checks the text and stores it in options.wide; a returned message means
            // the value was refused.
            if (const auto bad = row.setting->take(ShownText(value), options.wide))
                return UsageError{*bad};
            break;
        case OptionRow::Role::TimingSeed: {
            bool whole = false;
            // Not read through WholeNumber, because a seed may use all 64 bits:
            // 18446744073709551615 is accepted, and one more no longer converts.
            const qulonglong seed = value.toULongLong(&whole);
            if (!whole || !QRegularExpression(QStringLiteral("^[0-9]+$")).match(value).hasMatch())
                return UsageError{"bad value '" + ShownText(value) + "' for --timing-seed; accepted: a whole number"};
            options.timingSeed = seed;
            break;
        }
        case OptionRow::Role::Failures:
            if (value.isEmpty())
                return UsageError{"option '--failures' needs a file name, not an empty word"};
            options.failures = TextToArgument(value).toStdString();
            options.wide.keepEvery = true;
            break;
        case OptionRow::Role::Repeat: {
            const std::optional<int> repeat = WholeNumber(value, 1);
            if (!repeat)
                return UsageError{"bad value '" + ShownText(value) + "' for --repeat; accepted: a whole number from 1"};
            options.repeat = *repeat;
            break;
        }
        case OptionRow::Role::WarmUp:
            // The optional itself is tested, not the number in it, so "--warmup 0" is a valid
            // request for no warm-up. Left empty, it means the option was not given, which is a
            // different case from 0.
            options.warmup = WholeNumber(value, 0);
            if (!options.warmup)
                return UsageError{"bad value '" + ShownText(value) + "' for --warmup; accepted: a whole number from 0"};
            break;
        case OptionRow::Role::Output:
            if (value.isEmpty())
                return UsageError{"option '--output' needs a file name, not an empty word"};
            // Given twice, the later value stands, as for the other options that hold one value
            // here. Steps, --routine, --compare and --merge add to a list instead.
            options.output = TextToArgument(value).toStdString();
            break;
        case OptionRow::Role::Pause:
            options.pause = true;
            break;
        case OptionRow::Role::NoPause:
            options.pause = false;
            break;
        case OptionRow::Role::Quiet:
            options.quiet = true;
            break;
        case OptionRow::Role::Strict:
            options.strict = true;
            break;
        case OptionRow::Role::Locale:
            options.environmentLocale = true;
            break;
        case OptionRow::Role::Info:
            // The first of --list, --help and --version wins, so "--version --help" prints the
            // version. Parsing goes on all the same: a bad option elsewhere on the line still ends
            // in a usage error instead of the text asked for.
            if (options.info == BatchOptions::Info::None)
                options.info = row.info;
            break;
        case OptionRow::Role::Format:
            // Markdown has no reporter of its own, so the first one fills the pointer and the flag
            // tells the comparison apart. Both fields are set each time, so that a later --format
            // json also takes back an earlier markdown. Any other value has passed the accepted
            // list and is therefore a reporter's name.
            options.markdown = value == ComparisonOnlyFormat;
            options.reporter = options.markdown ? &Reporters().front() : ReporterNamed(value.toStdString());
            break;
        case OptionRow::Role::Cpu: {
            bool whole = false;
            const int cpu = value.toInt(&whole);
            if (!whole || cpu < 0 || !QRegularExpression(QStringLiteral("^[0-9]+$")).match(value).hasMatch())
                return UsageError{"bad value '" + ShownText(value) + "' for --cpu; accepted: a processor's number from 0"};
            options.cpu = cpu;
            break;
        }
        case OptionRow::Role::Plot:
            options.plot = TextToArgument(value).toStdString();
            break;
        case OptionRow::Role::Compare:
            options.compare.push_back(TextToArgument(value).toStdString());
            break;
        case OptionRow::Role::Merge:
            options.merge.push_back(TextToArgument(value).toStdString());
            break;
        case OptionRow::Role::Routine:
            options.routines.requests.push_back(TextToArgument(value).toStdString());
            break;
        case OptionRow::Role::RoutineFlags:
            options.routines.flags = TextToArgument(value).toStdString();
            break;
        case OptionRow::Role::RoutineCache:
            if (value.isEmpty())
                return UsageError{"option '--routine-cache' needs a folder's name, not an empty word"};
            options.routines.cache = TextToArgument(value).toStdString();
            break;
        case OptionRow::Role::JudgeMemory: {
            const std::optional<std::uint64_t> mib = JudgeMemoryMiB(value.toStdString());
            if (!mib)
                return UsageError{"bad value '" + ShownText(value) + "' for --judge-memory; accepted: a whole number of MiB, 0 for no limit"};
            options.routines.judgeMemoryMiB = *mib;
            break;
        }
        case OptionRow::Role::HangLimit: {
            bool number = false;
            const double seconds = value.toDouble(&number);
            // A kernel's progress moves once per sweep, about half a second: a shorter limit would cut it.
            if (!number || !(seconds >= 1 && seconds <= 3600))
                return UsageError{"bad value '" + ShownText(value) + "' for --hang-limit; accepted: seconds from 1 to 3600"};
            // The range check above keeps the product at 3600000 or less, so the conversion cannot
            // overflow. It cuts off what is below a millisecond: 1.5 gives 1500 ms and 2.0009
            // gives 2000 ms.
            options.routines.hangLimit = std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000));
            break;
        }
        case OptionRow::Role::Threshold: {
            bool number = false;
            const double percent = value.toDouble(&number);
            if (!number || !(percent >= 0) || !std::isfinite(percent))
                return UsageError{"bad value '" + ShownText(value) + "' for --threshold; accepted: a percentage from 0"};
            options.threshold = percent;
            break;
        }
        case OptionRow::Role::Relative:
            options.relative = true;
            break;
        case OptionRow::Role::AllowMissing:
            options.allowMissing = true;
            break;
        case OptionRow::Role::Results:
            if (value.isEmpty())
                return UsageError{"option '--results' needs a folder's name, not an empty word"};
            options.results = TextToArgument(value).toStdString();
            break;
        }
    }
    // The bare words come after all values given with the option itself, whatever their places on
    // the line: "--compare a b --compare c" gives a, c, b. The first file is the baseline of a
    // comparison, so it is the value of the first --compare.
    for (const QString& word : parser.positionalArguments())
        (merging ? options.merge : options.compare).push_back(TextToArgument(word).toStdString());
    if (!options.merge.empty()) {
        const QStringList given = parser.optionNames();
        // Finds the first option, in command-line order, that has no meaning for a merge: whatever
        // shapes a run, and also --compare and its own options, which RunOnly does not cover.
        const auto other = std::find_if(given.begin(), given.end(), [&](const QString& name) {
            const OptionRow::Role role = RowNamed(table, name)->role;
            return RunOnly(role) || role == OptionRow::Role::Compare || role == OptionRow::Role::Threshold || role == OptionRow::Role::Relative
                || role == OptionRow::Role::AllowMissing;
        });
        // The name is taken from the row and not from the words typed, so the message shows the
        // long name.
        if (other != given.end())
            return UsageError{"--merge runs no command: --" + RowNamed(table, *other)->name.toStdString() + " does not apply to a merge"};
    }
    // Each shard is a run of its own, and without a common seed each would draw other inputs, so
    // that their parts would not add up to one run. The test waits until after the loop because
    // --seed may follow --sample on the line.
    if (options.wide.shard && !options.wide.seed
        && std::ranges::any_of(options.steps, [](const BatchStep& step) { return step.mode && step.mode->place == WidePlace::Seed; }))
        return UsageError{"--shard with --sample needs --seed: every shard must draw the whole run's inputs"};
    if (options.wide.shard && std::ranges::none_of(options.steps, [](const BatchStep& step) { return step.mode != nullptr; }))
        return UsageError{"--shard applies to the wide checks (--exhaustive, --sample, --vectors) only"};
    if (!options.compare.empty())
        for (const QString& name : parser.optionNames())
            if (RunOnly(RowNamed(table, name)->role))
                return UsageError{"--compare runs no command: --" + RowNamed(table, name)->name.toStdString()
                    + " applies to a run, not to a comparison of its files"};
    // A single name is enough when it is a folder, which stands for the files in it. A name that
    // does not exist is no folder either and gets the same message, as does a lone "-". With two
    // names or more nothing is looked up on disk here.
    if (options.compare.size() == 1 && !QFileInfo(QFile::decodeName(QByteArray::fromStdString(options.compare.front()))).isDir())
        return UsageError{"--compare needs two files or more, or a folder"};
    if (options.markdown && options.compare.empty())
        return UsageError{"--format markdown applies to --compare only"};
    // The report goes to standard output both when --output is absent and when it is "-", so both
    // cases would mix it with the picture. Without --plot the optional is empty and does not equal
    // "-".
    if (options.plot == "-" && (!options.output || options.output == "-"))
        return UsageError{"--plot - takes standard output for the picture: give --output a file for the report"};
    // A "-" that passed the check above arrives here too, so PlotFormatFor has to know it as well
    // as the two endings.
    if (options.plot && !PlotFormatFor(*options.plot))
        return UsageError{"--plot draws a .png or a .svg file (or - for SVG on standard output), not '" + ShownBytes(*options.plot) + "'"};
    // Standard input can be read through only once, so a second "-" would find nothing left.
    if (std::count(options.compare.begin(), options.compare.end(), "-") > 1)
        return UsageError{"--compare reads standard input (-) for one file only"};
    if (options.threshold && options.compare.empty())
        return UsageError{"--threshold applies to --compare only"};
    if (options.timingSeed && std::none_of(options.steps.begin(), options.steps.end(), [](const BatchStep& step) { return step.kind == Kind::Timing; }))
        return UsageError{"--timing-seed applies to --timing only"};
    if (options.relative && options.compare.empty())
        return UsageError{"--relative applies to --compare only"};
    // Needs no test of --compare: a threshold without one has been refused a few lines above, so a
    // threshold that is still set here implies a comparison.
    if (options.allowMissing && !options.threshold)
        return UsageError{"--allow-missing applies to the gate of --compare with --threshold only"};
    // With routines requested, a step may name a candidate that does not exist until its file is
    // loaded, so the names cannot be judged yet.
    if (options.routines.requests.empty())
        if (auto bad = CheckCandidateNames(options))
            return *bad;
    return options;
}

// Compares the names with the candidates registered at the time of the call, so its answer may
// change once routines are loaded. The first step with an unknown name is reported; steps that
// select no candidate are passed over.
std::optional<UsageError> CheckCandidateNames(const BatchOptions& options)
{
    const std::vector<OptionRow> table = OptionTable();
    for (const BatchStep& step : options.steps) {
        if (step.kind != Kind::Extended && step.kind != Kind::Double && step.kind != Kind::Single)
            continue;
        // The result is used without a test for the end: OptionTable has a row for each of the
        // three kinds let through above. Removing one of those rows would break this line. The row
        // serves to name the option in the message.
        const OptionRow& row = *std::find_if(table.begin(), table.end(), [&](const OptionRow& r) { return r.kind == step.kind; });
        QStringList accepted = ItemTexts(Candidates().Of(step.kind == Kind::Extended ? InputType::Extended
                : step.kind == Kind::Double                                          ? InputType::Double
                                                                                     : InputType::Single));
        // "all" is a valid choice for Single alone: "--single all" passes, while "--double all" is
        // refused unless a candidate bears that name.
        if (step.kind == Kind::Single)
            accepted.append(QStringLiteral("all"));
        const QString value = QString::fromStdString(step.value);
        if (!accepted.contains(value))
            return UsageError{ShownText(QStringLiteral("unknown value '%1' for --%2; accepted: %3").arg(value, row.name, Joined(accepted)))};
    }
    return std::nullopt;
}

std::string BatchVersion() { return VersionText("trunc32bench-batch"); }

// Uses a parser of its own that parses nothing, so the text can be made at any time, also for an
// empty command line before ParseBatchOptions has set up its parser.
std::string BatchUsage()
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs the window's commands without a display, in the order given, and writes the report."));
    AddOptions(parser, OptionTable());
    QString text = parser.helpText();
    // Qt's first line names the program in its own way; it is replaced by a fixed one, so that the
    // text is the same however the program was started. The position of the first line break is
    // also the length of that line, so the break itself stays.
    text.replace(0, text.indexOf(u'\n'), QStringLiteral("Usage: trunc32bench-batch [options]"));
    // Qt wraps the options' descriptions, but this part is added as it stands and carries its own
    // line breaks. It is kept by hand: a change to what an exit status means has to be made here
    // too.
    text += QStringLiteral(
        "\nWith --format json, csv, junit or tap, standard output holds the document\n"
        "alone (every result is in it); progress, summaries and the grid go to standard\n"
        "error. A write that fails, to standard output or to a file, is an error. --list\n"
        "and --compare write their table, or with --format json or csv one entry per\n"
        "candidate, or per run and file; without --threshold --compare only informs\n"
        "(status 0): a CI gate needs the threshold.\n"
        "\nExit status:\n"
        "  0  every candidate the run validated passed, and nothing went wrong; a failure\n"
        "     by the checks' design (Failed* in the grid: the probe value is in range under\n"
        "     the setting and the candidate returned its truncation) passes unless --strict\n"
        "  1  a candidate failed (a \"Failed\" line was written, or --exhaustive, --sample\n"
        "     or --vectors found a disagreement), or the gate of --compare with\n"
        "     --threshold failed: a run of the first file is slower in a later one by more\n"
        "     than the threshold, the test agreeing, or missing from one (unless\n"
        "     --allow-missing); each such run is a line on standard error\n"
        "  2  bad usage, also a --develop value that does not convert, and a bad --routine\n"
        "     value: an unknown type or contract, a malformed word, a name taken, or a file\n"
        "     exporting several functions and no symbol given; an option of a run\n"
        "     (a command, --repeat, --results and the like) given with --compare; and a\n"
        "     --plot name ending neither .png nor .svg\n"
        "  3  any other error: a write to standard output or to a file failed, a command\n"
        "     raised an error (also when a candidate failed as well), or a --routine file\n"
        "     cannot be used (missing, not an x86-64 object, a compile or link error, no\n"
        "     compiler, no such function), or --plot has nothing to draw (the run timed\n"
        "     nothing, or no file compared by processor timed a reference), or the\n"
        "     --results folder cannot be made or written; and a gate that cannot judge: a\n"
        "     run with fewer than 4 rounds in either file (time both with --repeat 4 or\n"
        "     more), or with --allow-missing a later file holding no run of the first;\n"
        "     and a --merge of shards of which one is missing, given twice or of another\n"
        "     run\n");
    return text.toStdString();
}

} // namespace trunc32
