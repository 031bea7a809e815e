#include "session/Session.h"

#include <xmmintrin.h>

#include <filesystem>

#include "benchmark/KernelTable.h"
#include "candidates/CandidateRegistry.h"
#include "candidates/Invokers.h"
#include "candidates/ShownBytes.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Exception.h"
#include "report/LocaleNumbers.h"
#include "report/Processors.h"
#include "report/ReportOrdering.h"
#include "session/CandidateTiming.h"
#include "session/CommandErrors.h"
#include "session/ItemTexts.h"
#include "session/Judging.h"
#include "validation/suite/ValidationChecks.h"
#include "validation/wide/WideValidation.h"

namespace trunc32 {

namespace {

std::size_t At(SelectionGroup group) { return static_cast<std::size_t>(group); }

// Undoes GroupOf by position: Double is 3 and Extended 2, so Double gives input type 1. Both enums
// must list the types in the same order. The subtraction is unsigned and would wrap for Precision
// or Rounding, so callers rule these out first.
InputType TypeOfGroup(SelectionGroup group) { return static_cast<InputType>(At(group) - At(SelectionGroup::Extended)); }

// Lets a view leave a callback empty: calling an empty std::function would throw
// std::bad_function_call.
template <class F> void Call(const F& f, auto&&... args)
{
    if (f)
        f(std::forward<decltype(args)>(args)...);
}

// A stop point: the command ends here when the view asks for it.
void StopIfRequested(const Session::View& view)
{
    if (view.stopRequested && view.stopRequested())
        throw CommandStopped{};
}

void RepaintAndStopIfRequested(const Session::View& view)
{
    Call(view.repaint);
    StopIfRequested(view);
}

} // namespace

JudgeEvents Session::JudgeEventsOf(const ProgressSink& progress)
{
    JudgeEvents events;
    events.progress = progress;
    events.select = [this](const Setting& setting) {
        Select(SelectionGroup::Precision, setting.precision);
        Select(SelectionGroup::Rounding, setting.rounding);
    };
    events.probeResult = [this](std::int32_t result) { Call(view_.showResult, QString::number(result)); };
    events.showResult = [this](const QString& text) { Call(view_.showResult, text); };
    events.output = ShowRoutineOutput;
    events.stopRequested = [this] {
        Call(view_.repaint);
        return view_.stopRequested && view_.stopRequested();
    };
    return events;
}

JudgeStart Session::JudgeStartWith(const std::vector<const Candidate*>& routines) const
{
    return StartOfJob(SelectedSetting(), cells_, routines);
}

SelectionGroup GroupOf(InputType type) { return static_cast<SelectionGroup>(At(SelectionGroup::Extended) + static_cast<std::size_t>(type)); }

Session::Session(RoutineCells cells) : cells_(cells), index_{2, 0, 0, 0, 0} {}

void Session::Start()
{
    // Apply and not Select, since Select does nothing when the index is unchanged, as it is in a
    // new session.
    Apply(SelectionGroup::Precision);
    Apply(SelectionGroup::Rounding);
    StartSlotsAndReport();
}

void Session::StartSlotsAndReport()
{
    // Writes candidate 0 whatever index_ says and leaves index_ alone, so a cell and its selection
    // can differ afterwards.
    for (InputType type : InputTypes)
        WithValueType(type, [this]<class T>() { *cells_.Of<T>() = Candidates().RoutineAt<T>(0); });
    report_.Clear();
}

QStringList Session::ItemTexts(SelectionGroup group) const
{
    switch (group) {
    case SelectionGroup::Precision: return trunc32::ItemTexts(PrecisionItems);
    case SelectionGroup::Rounding: return trunc32::ItemTexts(RoundingItems);
    default: return trunc32::ItemTexts(Candidates().Of(TypeOfGroup(group)));
    }
}

int Session::ItemCount(SelectionGroup group) const
{
    switch (group) {
    case SelectionGroup::Precision: return static_cast<int>(PrecisionItems.size());
    case SelectionGroup::Rounding: return static_cast<int>(RoundingItems.size());
    default: return static_cast<int>(Candidates().Of(TypeOfGroup(group)).size());
    }
}

QString Session::SelectedText(SelectionGroup group) const
{
    const int index = ItemIndex(group);
    return index >= 0 && index < ItemCount(group) ? ItemTexts(group)[index] : QString();
}

void Session::Hold(SelectionGroup group, int index)
{
    index_[At(group)] = index >= 0 && index < ItemCount(group) ? index : -1;
}

void Session::Select(SelectionGroup group, int index)
{
    const int wanted = index >= 0 && index < ItemCount(group) ? index : -1;
    // Selecting the item already selected does not write its field or cell again.
    if (wanted == ItemIndex(group))
        return;
    // Stored before the view hears of it, so a view that calls Select back with the same index
    // returns at the test above. If Apply then throws, the new index stays.
    index_[At(group)] = wanted;
    Call(view_.showSelection, group, wanted);
    Apply(group);
}

void Session::Apply(SelectionGroup group)
{
    const int index = ItemIndex(group);
    if (group == SelectionGroup::Precision) {
        ApplyPrecisionSelection(index);
    } else if (group == SelectionGroup::Rounding) {
        ApplyRoundingSelection(index);
    } else {
        const InputType type = TypeOfGroup(group);
        // Catches -1, which would become a huge std::size_t below, and an index past the end
        // should the list be shorter than when it was stored.
        if (index < 0 || index >= ItemCount(group))
            throw Exception("Invalid function selected");
        WithValueType(type, [&]<class T>() { *cells_.Of<T>() = Candidates().RoutineAt<T>(static_cast<std::size_t>(index)); });
    }
}

Setting Session::SelectedSetting() const { return {ItemIndex(SelectionGroup::Precision), ItemIndex(SelectionGroup::Rounding)}; }

Setting Session::SettingToRun() const
{
    const std::uint16_t word = Default8087CW;
    int precision = ItemIndex(SelectionGroup::Precision);
    for (int i = 0; precision < 0 && i < static_cast<int>(PrecisionItems.size()); ++i)
        if (PrecisionItems[static_cast<std::size_t>(i)].value == ((word >> 8) & 3))
            precision = i;
    const int rounding = ItemIndex(SelectionGroup::Rounding);
    return {precision, rounding < 0 ? (word >> 10) & 3 : rounding};
}

CheckContext Session::Checks()
{
    CheckContext context;
    context.selected = [this] { return SelectedSetting(); };
    context.select = [this](const Setting& setting) {
        Select(SelectionGroup::Precision, setting.precision);
        Select(SelectionGroup::Rounding, setting.rounding);
    };
    context.repaint = [this] { RepaintAndStopIfRequested(view_); };
    context.showProbeResult = [this](std::int32_t result) { Call(view_.showResult, QString::number(result)); };
    context.cells = cells_;
    // The selected entry's, while the cell holds its routine; else the entry that holds the cell's.
    context.contract = [this](InputType type) {
        return WithValueType(type, [&]<class T>() {
            const RoutineOf<T> routine = *cells_.Of<T>();
            const auto& entries = Candidates().Of(type);
            const int index = ItemIndex(GroupOf(type));
            if (index >= 0 && static_cast<std::size_t>(index) < entries.size() && entries[static_cast<std::size_t>(index)].routine == AnyRoutine(routine))
                return entries[static_cast<std::size_t>(index)].contract;
            return RegisteredContract(routine);
        });
    };
    return context;
}

namespace {

ReportSink SinkOf(ReportModel& report, const Session::View& view)
{
    return {[&report](const QString& line) { report.Append(line); }, [&view] { RepaintAndStopIfRequested(view); },
        [&view] { StopIfRequested(view); }};
}

CatalogueSelection CatalogueOf(Session& session)
{
    return {
        [&session](InputType type) { return session.ItemCount(GroupOf(type)); },
        [&session](InputType type) { return session.SelectedText(GroupOf(type)); },
        [&session](InputType type, int i) { return session.ItemTexts(GroupOf(type)).value(i); },
        [&session](InputType type, int i) { session.Select(GroupOf(type), i); },
    };
}

} // namespace

ValidationFrontEnd Session::Validation()
{
    ValidationFrontEnd frontEnd{Checks(), SinkOf(report_, view_), CatalogueOf(*this), [this](bool passed) { Call(view_.showOutcome, passed); },
        [this](const Diagnosis& diagnosis) { report_.SetLineNote(report_.Count() - 1, QString::fromStdString(DiagnosisText(diagnosis))); },
        sinks_.validation, sinks_.progress};
    frontEnd.judgedSuite = [this](InputType type, const QString&, SuiteRecord& record) -> std::optional<bool> {
        const Candidate* loaded = LoadedInCell(cells_, type);
        if (!loaded)
            return std::nullopt;
        const Setting setting = SelectedSetting();
        try {
            return JudgeSuite(JudgeStartWith({loaded}), type, record, JudgeEventsOf(sinks_.progress));
        } catch (const RoutineFailed& failure) {
            record.failure = DiagnosisOf(failure.Verdict(), setting, loaded->contract.name);
            return false;
        }
    };
    return frontEnd;
}

BenchmarkFrontEnd Session::Benchmarks()
{
    BenchmarkFrontEnd frontEnd{
        [this](const QString& text) { Call(view_.showResult, text); },
        [this](const QString& score) { Call(view_.showScore, score); },
        SinkOf(report_, view_),
        CatalogueOf(*this),
        [this] {
            SortReportByType(report_);
            SortReportByScore(report_);
        },
    };
    frontEnd.cells = cells_;
    frontEnd.takeResult = sinks_.benchmark;
    frontEnd.takeFailure = sinks_.failedBenchmark;
    frontEnd.progress = sinks_.progress;
    frontEnd.judgedKernel = [this](const KernelRow& kernel, const QString&) -> std::optional<KernelRun> {
        const Candidate* loaded = LoadedInCell(cells_, kernel.type);
        if (!loaded)
            return std::nullopt;
        return JudgeKernel(JudgeStartWith({loaded}), kernel.name, JudgeEventsOf(sinks_.progress));
    };
    return frontEnd;
}

void Session::Validate(InputType type) { ValidateActiveCandidate(Validation(), type); }
void Session::ValidateAll() { trunc32::ValidateAll(Validation()); }
void Session::Benchmark(InputType type) { BenchmarkActiveCandidate(Benchmarks(), KernelFor(type, KernelKind::Candidate)); }
void Session::BenchmarkReference(InputType type) { trunc32::BenchmarkReference(Benchmarks(), KernelFor(type, KernelKind::Reference)); }
void Session::BenchmarkAll() { trunc32::BenchmarkAll(Benchmarks()); }

std::int32_t Session::Develop(const QString& text)
{
    const Extended x = TextToExtended(text);
    const Candidate* loaded = LoadedInCell(cells_, InputType::Extended);
    const std::int32_t result = loaded ? JudgeDevelop(JudgeStartWith({loaded}), x, JudgeEventsOf(sinks_.progress)) : Invoke(*cells_.extended, x);
    Call(view_.showResult, QString::number(result));
    return result;
}

namespace {

bool IsRegularFile(const std::string& name)
{
    std::error_code error;
    return name != "-" && std::filesystem::is_regular_file(name, error);
}

// The routine in the type's cell, named by its registry entry.
NamedRoutine ActiveRoutine(const RoutineCells& cells, InputType type)
{
    return WithValueType(type, [&cells]<class T>() -> NamedRoutine {
        const RoutineOf<T> routine = *cells.Of<T>();
        for (const Candidate& candidate : Candidates().Of(InputTypeRow<T>::Type))
            if (std::get<RoutineOf<T>>(candidate.routine) == routine)
                return {candidate.name, routine, candidate.contract};
        return {"the active " + std::string(InputTypeRow<T>::Word) + " candidate", routine};
    });
}

} // namespace

void Session::RunWide(const WideMode& mode, const WideRequest& request)
{
    const WideRunSettings& settings = request.settings;
    WideOptions options;
    options.settings = {SettingToRun()};
    options.threads = settings.threads != 0 ? settings.threads : UsableProcessors();
    options.maxDisagreements = settings.maxDisagreements;
    options.keepEvery = settings.keepEvery;
    options.refusals = settings.refusals;
    options.baseWord = Default8087CW;
    options.mxcsr = _mm_getcsr();
    const ProgressSink& progress = sinks_.progress;
    if (progress)
        options.progress = [&progress](const NamedRoutine& candidate, const Setting& setting, const WideProgress& p) {
            progress({ProgressEvent::Kind::InputsChecked, QString::fromStdString(candidate.name), QString::fromStdString(SettingName(setting)),
                {}, p.done, p.total, p.seconds});
        };
    const auto say = [&progress](ProgressEvent::Kind kind) {
        return [&progress, kind](const std::string& text) { ReportProgress(progress, kind, {}, QString::fromStdString(text)); };
    };
    // A loaded routine's run goes to a judge process: the whole run when it is the active
    // candidate a mode asks for, and one run of its own, after the built-ins', when the request
    // takes every candidate of its type.
    struct JudgedElsewhere {
        const Candidate* routine;
    };
    std::vector<const Candidate*> judgedAfter;
    const auto active = [this](InputType type) {
        if (const Candidate* loaded = LoadedInCell(cells_, type))
            throw JudgedElsewhere{loaded};
        return ActiveRoutine(cells_, type);
    };
    const auto candidates = [&](InputType type) {
        if (request.everyCandidateOf != type)
            return std::vector<NamedRoutine>{active(type)};
        std::vector<NamedRoutine> every;
        for (const Candidate& candidate : Candidates().Of(type))
            if (candidate.Judged())
                judgedAfter.push_back(&candidate);
            else
                every.push_back({candidate.name, candidate.routine, candidate.contract});
        return every;
    };
    const auto judged = [&](const std::vector<const Candidate*>& routines, const std::optional<std::vector<std::string>>& names,
                            const Candidate& blamed, WideRunInfo& info) {
        JudgeEvents events = JudgeEventsOf(progress);
        events.announce = say(ProgressEvent::Kind::WideStarted);
        events.note = say(ProgressEvent::Kind::WideNote);
        try {
            return JudgeWide(JudgeStartWith(routines), mode, request, options, names, info, events);
        } catch (const RoutineFailed& failure) {
            return std::vector<ValidationResult>{FailedWideRun(mode, blamed, options.settings.front(), failure)};
        }
    };
    WideRunInfo info;
    std::vector<ValidationResult> results;
    const Candidate* elsewhere = nullptr;
    // Input that can be read only once (standard input, a pipe) must reach the judge unread,
    // whichever type it holds: with a judged candidate active, the whole run goes there.
    if (mode.fileName && !IsRegularFile(request.value))
        for (InputType type : InputTypes)
            if (const Candidate* loaded = LoadedInCell(cells_, type); loaded && !elsewhere)
                elsewhere = loaded;
    if (!elsewhere)
        try {
            results = mode.run({request, active, candidates, options, say(ProgressEvent::Kind::WideStarted), say(ProgressEvent::Kind::WideNote)}, info);
        } catch (const JudgedElsewhere& judgedThere) {
            elsewhere = judgedThere.routine;
        }
    const auto hand = [&](std::vector<ValidationResult>& batch, WideRunInfo& batchInfo) {
        batchInfo.mode = &mode;
        batchInfo.threads = options.threads;
        batchInfo.maxDisagreements = settings.maxDisagreements;
        batchInfo.refusals = settings.refusals;
        for (ValidationResult& result : batch) {
            result.wide = batchInfo;
            Call(sinks_.validation, result);
        }
    };
    if (elsewhere) {
        std::vector<ValidationResult> batch = judged({elsewhere}, std::nullopt, *elsewhere, info);
        hand(batch, info);
        return;
    }
    hand(results, info);
    for (const Candidate* loaded : judgedAfter) {
        WideRunInfo loadedInfo = info;
        std::vector<ValidationResult> batch = judged({loaded}, std::vector<std::string>{loaded->name}, *loaded, loadedInfo);
        // The reference's own result, when the walk gives one, came with the built-ins'.
        std::erase_if(batch, [&](const ValidationResult& result) { return result.candidate != loaded->name; });
        hand(batch, loadedInfo);
    }
}

std::vector<TimingResult> Session::Time(std::optional<InputType> type, std::uint64_t seed,
    const std::function<void(const std::string&)>& routineFailed)
{
    std::vector<const Candidate*> candidates;
    std::vector<const Candidate*> builtins;
    for (const InputType each : InputTypes)
        if (!type || *type == each)
            for (const Candidate& candidate : Candidates().Of(each)) {
                candidates.push_back(&candidate);
                if (!candidate.Judged())
                    builtins.push_back(&candidate);
            }
    TimingOptions options;
    options.word = Default8087CW;
    options.mxcsr = _mm_getcsr();
    options.seed = seed;
    std::vector<TimingResult> inProcess = TimeCandidates(builtins, options);
    // A loaded routine's code is not in this process: each goes to a judge of its own, in its
    // place among the built-ins.
    std::vector<TimingResult> results;
    auto next = inProcess.begin();
    for (const Candidate* candidate : candidates) {
        if (!candidate->Judged()) {
            results.push_back(std::move(*next++));
            continue;
        }
        try {
            results.push_back(JudgeTiming(JudgeStartWith({candidate}), options, JudgeEventsOf(sinks_.progress)));
        } catch (const RoutineFailed& failure) {
            routineFailed(ErrorBoxText(QString::fromStdString(ShownBytes(candidate->name) + ": " + failure.Message())).toStdString());
        }
    }
    return results;
}

void Session::Clear() { report_.Clear(); }

} // namespace trunc32
