#include "batch/BatchRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <ostream>

#include "batch/ArgumentText.h"
#include "batch/CompareCommand.h"
#include "batch/CpuPinning.h"
#include "batch/ExhaustiveCommands.h"
#include "batch/ValidationGrid.h"
#include "benchmark/BenchmarkResults.h"
#include "candidates/CandidateRegistry.h"
#include "candidates/InputTypes.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Exception.h"
#include "fpcontrol/Selections.h"
#include "report/LocaleNumbers.h"
#include "report/Progress.h"
#include "report/ReportFile.h"
#include "results/PlotReport.h"
#include "results/Reporters.h"
#include "session/CommandErrors.h"
#include "session/RoutineOptions.h"
#include "session/Session.h"
#include "validation/Pause.h"
#include "validation/ValidationResults.h"

namespace trunc32 {

namespace {

using Kind = BatchStep::Kind;

// What begins every line of the runner's own on standard error.
constexpr const char* Program = "trunc32bench-batch: ";

// The session's group that a selection step selects in.
std::optional<SelectionGroup> GroupFor(Kind kind)
{
    switch (kind) {
    case Kind::Precision: return SelectionGroup::Precision;
    case Kind::Round: return SelectionGroup::Rounding;
    case Kind::Extended: return SelectionGroup::Extended;
    case Kind::Double: return SelectionGroup::Double;
    case Kind::Single: return SelectionGroup::Single;
    default: return std::nullopt;
    }
}

// The command the window's button for this step runs.
void RunCommand(Session& session, Kind kind, const std::string& target)
{
    const std::optional<InputType> type = InputTypeNamed(target);  // none for "all"
    switch (kind) {
    case Kind::Clear: session.Clear(); break;
    case Kind::Validate: type ? session.Validate(*type) : session.ValidateAll(); break;
    case Kind::Benchmark: type ? session.Benchmark(*type) : session.BenchmarkAll(); break;
    case Kind::BenchRtl: session.BenchmarkReference(*type); break;
    default: break;
    }
}

// Why a candidate failed, indented under its line.
void PrintDiagnosis(std::ostream& err, const ProgressEvent& event)
{
    for (const QString& line : event.diagnosis.split(u'\n', Qt::SkipEmptyParts))
        err << "  " << line.toStdString() << '\n';
}

// The setting the session's two selections name; a group without a selection names the field
// the word holds.
Setting CurrentSetting(const Session& session)
{
    const std::uint16_t word = Default8087CW;
    int precision = session.ItemIndex(SelectionGroup::Precision);
    for (int i = 0; precision < 0 && i < static_cast<int>(PrecisionItems.size()); ++i)
        if (PrecisionItems[static_cast<std::size_t>(i)].value == ((word >> 8) & 3))
            precision = i;
    const int rounding = session.ItemIndex(SelectionGroup::Rounding);
    return {precision, rounding < 0 ? (word >> 10) & 3 : rounding};
}

// The run's progress lines on err: a candidate started, and ended with its outcome and seconds;
// with --repeat, the round of the total before each, and from the second round on the time the
// setting's pass has left at the pace of its rounds done.
class ProgressPrinter {
public:
    ProgressPrinter(std::ostream& err, int rounds) : err_(err), rounds_(rounds) { run_.start(); }

