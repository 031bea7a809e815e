#include "batch/RunSteps.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <ostream>

#include "batch/CpuPinning.h"
#include "batch/ProbeCommand.h"
#include "batch/ProgressPrinter.h"
#include "batch/RunOutput.h"
#include "batch/RunStatus.h"
#include "batch/WidePrinter.h"
#include "candidates/CandidateRegistry.h"
#include "candidates/ShownBytes.h"
#include "judge/Judge.h"
#include "report/SettingNames.h"
#include "routines/ElfObject.h"
#include "session/CommandErrors.h"
#include "session/Session.h"
#include "validation/suite/Pause.h"
#include "validation/wide/ContentDigest.h"

namespace trunc32 {

namespace {

using Kind = BatchStep::Kind;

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

bool Timing(Kind kind) { return kind == Kind::Benchmark || kind == Kind::BenchRtl; }

// The settings a run goes through: one pass that selects nothing, or with --precision all and
// --round all each precision, each rounding, or each of the twelve, in the twelve's order.
std::vector<Setting> SettingsToRun(const BatchOptions& options, const Session& session)
{
    std::vector<Setting> settings;
    const Setting selected = session.SettingToRun();
    for (const Setting& setting : TwelveSettings)
        if ((options.everyPrecision || setting.precision == 0) && (options.everyRounding || setting.rounding == 0))
            settings.push_back({options.everyPrecision ? setting.precision : selected.precision,
                options.everyRounding ? setting.rounding : selected.rounding});
    return settings;
}

// The digest of a loaded routine's executable bytes: the code its checks ran, wherever its file
// lay. A judged routine's are read from the copy its judge processes open: this process never
// maps it.
std::string CodeHash(const Candidate& candidate)
{
    ContentDigest digest;
    if (candidate.Judged()) {
        const std::string bytes = ReadExecutableBytes(candidate.object, candidate.file);
        digest.Add(bytes.data(), bytes.size());
    } else {
        for (const CodeRange& range : candidate.code)
            digest.Add(reinterpret_cast<const void*>(range.begin), range.end - range.begin);
    }
    return digest.Hex();
}

// Where a loaded routine among the candidates came from.
void RecordOrigins(RunRecord& record)
{
    for (InputType type : InputTypes)
        for (const Candidate& candidate : Candidates().Of(type))
            if (candidate.Loaded())
                record.routines.push_back(
                    {QString::fromStdString(candidate.name), candidate.file, candidate.symbol, candidate.contract.name, CodeHash(candidate)});
}

// What a warm-up round changes and the timed rounds must not see: the selections, the report.
struct WarmUpState {
    std::array<int, SelectionGroups.size()> selected{};
    QStringList lines;
    QStringList notes;
};

WarmUpState SavedState(Session& session)
{
    WarmUpState state;
    for (std::size_t i = 0; i < SelectionGroups.size(); ++i)
        state.selected[i] = session.ItemIndex(SelectionGroups[i]);
    state.lines = session.Report().Lines();
    for (int line = 0; line < session.Report().Count(); ++line)
        state.notes.append(session.Report().LineNote(line));
    return state;
}

void Restore(Session& session, const WarmUpState& state)
{
    ReportModel& report = session.Report();
    report.Clear();
    for (qsizetype line = 0; line < state.lines.size(); ++line) {
        report.Append(state.lines[line]);
        report.SetLineNote(static_cast<int>(line), state.notes[line]);
    }
    for (std::size_t i = 0; i < SelectionGroups.size(); ++i)
        session.Select(SelectionGroups[i], state.selected[i]);
}

// A wide step, run by the session over the active candidates. Running out of threads or memory
// ends it with an error, not the program: the error prints to err and goes into the record.
void RunWide(Session& session, const WideMode& mode, WideRequest request, std::ostream& err, RunRecord& record)
{
    std::string error;
    try {
        session.RunWide(mode, request);
        return;
    } catch (const std::bad_alloc&) {
        error = std::string("out of memory: ") + std::strerror(ENOMEM);
    } catch (const std::exception& raised) {
        error = ShownBytes(raised.what());
    }
    err << Program << error << '\n';
    record.errors.push_back(error);
}

// A --timing step: every candidate of the type (or of all) under the setting in force; the seed
// said before the run, so that a run cut short can be repeated. A loaded routine the judge could
// not bring back goes to routineFailed, and the others' timings stay.
void RunTiming(Session& session, const std::string& target, std::optional<std::uint64_t> seed, std::ostream& human, RunRecord& record,
    const std::function<void(const std::string&)>& routineFailed)
{
    const std::uint64_t order = seed.value_or(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    human << "timing " << target << " candidates, seed " << order << '\n';
    const SettingNames setting = SettingInForce();
    for (TimingResult& result : session.Time(InputTypeNamed(target), order, routineFailed))
        record.timings.push_back({setting, std::move(result)});
}

} // namespace

void RunSteps(Session& session, const BatchOptions& options, std::ostream& human, std::ostream& err, RunRecord& record, ValidationGrid& grid)
{
    ProgressPrinter printer(err, options.repeat, options.quiet, options.terminal);
    // What the window's error box would show.
    // A loaded routine's verdict is its failure, not the run's error.
    const auto guarded = [&err, &record, &printer](const std::function<void()>& command) {
        bool routineFailed = false;
        const std::optional<QString> error = CommandError([&] {
            try {
                command();
            } catch (const RoutineFailed&) {
                routineFailed = true;
                throw;
            }
        });
        if (error) {
            printer.Finish();
            err << Program << error->toStdString() << '\n';
            (routineFailed ? record.routineFailures : record.errors).push_back(error->toStdString());
        }
        return error;
    };
    // Pauses only with --pause: they exist so a person can watch; results don't depend on them.
    using Sleep = Seam<void(std::chrono::milliseconds)>::Function;
    const auto pauses = PauseSleep().Replace(options.pause ? PauseSleep().Current() : Sleep());

    // The results as data, beside the report's lines; a validation over several settings also
    // goes into the grid, under the pass's setting (a failing check may leave another selected).
    // A warm-up round's timings go nowhere.
    const bool overSettings = options.everyPrecision || options.everyRounding;
    // The wide checks run in the first timed round only: their lines name no round.
    WidePrinter widePrinter(human, err, options.quiet, options.terminal, 1);
    const WideRunSettings wideSettings = WithThreadsCut(options.wide, err);
    int round = 0;
    bool warmingUp = false;
    Setting passSetting{};
    ResultSinks sinks;
    sinks.progress = [&](const ProgressEvent& event) {
        if (!widePrinter.Print(event, round))
            printer(event);
    };
    sinks.benchmark = [&](const BenchmarkResult& r) {
        if (!warmingUp)
            record.runs.push_back({round, r});
    };
    sinks.failedBenchmark = [&](const FailedBenchmarkRun& r) {
        if (!warmingUp)
            record.failedRuns.push_back({round, r});
    };
    sinks.validation = [&](const ValidationResult& r) {
        record.validations.push_back({round, r});
        if (r.mode != ValidationMode::Suite)
            widePrinter.Print(r);
        else if (overSettings)
            grid.Record(QString::fromStdString(r.candidate), passSetting, r.outcome);
    };
    session.SetSinks(std::move(sinks));
    // The sinks hold this run's locals.
    const auto unhooked = qScopeGuard([&session] { session.SetSinks({}); });

    bool everySingle = false;   // --single all: --exhaustive over every Single candidate
    // One round of the steps: the first timed round runs them all, a warm-up round and a later
    // timed round only the selections (which steer the timings) and the timings.
    const auto runRound = [&](bool everyStep) {
        for (const BatchStep& step : options.steps) {
            if (step.kind == Kind::Single)
                everySingle = step.value == "all";
            if (!everyStep && !Timing(step.kind) && !GroupFor(step.kind))
                continue;
            const CpuPin pin(options.cpu && (Timing(step.kind) || step.kind == Kind::Timing) ? *options.cpu : -1);
            if (step.kind == Kind::Wide) {
                RunWide(session, *step.mode, {step.value, wideSettings, everySingle ? std::optional(InputType::Single) : std::nullopt}, err, record);
            } else if (everySingle && step.kind == Kind::Single) {
                // not a selection: the wide steps take it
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
            } else if (step.kind == Kind::Timing) {
                guarded([&] {
                    RunTiming(session, step.value, options.timingSeed, human, record, [&](const std::string& failure) {
                        printer.Finish();
                        err << Program << failure << '\n';
                        record.routineFailures.push_back(failure);
                    });
                });
            } else if (step.kind == Kind::Probe) {
                guarded([&] { record.probes.push_back(RunProbe(session.Cells(), session.SelectedSetting(), step.value, round, human)); });
            } else {
                guarded([&] { RunCommand(session, step.kind, step.value); });
                printer.Finish();
            }
        }
    };
    const bool timed = std::ranges::any_of(options.steps, [](const BatchStep& step) { return Timing(step.kind); });
    const int warmUps = timed ? WarmUpRounds(options) : 0;
    for (const Setting& setting : SettingsToRun(options, session)) {
        passSetting = setting;
        if (overSettings) {
            guarded([&] { session.Select(SelectionGroup::Precision, setting.precision); });
            guarded([&] { session.Select(SelectionGroup::Rounding, setting.rounding); });
        }
        if (warmUps > 0) {
            // The round starts where the warm-up found the selections and the report.
            const WarmUpState before = SavedState(session);
            warmingUp = true;
            for (int warmUp = 0; warmUp < warmUps; ++warmUp) {
                printer.WarmUpRound(warmUp, warmUps);
                runRound(false);
            }
            warmingUp = false;
            guarded([&] { Restore(session, before); });
        }
        for (round = 0; round < options.repeat; ++round) {
            printer.TimedRound(round);
            runRound(round == 0);
        }
    }
    RecordOrigins(record);
    record.context = GatherContext(QCoreApplication::applicationFilePath(), options.cpu, options.pause);
}

} // namespace trunc32
