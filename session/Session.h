#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "benchmark/BenchmarkCommands.h"
#include "candidates/ActiveCandidates.h"
#include "candidates/InputTypes.h"
#include "fpcontrol/Selections.h"
#include "judge/Judge.h"
#include "session/ReportModel.h"
#include "session/ResultSinks.h"
#include "validation/suite/ValidationCommands.h"
#include "validation/wide/WideModes.h"

namespace trunc32 {

struct TimingResult;   // benchmark/Timing.h

// The selections a session holds: the two x87 fields and one candidate per input type.
enum class SelectionGroup { Precision, Rounding, Extended, Double, Single };

inline constexpr std::array<SelectionGroup, 5> SelectionGroups{SelectionGroup::Precision, SelectionGroup::Rounding,
    SelectionGroup::Extended, SelectionGroup::Double, SelectionGroup::Single};

// The candidate group of an input type.
SelectionGroup GroupOf(InputType type);

// The tool's state and its commands, with no window: the selections and the setting they put in
// force, the cells that hold the active candidates, and the report. The window is one view of
// it, the runner another; every command of the window is a call here.
class Session {
public:
    // What a view shows of the session. Each may be left empty.
    struct View {
        std::function<void()> repaint;                               // paint at once
        std::function<void(const QString&)> showResult;              // a probe's or a kernel's result
        std::function<void(const QString&)> showScore;               // the last score
        std::function<void(bool passed)> showOutcome;                // a single-type validation's outcome
        std::function<void(SelectionGroup, int index)> showSelection;   // a selection the session made
        // Whether the user asked the running command to stop, asked at each stop point of the
        // long commands (each repaint, each check); a yes ends the command there (CommandStopped).
        std::function<bool()> stopRequested = {};
    };

    // The selections as the window is loaded with them: Extended precision, rmNearest and each
    // type's first candidate; nothing applied yet (Start applies them).
    explicit Session(RoutineCells cells = SlotCells());

    void SetView(View view) { view_ = std::move(view); }
    // Where the commands' results and progress go from now on.
    void SetSinks(ResultSinks sinks) { sinks_ = std::move(sinks); }
    const ResultSinks& Sinks() const { return sinks_; }

    // The state at start-up: the precision and rounding applied, then StartSlotsAndReport.
    void Start();
    // Each cell holding its type's first candidate, directly, and the report empty.
    void StartSlotsAndReport();

    // The items of a group, and the one selected (-1: none).
    QStringList ItemTexts(SelectionGroup group) const;
    int ItemCount(SelectionGroup group) const;
    int ItemIndex(SelectionGroup group) const { return index_[static_cast<std::size_t>(group)]; }
    QString SelectedText(SelectionGroup group) const;

    // Selects an item as a click would: when the selection changes, the view shows it and the
    // group's selection is applied (its error reaches the caller). An index outside the items
    // selects none.
    void Select(SelectionGroup group, int index);
    // Takes the item the view selected by itself, without applying it.
    void Hold(SelectionGroup group, int index);
    // Applies the group's selection: a field into the control word, a candidate into its cell
    // ("Invalid function selected" when none is selected).
    void Apply(SelectionGroup group);

    // The precision and rounding items selected now.
    Setting SelectedSetting() const;
    // The setting a wide run goes under: the items selected, and for a group without a selection
    // the field the start-up word holds.
    Setting SettingToRun() const;

    RoutineCells Cells() const { return cells_; }
    ReportModel& Report() { return report_; }

    // The commands' front ends, for the commands and the checks run one by one.
    CheckContext Checks();
    ValidationFrontEnd Validation();
    BenchmarkFrontEnd Benchmarks();

    void Validate(InputType type);
    void ValidateAll();
    // The type's first candidate kernel on the selected entry, and its first reference kernel.
    void Benchmark(InputType type);
    void BenchmarkReference(InputType type);
    void BenchmarkAll();
    // Runs a wide mode under the setting in force over the active candidate of each type it
    // asks for (every one of a type where the request says so): each result goes to the
    // validation sink, what the run checks, its notes and how far it is to the progress sink.
    // An error that ends the run is raised.
    void RunWide(const WideMode& mode, const WideRequest& request);
    // --timing: every candidate of the type (of every type, for none) under the setting in force,
    // the refused classes under it with the invalid exception masked; the order of the
    // measures from seed. The built-ins are timed here together, each loaded routine in a judge
    // process of its own; the results in the registry's order. A loaded routine the judge could
    // not bring back is left out, and what became of it, naming it, goes to routineFailed.
    std::vector<TimingResult> Time(std::optional<InputType> type, std::uint64_t seed,
        const std::function<void(const std::string&)>& routineFailed);
    // Truncates the number the text gives with the active Extended candidate; the view shows it.
    std::int32_t Develop(const QString& text);
    void Clear();

private:
    // A judge process's events as this session shows them, and the state its jobs start from.
    JudgeEvents JudgeEventsOf(const ProgressSink& progress);
    JudgeStart JudgeStartWith(const std::vector<const Candidate*>& routines) const;

    RoutineCells cells_;
    ReportModel report_;
    std::array<int, SelectionGroups.size()> index_;
    View view_;
    ResultSinks sinks_;
};

} // namespace trunc32
