// The validation engine's suites timed against a yardstick that makes the same calls: each type's
// suite on its GYB entry (which runs no FLDCW of its own, whose cost swings with code placement on
// some processors), then Validate All. The engine runs through a front end of this file's own,
// without pauses; the yardstick is HandSuite. Before any timing, both run once with counting
// candidates in the slots, and must make the same calls on the same values in the same order;
// otherwise the row gets no ratio. Runs alternate, and the medians are shown.
//
//   validation_suite_bench [--runs N] [extended | double | single | all | a candidate's name]...

#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/CountingRoutines.h"
#include "bench/HandSuite.h"
#include "bench/ProcessorName.h"
#include "benchmark/Statistics.h"
#include "candidates/ActiveCandidates.h"
#include "candidates/CandidateRegistry.h"
#include "fpcontrol/FaultRecovery.h"
#include "fpcontrol/Selections.h"
#include "validation/suite/Pause.h"
#include "validation/suite/ValidationCommands.h"

using namespace trunc32;

namespace {

// Entry i of the type's catalogue into its slot, or behind the counting candidate there.
void PutInSlot(InputType type, int entry, bool counting)
{
    WithValueType(type, [entry, counting]<class T>() {
        const auto routine = Candidates().RoutineAt<T>(static_cast<std::size_t>(entry));
        if (counting) {
            *CountingRow<T>::Target = routine;
            *SlotCells().Of<T>() = CountingRow<T>::Routine;
        } else {
            *SlotCells().Of<T>() = routine;
        }
    });
}

int CatalogueSize(InputType type)
{
    return static_cast<int>(Candidates().Of(type).size());
}

QString EntryName(InputType type, int entry)
{
    return QString::fromStdString(Candidates().Of(type)[static_cast<std::size_t>(entry)].name);
}

// Extended, rmNearest: what the start-up word selects.
constexpr Setting StartUpSetting{2, 0};

// A front end without a window: a selection applies its field through the handlers' own calls,
// and only when it changes, as a click on a group's item does; a catalogue selection puts the
// entry into its slot; lines go into a list; nothing repaints.
class HeadlessFrontEnd {
public:
    explicit HeadlessFrontEnd(bool counting) : counting_(counting) {}

    void SelectEntry(InputType type, int entry)
    {
        selected_[static_cast<std::size_t>(type)] = entry;
        PutInSlot(type, entry, counting_);
    }

    ValidationFrontEnd Seams() { return {Checks(), Report(), Catalogue(), [](bool) {}}; }

    QStringList lines;

private:
    CheckContext Checks()
    {
        CheckContext context{
            [this] { return setting_; },
            [this](const Setting& setting) {
                if (setting.precision != setting_.precision)
                    ApplyPrecisionSelection(setting.precision);
                if (setting.rounding != setting_.rounding)
                    ApplyRoundingSelection(setting.rounding);
                setting_ = setting;
            },
            [] {},
            [](std::int32_t) {},
        };
        context.cells = SlotCells();
        return context;
    }

    ReportSink Report()
    {
        return {[this](const QString& line) { lines.append(line); }, [] {}};
    }

    CatalogueSelection Catalogue()
    {
        return {
            [](InputType type) { return CatalogueSize(type); },
            [this](InputType type) { return EntryName(type, selected_[static_cast<std::size_t>(type)]); },
            [](InputType type, int entry) { return EntryName(type, entry); },
            [this](InputType type, int entry) { SelectEntry(type, entry); },
        };
    }

