// The commands as the window shows them: the error field coloured while its text stays, the paints
// of a shown window, and Benchmark All's caption while it runs.

#include <QCoreApplication>
#include <QEvent>
#include <QMap>
#include <QPalette>
#include <QPushButton>
#include <QWindow>

#include <chrono>
#include <vector>

#include "benchmark/TimeOfDay.h"
#include "fpcontrol/Exception.h"
#include "mainwindow/ReportView.h"
#include "report/Progress.h"
#include "tests/benchmark/BuiltinRuns.h"
#include "tests/support/RecordedProgress.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/X87State.h"
#include "tests/validation/ConventionBreakers.h"
#include "tests/validation/PlantedCases.h"
#include "validation/suite/Pause.h"

using namespace trunc32;

namespace {

using Command = void (TMainForm::*)(QObject*);

const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);

// Picks the handler to call directly, without a click on its button. The null after the switch is
// reached just for a value outside the three enumerators and must not be called through.
Command ValidateCommand(InputType type)
{
    switch (type) {
    case InputType::Extended: return &TMainForm::ValidateExtendedButtonClick;
    case InputType::Double: return &TMainForm::ValidateDoubleButtonClick;
    case InputType::Single: return &TMainForm::ValidateSingleButtonClick;
    }
    return nullptr;
}

// The PC and RC fields of a control word.
int PrecisionControl(std::uint16_t word) { return (word >> 8) & 3; }
// Rounding sits in bits 10 and 11, right above precision in bits 8 and 9. For 0x037F, the word
// FNINIT sets, precision control is 3 (64-bit significand) and rounding control is 0 (to nearest).
int RoundingControl(std::uint16_t word) { return (word >> 10) & 3; }

// A window as at start-up, with a sleep that does not sleep and the progress recorded.
class WindowCommandTest : public WindowTest, protected RecordedProgress {
protected:
    // WindowTest is the first base, so form exists by the time its model is handed to the
    // recorder.
    WindowCommandTest() : RecordedProgress(form.Model()) {}

    // Selects the items with these texts, as a user's clicks would.
    void Select(const SelectedSetting& setting)
    {
        SelectText(*form.Set8087PrecisionRadioGroup, setting.precision);
        SelectText(*form.SetRoundModeRadioGroup, setting.rounding);
    }

    SelectedSetting Selected() const
    {
        return {form.Set8087PrecisionRadioGroup->SelectedText().toStdString(),
            form.SetRoundModeRadioGroup->SelectedText().toStdString()};
    }



    // The Base role is the background behind the field's text, so this colour can change while the
    // text stays.
    QColor ErrorFieldColour() const { return form.ErrorEdit->palette().color(QPalette::Base); }

    // Every reading of the clock raises, as a failing run would.
    void BreakClock()
    {
        // The lambda needs its declared return type, because a body that just throws would deduce
        // void. The override sits in a member, so the clock stays broken until the fixture is
        // destroyed.
        clock_.emplace(TimeOfDayClock(), []() -> double { throw Exception("The clock has stopped"); });
    }


private:
    const Seam<void(std::chrono::milliseconds)>::Override sleep_ = PauseSleep().Replace([](std::chrono::milliseconds) {});
    // Empty until BreakClock is called, so the other tests read the clock as it is.
    std::optional<Seam<double()>::Override> clock_;
};

using ValidationTest = WindowCommandTest;
using BenchmarkTest = WindowCommandTest;

// The three catalogue groups' selected items.
std::vector<int> Selections(const TMainForm& form)
{
    return {form.FunctionExtendedSelectionRadioGroup->ItemIndex(), form.FunctionDoubleSelectionRadioGroup->ItemIndex(),
        form.FunctionSingleSelectionRadioGroup->ItemIndex()};
}

class PlantedRoutineTest : public ValidationTest, public testing::WithParamInterface<PlantedCase> {};

