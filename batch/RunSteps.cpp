#include "batch/RunSteps.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <functional>
#include <optional>
#include <ostream>

#include "batch/CpuPinning.h"
#include "batch/ExhaustiveCommands.h"
#include "batch/ProbeCommand.h"
#include "batch/ProgressPrinter.h"
#include "batch/RunOutput.h"
#include "batch/RunStatus.h"
#include "candidates/CandidateRegistry.h"
#include "fpcontrol/ControlWord.h"
#include "session/CommandErrors.h"
#include "session/Session.h"
#include "validation/suite/Pause.h"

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

// Where a loaded routine among the candidates came from.
void RecordOrigins(RunRecord& record)
{
    for (InputType type : InputTypes)
        for (const Candidate& candidate : Candidates().Of(type))
            if (candidate.Loaded())
                record.routines.push_back({QString::fromStdString(candidate.name), candidate.file, candidate.symbol, candidate.contract.name});
}

} // namespace

void RunSteps(Session& session, const BatchOptions& options, std::ostream& human, std::ostream& err, RunRecord& record, ValidationGrid& grid)
{
    // What the window's error box would show.
    const auto guarded = [&err, &record](const std::function<void()>& command) {
        const std::optional<QString> error = CommandError(command);
        if (error) {
            err << Program << error->toStdString() << '\n';
            record.errors.push_back(error->toStdString());
        }
        return error;
    };
    // Pauses only with --pause: they exist so a person can watch; results don't depend on them.
    using Sleep = Seam<void(std::chrono::milliseconds)>::Function;
    const auto pauses = PauseSleep().Replace(options.pause ? PauseSleep().Current() : Sleep());

    // The results as data, beside the report's lines; a validation over several settings also
    // goes into the grid, under the pass's setting (a failing check may leave another selected).
    const bool overSettings = options.everyPrecision || options.everyRounding;
    ProgressPrinter printer(err, options.repeat, options.quiet);
    int round = 0;
    Setting passSetting{};
    ResultSinks sinks;
    sinks.progress = [&](const ProgressEvent& event) { printer(event, round); };
    sinks.benchmark = [&](const BenchmarkResult& r) { record.runs.push_back({round, r}); };
    sinks.failedBenchmark = [&](const FailedBenchmarkRun& r) { record.failedRuns.push_back({round, r}); };
    sinks.validation = [&](const ValidationResult& r) {
        record.validations.push_back({round, r});
        if (overSettings)
            grid.Record(QString::fromStdString(r.candidate), passSetting, r.outcome);
    };
    session.SetSinks(std::move(sinks));
    // The sinks hold this run's locals.
    const auto unhooked = qScopeGuard([&session] { session.SetSinks({}); });

    WideCommands wide(options.wide, human, err, options.quiet, options.terminal, session.Cells(), record);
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
                } else if (step.kind == Kind::Probe) {
                    guarded([&] { record.probes.push_back(RunProbe(session.Cells(), step.value, round, human)); });
                } else {
                    guarded([&] { RunCommand(session, step.kind, step.value); });
                }
            }
        }
    }
    RecordOrigins(record);
    record.context = GatherContext(QCoreApplication::applicationFilePath(), options.cpu, options.pause);
}

} // namespace trunc32