    bool counting_;
    Setting setting_ = StartUpSetting;
    std::array<int, 3> selected_{};
};

// What one run of a row does, and the lines its engine run must write.
struct Row {
    const char* name;
    QString candidate;
    std::function<QStringList(bool counting)> engine;
    std::function<std::uint64_t(bool counting)> hand;
    QStringList expectedLines;
};

// The type's suite on one entry, by default its GYB entry.
Row TypeRow(InputType type, const char* name, int entry = -1)
{
    if (entry < 0)
        entry = CatalogueSize(type) - 1;
    const QString candidate = EntryName(type, entry);
    return {name, candidate,
        [type, entry](bool counting) {
            HeadlessFrontEnd frontEnd(counting);
            frontEnd.SelectEntry(type, entry);
            ValidateActiveCandidate(frontEnd.Seams(), type);
            return frontEnd.lines;
        },
        [type, entry](bool counting) {
            PutInSlot(type, entry, counting);
            return HandSuite(type);
        },
        {candidate + QStringLiteral("\tPassed")}};
}

Row AllRow()
{
    QStringList expected;
    for (InputType type : InputTypes)
        for (int i = 0; i < CatalogueSize(type); ++i)
            expected.append(EntryName(type, i) + QStringLiteral("\tPassed"));
    return {"all", QStringLiteral("Validate All"),
        [](bool counting) {
            HeadlessFrontEnd frontEnd(counting);
            ValidateAll(frontEnd.Seams());
            return frontEnd.lines;
        },
        [](bool counting) {
            std::uint64_t values = 0;
            for (InputType type : InputTypes)
                for (int i = 0; i < CatalogueSize(type); ++i) {
                    PutInSlot(type, i, counting);
                    values += HandSuite(type);
                }
            return values;
        },
        expected};
}

// The suite of the candidate of this name, if there is one.
std::optional<Row> EntryRow(const std::string& name)
{
    for (InputType type : InputTypes)
        for (int i = 0; i < CatalogueSize(type); ++i)
            if (EntryName(type, i).toStdString() == name)
                return TypeRow(type, WordOf(type).data(), i);
    return std::nullopt;
}

template <class Run> double Seconds(Run run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool SameOutcome(const Row& row, const QStringList& lines)
{
    if (lines == row.expectedLines)
        return true;
    std::printf("%-9s the engine wrote:\n", row.name);
    for (const QString& line : lines)
        std::printf("            %s\n", line.toLatin1().constData());
    return false;
}

// One engine run and one yardstick run with counting candidates: the same calls, or false.
bool SameCalls(const Row& row)
{
    CountedCalls = {};
    if (!SameOutcome(row, row.engine(true)))
        return false;
    const CallRecord engine = CountedCalls;
    CountedCalls = {};
    const std::uint64_t values = row.hand(true);
    const CallRecord hand = CountedCalls;
    if (engine == hand && engine.count > 0)
        return true;
    std::printf("%-9s different calls: engine %llu (hash %016llx), yardstick %llu (hash %016llx, %llu values)\n", row.name,
        static_cast<unsigned long long>(engine.count), static_cast<unsigned long long>(engine.hash),
        static_cast<unsigned long long>(hand.count), static_cast<unsigned long long>(hand.hash),
        static_cast<unsigned long long>(values));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    StartFloatingPointControl();
    const auto noPauses = PauseSleep().Replace({});

    int runs = 5;
    std::vector<Row> rows;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (argument == "extended")
            rows.push_back(TypeRow(InputType::Extended, "Extended"));
        else if (argument == "double")
            rows.push_back(TypeRow(InputType::Double, "Double"));
        else if (argument == "single")
            rows.push_back(TypeRow(InputType::Single, "Single"));
        else if (argument == "all")
            rows.push_back(AllRow());
        else if (const auto row = EntryRow(argument))
            rows.push_back(*row);
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [extended | double | single | all | a candidate's name]...\n", argv[0]);
            return 2;
        }
    }
    if (rows.empty())
        rows = {TypeRow(InputType::Extended, "Extended"), TypeRow(InputType::Double, "Double"),
            TypeRow(InputType::Single, "Single"), AllRow()};

    int status = 0;
    std::printf("Processor: %s\n", ProcessorText().c_str());
    std::printf("%-9s %-25s %11s %9s %9s %7s  %s\n", "suite", "candidate", "calls", "engine s", "hand s", "ratio",
        "ratio of each run");
    for (const Row& row : rows) {
        if (!SameCalls(row)) {
            status = 1;
            continue;
        }
        const std::uint64_t calls = CountedCalls.count;
        std::vector<double> engine, hand, ratios;
        for (int run = 0; run < runs; ++run) {
            QStringList lines;
            engine.push_back(Seconds([&] { lines = row.engine(false); }));
            hand.push_back(Seconds([&] { row.hand(false); }));
            ratios.push_back(engine.back() / hand.back());
            if (!SameOutcome(row, lines))
                return 1;
        }
        std::string each;
        for (double ratio : ratios)
            each += QString::number(ratio, 'f', 3).toStdString() + " ";
        std::printf("%-9s %-25s %11llu %9.3f %9.3f %7.3f  %s\n", row.name, row.candidate.toLatin1().constData(),
            static_cast<unsigned long long>(calls), Median(engine), Median(hand), Median(ratios), each.c_str());
        std::fflush(stdout);
    }
    return status;
}