// The setting is selected and the routine planted before the handler runs. The text put in the
// error field beforehand shows that a failure recolours the field without rewriting it.
TEST_P(PlantedRoutineTest, IsRejectedByTheCheckThatShouldCatchItAndNoEarlierOne)
{
    const PlantedCase& c = GetParam();
    Select(c.setting);
    c.plant();
    form.ErrorEdit->setText(QStringLiteral("text stays"));

    (form.*ValidateCommand(c.type))(nullptr);

    // The list of checks reached stops at the one that rejected the routine, so equality proves
    // both that this check caught it and that the earlier ones let it through.
    EXPECT_EQ(ChecksReached(), c.checksReached);
    EXPECT_EQ(form.ReportRichEdit->Lines(), QStringList{QString::fromLatin1(c.candidateName) + "\tFailed"});
    EXPECT_EQ(ErrorFieldColour(), Red);
    EXPECT_EQ(form.ErrorEdit->text(), QStringLiteral("text stays"));
    // Compared with a field of its own, not with c.setting, so a case can state a selection that
    // differs from the one it began with.
    EXPECT_EQ(Selected(), c.settingAfter);
    EXPECT_EQ(form.IEdit->text(), QString::fromLatin1(c.resultText));
    // A fault anywhere has been recovered from: the selected word is in force, the stack empty.
    EXPECT_EQ(PrecisionControl(Get8087CW()), PrecisionControl(Default8087CW));
    EXPECT_EQ(RoundingControl(Get8087CW()), RoundingControl(Default8087CW));
    // A value left behind would occupy one of the eight x87 registers and could make later
    // floating-point code overflow the stack.
    EXPECT_EQ(X87StackDepth(), 0);
}

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Planted, PlantedRoutineTest, testing::ValuesIn(plantedCases),
    [](const testing::TestParamInfo<PlantedCase>& info) { return std::string(info.param.name); });