    void operator()(const ProgressEvent& event, int round)
    {
        const std::string name = event.candidate.toStdString();
        std::string where;
        if (rounds_ > 1) {
            if (round != round_) {
                round_ = round;
                roundStarted_ = run_.elapsed();
                if (round == 0)   // the next setting's pass
                    passStarted_ = roundStarted_;
            }
            where = "round " + std::to_string(round + 1) + " of " + std::to_string(rounds_);
            if (round > 0) {
                const double perRound = static_cast<double>(roundStarted_ - passStarted_) / 1000.0 / round;
                const double left = std::max(0.0, perRound * (rounds_ - round) - static_cast<double>(run_.elapsed() - roundStarted_) / 1000.0);
                where += ", about " + QString::number(left, 'f', 0).toStdString() + " s left";
            }
            where += ": ";
        }
        switch (event.kind) {
        case ProgressEvent::Kind::CandidateStarted:
            started_[name].start();
            err_ << where << name << ": started\n";
            break;
        case ProgressEvent::Kind::CheckReached:
            break;
        case ProgressEvent::Kind::CandidateEnded: {
            const double seconds = started_[name].isValid() ? started_[name].elapsed() / 1000.0 : 0.0;
            err_ << where << name << ": " << event.detail.toStdString() << " (" << QString::number(seconds, 'f', 1).toStdString() << " s)\n";
            PrintDiagnosis(err_, event);
            break;
        }
        }
        err_.flush();
    }

private:
    std::ostream& err_;
    int rounds_;
    int round_ = 0;
    QElapsedTimer run_;
    qint64 passStarted_ = 0;    // ms into the run
    qint64 roundStarted_ = 0;
    std::map<std::string, QElapsedTimer> started_;
};

bool Timing(Kind kind) { return kind == Kind::Benchmark || kind == Kind::BenchRtl; }

} // namespace

int LoadBatchRoutines(const BatchOptions& options, std::ostream& err)
{
    int status = ExitPassed;
    const std::optional<QString> error = CommandError([&] {
        try {
            LoadAllRoutines(options.routines, Candidates());
        } catch (const RoutineOptionError&) {
            status = ExitUsage;
            throw;
        } catch (...) {
            status = ExitError;
            throw;
        }
    });
    if (error) {
        err << Program << ShownText(*error) << '\n';
        if (status == ExitUsage)
            err << "Try 'trunc32bench-batch --help'.\n";
        return status;
    }
    if (const std::optional<UsageError> bad = CheckCandidateNames(options)) {
        err << Program << bad->message << "\nTry 'trunc32bench-batch --help'.\n";
        return ExitUsage;
    }
    return ExitPassed;
}

void PrintCatalogue(std::ostream& out)
{
    for (InputType type : InputTypes) {
        out << WordOf(type) << '\n';
        for (const Candidate& candidate : Candidates().Of(type)) {
            out << "  " << candidate.name;
            if (candidate.Loaded()) {
                out << "  file " << ShownBytes(candidate.file) << ", symbol " << ShownBytes(candidate.symbol) << ", contract "
                    << candidate.contract.name << ", code";
                for (const CodeRange& range : candidate.code)
                    out << ' ' << QStringLiteral("0x%1-0x%2").arg(range.begin, 0, 16).arg(range.end, 0, 16).toStdString();
            }
            out << '\n';
        }
    }
}

namespace {

// The settings a run goes through: one pass that selects nothing, or with --precision all and
// --round all each precision, each rounding, or each of the twelve, in the twelve's order.
std::vector<Setting> SettingsToRun(const BatchOptions& options, const Session& session)
{
    std::vector<Setting> settings;
    const Setting selected = CurrentSetting(session);
    for (const Setting& setting : TwelveSettings)
        if ((options.everyPrecision || setting.precision == 0) && (options.everyRounding || setting.rounding == 0))
            settings.push_back({options.everyPrecision ? setting.precision : selected.precision,
                options.everyRounding ? setting.rounding : selected.rounding});
    return settings;
}

} // namespace

int RunBatch(Session& session, const BatchOptions& options, std::ostream& out, std::ostream& err)
{
    if (!options.compare.empty())
        return RunCompareCommand(options, out, err);
    // With a document or the picture on standard output, a person's lines go to standard error.
    const bool document = !options.reporter->followsTheReport;
    std::ostream& human = document || options.plot == "-" ? err : out;
    const auto toFile = [](const std::optional<std::string>& name) { return name && *name != "-"; };
    bool errorRaised = false;
    bool failedWritten = false;
    // What the window's error box would show.
    const auto guarded = [&err, &errorRaised](const std::function<void()>& command) {
        const std::optional<QString> error = CommandError(command);
        if (error) {
            err << Program << error->toStdString() << '\n';
            errorRaised = true;
        }
        return error;
    };

    // A value --develop cannot convert is bad usage, found before any command runs.
    for (const BatchStep& step : options.steps) {
        if (step.kind != Kind::Develop)
            continue;
        try {
            TextToExtended(QString::fromStdString(step.value));
        } catch (const Exception& error) {
            err << Program << "bad value for --develop: " << error.Message() << "\nTry 'trunc32bench-batch --help'.\n";
            return ExitUsage;
        }
    }
    // A file that cannot be written fails the run before its commands, not after them.
    for (const auto* target : {&options.output, &options.plot}) {
        if (!toFile(*target))
            continue;
        try {
            CheckReportTarget(QByteArray::fromStdString(**target));
        } catch (const std::exception& error) {
            err << Program << ShownBytes(error.what()) << '\n';
            return ExitError;
        }
    }
    if (options.cpu && !CpuAllowed(*options.cpu)) {
        err << Program << "processor " << *options.cpu << " is not one this run may use\n";
        return ExitUsage;
    }

    // Progress is printed unless --quiet, but the reasons for a failure always are.
    ProgressPrinter printer(err, options.repeat);
    int round = 0;
    const auto progress = ProgressHook().Replace([&](const ProgressEvent& event) {
        if (!options.quiet) {
            printer(event, round);
        } else if (!event.diagnosis.isEmpty()) {
            err << event.candidate.toStdString() << ": " << event.detail.toStdString() << '\n';
            PrintDiagnosis(err, event);
        }
    });
    // Pauses only with --pause: they exist so a person can watch; results don't depend on them.
    using Sleep = Seam<void(std::chrono::milliseconds)>::Function;
    const auto pauses = PauseSleep().Replace(options.pause ? PauseSleep().Current() : Sleep());

    // The results as data, beside the report's lines; a validation over several settings also
    // goes into the grid, under the pass's setting (a failing check may leave another selected).
    // A failure by the checks' design is kept and marked, and counts only with --strict.
    const bool overSettings = options.everyPrecision || options.everyRounding;
    RunRecord record;
    ValidationGrid grid;
    Setting passSetting{};
    const auto benchmarks = BenchmarkResultSink().Replace([&](const BenchmarkResult& r) { record.runs.push_back({round, r}); });
    const auto failedRuns = FailedBenchmarkSink().Replace([&](const FailedBenchmarkRun&) { failedWritten = true; });
    const auto validations = ValidationResultSink().Replace([&](const ValidationResult& r) {
        record.validations.push_back({round, r});
        const bool passed = r.outcome == QLatin1String("Passed");
        const bool byDesign = !passed && r.failure && r.failure->byDesign;
        failedWritten = failedWritten || (!passed && (!byDesign || options.strict));
        if (overSettings)
            grid.Record(r.candidate, passSetting, passed, byDesign);
    });

    WideCommands wide(options.wide, human, err, options.quiet, options.terminal, session.Cells(), record.wide);
    for (const Setting& setting : SettingsToRun(options, session)) {
        passSetting = setting;
        if (overSettings) {
            guarded([&] { session.Select(SelectionGroup::Precision, setting.precision); });
            guarded([&] { session.Select(SelectionGroup::Rounding, setting.rounding); });
        }
        for (round = 0; round < options.repeat; ++round) {
            wide.SetRound(round, options.repeat);
            for (const BatchStep& step : options.steps) {
                const CpuPin pin(options.cpu && Timing(step.kind) ? *options.cpu : -1);
                if (wide.Takes(step, CurrentSetting(session))) {
                    // run by the engine, its results printed
                } else if (const std::optional<SelectionGroup> group = GroupFor(step.kind)) {
                    // The options accept only the items' texts.
                    const int index = static_cast<int>(session.ItemTexts(*group).indexOf(QString::fromStdString(step.value)));
                    guarded([&] { session.Select(*group, index); });
                } else if (step.kind == Kind::Develop) {
                    std::int32_t result = 0;
                    DevelopRecord develop{round, step.value, std::nullopt, {}};
                    if (const std::optional<QString> error = guarded([&] { result = session.Develop(QString::fromStdString(step.value)); })) {
                        develop.error = error->toStdString();
                    } else {
                        develop.result = result;
                        human << result << '\n';
                    }
                    record.develops.push_back(std::move(develop));
                } else {
                    guarded([&] { RunCommand(session, step.kind, step.value); });
                }
            }
        }
    }

    for (InputType type : InputTypes)
        for (const Candidate& candidate : Candidates().Of(type))
            if (candidate.Loaded())
                record.routines.push_back({QString::fromStdString(candidate.name), candidate.file, candidate.symbol, candidate.contract.name});
    record.context = GatherContext(QCoreApplication::applicationFilePath(), options.cpu, options.pause);
    // A pipeline may start the reader of a FIFO late: the runner waits for it, and says so.
    SaveOptions saveOptions;
    saveOptions.waiting = [&err](const QString& note) {
        err << Program << note.toStdString() << std::endl;
    };
    saveOptions.leftover = saveOptions.waiting;
    const auto write = [&](const std::optional<std::string>& name, const auto& writer) {
        try {
            writer(QByteArray::fromStdString(*name));
        } catch (const std::exception& error) {
            err << Program << ShownBytes(error.what()) << '\n';
            errorRaised = true;
        }
    };
    const QStringList lines = session.Report().Lines();
    if (document) {
        const QByteArray bytes = options.reporter->format(record);
        if (toFile(options.output))
            write(options.output, [&](const QByteArray& name) { WriteFileBytes(name, bytes, saveOptions); });
        else
            out.write(bytes.constData(), bytes.size());
    } else {
        if (toFile(options.output))
            write(options.output, [&](const QByteArray& name) { WriteReportFile(name, lines, saveOptions); });
        else
            for (const QString& line : lines)
                out << line.toStdString() << '\n';
        // The statistics beside the report, whose lines stay the window's.
        if (!record.runs.empty())
            human << '\n' << options.reporter->format(record).toStdString();
    }
    if (overSettings && !grid.IsEmpty()) {
        human << '\n';
        grid.Print(human);
    }
    if (toFile(options.plot)) {
        write(options.plot, [&](const QByteArray& name) { WriteFileBytes(name, PlotReport(record), saveOptions); });
    } else if (options.plot) {
        const QByteArray svg = PlotReport(record);
        out.write(svg.constData(), svg.size());
    }
    out.flush();
    errorRaised = errorRaised || wide.errorRaised();
    failedWritten = failedWritten || wide.failed();
    if (errorRaised)
        return ExitError;
    return failedWritten ? ExitFailed : ExitPassed;
}

} // namespace trunc32