// Shows the window and counts its paint events from then on.
class PaintCounter : public QObject {
public:
    // The filter goes in last, after the window is exposed and its pending events are handled, so
    // the paints of the first showing are not counted.
    explicit PaintCounter(QWidget& window)
    {
        window.show();
        // The window handle is null until the native window exists, hence the test before
        // isExposed. The wait gives up after 100 rounds, so a platform that does not expose the
        // window cannot hang the test.
        for (int i = 0; i < 100 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        window.installEventFilter(this);
    }
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Counts paints of the window itself; events sent to its child widgets do not pass through
        // this filter. Returning false lets the window handle the event as usual.
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

TEST_F(ValidationTest, ACommandRunTwiceAppendsTwoLinesAndTheSecondColourReplacesTheFirst)
{
    PaintCounter counter(form);
    // Replaces the function pointer and leaves the radio group alone. The report takes its name
    // from the selected item, so both lines say Trunc32DoubleRVN1 whichever routine ran.
    Trunc32DoubleFunction = PlantedDoubleFloors;
    form.ValidateDoubleButtonClick(nullptr);
    EXPECT_EQ(ErrorFieldColour(), Red);

    Trunc32DoubleFunction = Trunc32DoubleRVNSSE2_2;
    form.ValidateDoubleButtonClick(nullptr);
    EXPECT_EQ(ErrorFieldColour(), Green);

    EXPECT_EQ(form.ReportRichEdit->Lines(), (QStringList{"Trunc32DoubleRVN1\tFailed", "Trunc32DoubleRVN1\tPassed"}));
    EXPECT_EQ(form.ErrorEdit->text(), QString());
    // The first run stopped at its first check; the second went through the whole list.
    EXPECT_EQ(ChecksReached(), QStringList{DoubleChecks[0]} + DoubleChecks);
    EXPECT_EQ(Selected(), StartUpSetting);
    // Only the second run's two stepping checks repainted; the commands themselves do not.
    EXPECT_EQ(counter.paints, 2 * 12);
}

TEST_F(BenchmarkTest, BenchmarkAllEndsAtAFailingReferenceRunWithItsCaptionStillRunning)
{
    BreakClock();

    // Called directly, so the exception reaches the test. It leaves the handler before the caption
    // is set back, and the reference runs come first, so no line is added and the selections stay
    // at the first items.
    EXPECT_THROW(form.BenchmarkAllButtonClick(nullptr), Exception);

    EXPECT_EQ(form.BenchmarkAllButton->text(), "Running");
    EXPECT_EQ(form.ReportRichEdit->Count(), 0);
    EXPECT_EQ(Selections(form), std::vector<int>({0, 0, 0}));
}

TEST_F(BenchmarkTest, BenchmarkAllOnAnEmptyReportLeavesEachTypeGroupOrderedByScore)
{
    QStringList captionsWhileRunning;
    // Starts from the sinks in use and replaces the progress one alone, so the report and fields
    // are still filled. The new sink also stores into events, which EventsOf reads below.
    ResultSinks sinks = form.Model().Sinks();
    sinks.progress = [&](const ProgressEvent& event) {
        events.push_back(event);
        captionsWhileRunning.append(form.BenchmarkAllButton->text());
    };
    form.Model().SetSinks(std::move(sinks));

    form.BenchmarkAllButtonClick(nullptr);

    const QStringList lines = form.ReportRichEdit->Lines();
    ASSERT_EQ(lines.size(), 14);
    QMap<QString, QString> scoreTexts;
    int row = 0;
    for (const TypeGroup& group : TypeGroups()) {
        QStringList names;
        // Starts below zero so that a score of 0 is accepted in the first row; equal scores may
        // follow each other.
        int previousScore = -1;
        for (int i = 0; i < group.names.size(); ++i, ++row) {
            const QString& line = lines[row];
            names.append(Field(line, 0));
            EXPECT_EQ(Field(line, 1), group.typeWord) << line.toStdString();
            // toInt gives 0 for text that is not a number, so the flag is needed to tell that from
            // a real score of 0.
            bool isNumber = false;
            const int score = Field(line, 2).toInt(&isNumber);
            EXPECT_TRUE(isNumber) << line.toStdString();
            EXPECT_GE(score, previousScore) << "out of score order: " << line.toStdString();
            previousScore = score;
            scoreTexts[Field(line, 0)] = Field(line, 2);
        }
        // The order by score can change from run to run, so both lists are sorted and just their
        // contents compared.
        names.sort();
        QStringList expected = group.names;
        expected.sort();
        EXPECT_EQ(names, expected) << group.typeWord.toStdString();
    }

    // The runs in order, each ended with the score text its line shows.
    QStringList started;
    for (const ProgressEvent& event : EventsOf(ProgressEvent::Kind::CandidateStarted))
        started.append(event.candidate);
    EXPECT_EQ(started, QStringList({"TruncExtendedRTL", "TruncDoubleRTL", "TruncSingleRTL"})
            + BuiltinNames());
    for (const ProgressEvent& event : EventsOf(ProgressEvent::Kind::CandidateEnded))
        EXPECT_EQ(event.detail, scoreTexts.value(event.candidate)) << event.candidate.toStdString();

    // Fourteen runs, three references and eleven built-ins, with a start and an end event each: 28
    // captions, all read while the command was running.
    EXPECT_EQ(captionsWhileRunning, QStringList(28, "Running"));
    EXPECT_EQ(form.BenchmarkAllButton->text(), "Benchmark All");
    EXPECT_EQ(form.FunctionExtendedSelectionRadioGroup->SelectedText(), "Trunc32ExtendedGYBSSE3_1");
    EXPECT_EQ(form.FunctionDoubleSelectionRadioGroup->SelectedText(), "Trunc32DoubleGYBSSE3");
    EXPECT_EQ(form.FunctionSingleSelectionRadioGroup->SelectedText(), "Trunc32SingleGYB1SSE3");
    // The pointers have a different type for each input type; AnyRoutine wraps them so that they
    // compare with LastBuiltin. Each must match the item left selected in its group.
    EXPECT_EQ(AnyRoutine(Trunc32ExtendedFunction), LastBuiltin(InputType::Extended));
    EXPECT_EQ(AnyRoutine(Trunc32DoubleFunction), LastBuiltin(InputType::Double));
    EXPECT_EQ(AnyRoutine(Trunc32SingleFunction), LastBuiltin(InputType::Single));
    EXPECT_EQ(form.BenchEdit->text(), scoreTexts.value("Trunc32SingleGYB1SSE3"));
    EXPECT_EQ(form.IEdit->text(), "-2147481216");
}

// A routine that breaks the calling convention through the window's own button: its Failed line
// with the diagnosis as its tooltip note, no error box, and the window usable after it.
TEST_F(WindowCommandTest, ValidateOfAClobberingRoutineShowsItsFailedLineAndTheWindowStaysUsable)
{
    // rbx must be preserved across calls in the System V x86-64 convention. Again just the pointer
    // changes, so the line carries the selected item's name.
    Trunc32SingleFunction = BreakerSingleClobbersRbx;
    form.ValidateSingleButton->click();
    // Raising the inexact flag is no breach: this routine passes, which also shows that the
    // failure before it left nothing behind to spoil the next command.
    Trunc32SingleFunction = KeeperSingleRaisesInexact;
    form.ValidateSingleButton->click();
    ASSERT_EQ(form.ReportRichEdit->Count(), 2);
    EXPECT_EQ(form.ReportRichEdit->Line(0), "Trunc32SingleRVN1\tFailed");
    EXPECT_NE(form.ReportRichEdit->LineNote(0).indexOf(QLatin1String("rbx changed from")), -1)
        << form.ReportRichEdit->LineNote(0).toStdString();
    EXPECT_EQ(form.ReportRichEdit->Line(1), "Trunc32SingleRVN1\tPassed");
    EXPECT_TRUE(presented.isEmpty()) << presented.join(u'\n').toStdString();
}

} // namespace
