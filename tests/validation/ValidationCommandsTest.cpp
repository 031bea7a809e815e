#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <functional>

#include "X87State.h"
#include "ValidationFixture.h"

namespace {

using Command = void (TMainForm::*)(QObject*);

const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);

const QStringList ExtendedChecks = {"CheckExtendedGeometric", "CheckExtendedSteps", "CheckExtendedOverflowHigh",
    "CheckExtendedOverflowLow", "CheckExtendedKeepsControlWord", "CheckExtendedAllModes"};
const QStringList DoubleChecks = {"CheckDoubleGeometric", "CheckDoubleSteps", "CheckDoubleOverflowHigh",
    "CheckDoubleOverflowLow", "CheckDoubleKeepsControlWord", "CheckDoubleAllModes"};
const QStringList SingleChecks = {"CheckSingleGeometric", "CheckSingleSteps", "CheckSingleWideSteps",
    "CheckSingleOverflowHigh", "CheckSingleOverflowLow", "CheckSingleKeepsControlWord", "CheckSingleAllModes"};

// A faulty routine of the tests' own, and the one check of its suite that must reject it.
struct PlantedCase {
    const char* name;
    std::function<void()> plant;
    Command command;
    const char* candidateName;   // the entry the window shows selected
    SelectedSetting setting;     // selected before the command
    QStringList checksReached;   // up to and including the one that rejects it
    SelectedSetting settingAfter;
    const char* resultText;      // what IEdit holds afterwards
    const char* diagnosis;       // the failed line's note
};

void PrintTo(const PlantedCase& c, std::ostream* os) { *os << c.name; }

const PlantedCase plantedCases[] = {
    {"RoundsByControlWord", [] { Trunc32ExtendedFunction = PlantedExtendedRoundsByControlWord; },
        &TMainForm::ValidateExtendedButtonClick, "Trunc32ExtendedRVN1", {"Extended", "rmTruncate"},
        ExtendedChecks, {"Single", "rmNearest"}, "",
        "CheckExtendedAllModes under Single/rmNearest: input 5.00032424926757812500e-01 (0x3FFE8002200000000000), "
        "expected 0, got 1; 2933594 values passed before it"},
    {"Accepts2To31", [] { Trunc32ExtendedFunction = PlantedExtendedAccepts2To31; },
        &TMainForm::ValidateExtendedButtonClick, "Trunc32ExtendedRVN1", StartUpSetting,
        ExtendedChecks.mid(0, 3), StartUpSetting, "-2147483648",
        "CheckExtendedOverflowHigh under Extended/rmNearest: input 2.14748364800000000000e+09 (0x401E8000000000000000), "
        "expected a refusal (the value is out of range), got -2147483648"},
    {"MasksZeroDivide", [] { Trunc32DoubleFunction = PlantedDoubleMasksZeroDivide; },
        &TMainForm::ValidateDoubleButtonClick, "Trunc32DoubleRVN1", StartUpSetting,
        DoubleChecks.mid(0, 1), StartUpSetting, "",
        "CheckDoubleGeometric under Extended/rmNearest: input 9.9999999999999997e-65 (0x32A50FFD44F4A73D), expected 0, "
        "got control word changed from 0x1372 to 0x1376; 0 values passed before it"},
    {"UnmasksInexact", [] { Trunc32DoubleFunction = PlantedDoubleUnmasksInexact; },
        &TMainForm::ValidateDoubleButtonClick, "Trunc32DoubleRVN1", StartUpSetting,
        DoubleChecks.mid(0, 1), StartUpSetting, "",
        "CheckDoubleGeometric under Extended/rmNearest: input 9.9999999999999997e-65 (0x32A50FFD44F4A73D), expected 0, "
        "got Floating point inexact result; x87 stack depth 0 after the recovery; 0 values passed before it"},
    {"FloorsNegatives", [] { Trunc32DoubleFunction = PlantedDoubleFloors; },
        &TMainForm::ValidateDoubleButtonClick, "Trunc32DoubleRVN1", {"Double", "rmUp"},
        DoubleChecks.mid(0, 1), {"Double", "rmUp"}, "",
        "CheckDoubleGeometric under Double/rmUp: input -9.9999999999999997e-65 (0xB2A50FFD44F4A73D), expected 0, got -1; "
        "1 values passed before it"},
    {"RaisesInsideASweep", [] { Trunc32SingleFunction = PlantedSingleStoresSixteenBits; },
        &TMainForm::ValidateSingleButtonClick, "Trunc32SingleRVN1", StartUpSetting,
        SingleChecks.mid(0, 1), StartUpSetting, "",
        "CheckSingleGeometric under Extended/rmNearest: input 3.27680547e+04 (0x4700000E), expected 32768, got Invalid "
        "floating point operation; x87 stack depth 0 after the recovery; 20477994 values passed before it"},
};

class PlantedRoutineTest : public ValidationTest, public testing::WithParamInterface<PlantedCase> {};

TEST_P(PlantedRoutineTest, IsRejectedByTheCheckThatShouldCatchItAndNoEarlierOne)
{
    const PlantedCase& c = GetParam();
    Select(c.setting);
    c.plant();
    form.ErrorEdit->setText(QStringLiteral("text stays"));

    (form.*c.command)(nullptr);

    EXPECT_EQ(ChecksReached(), c.checksReached);
    EXPECT_EQ(form.ReportRichEdit->Lines(), QStringList{QString::fromLatin1(c.candidateName) + "\tFailed"});
    EXPECT_EQ(ErrorFieldColour(), Red);
    EXPECT_EQ(form.ErrorEdit->text(), QStringLiteral("text stays"));
    EXPECT_EQ(Selected(), c.settingAfter);
    EXPECT_EQ(form.IEdit->text(), QString::fromLatin1(c.resultText));
    // A fault anywhere has been recovered from: the selected word is in force, the stack empty.
    EXPECT_EQ(PrecisionControl(Get8087CW()), PrecisionControl(Default8087CW));
    EXPECT_EQ(RoundingControl(Get8087CW()), RoundingControl(Default8087CW));
    EXPECT_EQ(X87StackDepth(), 0);
}

// The failed line's note says which check failed, where, on which input, and what came back.
TEST_P(PlantedRoutineTest, TheFailedLineCarriesItsDiagnosis)
{
    const PlantedCase& c = GetParam();
    Select(c.setting);
    c.plant();
    (form.*c.command)(nullptr);
    EXPECT_EQ(form.ReportRichEdit->LineNote(0).toStdString(), c.diagnosis);
    ASSERT_EQ(events.back().kind, ProgressEvent::Kind::CandidateEnded);
    EXPECT_EQ(events.back().diagnosis.toStdString(), c.diagnosis) << "the runner prints it with the progress";
}

INSTANTIATE_TEST_SUITE_P(Planted, PlantedRoutineTest, testing::ValuesIn(plantedCases),
    [](const testing::TestParamInfo<PlantedCase>& info) { return std::string(info.param.name); });

// Shows the window and counts its paint events from then on.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& window)
    {
        window.show();
        for (int i = 0; i < 100 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        window.installEventFilter(this);
    }
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

TEST_F(ValidationTest, ACommandRunTwiceAppendsTwoLinesAndTheSecondColourReplacesTheFirst)
{
    PaintCounter counter(form);
    Trunc32DoubleFunction = PlantedDoubleFloors;
    form.ValidateDoubleButtonClick(nullptr);
    EXPECT_EQ(ErrorFieldColour(), Red);

    Trunc32DoubleFunction = Trunc32DoubleRVNSSE2_2;
    form.ValidateDoubleButtonClick(nullptr);
    EXPECT_EQ(ErrorFieldColour(), Green);

    EXPECT_EQ(form.ReportRichEdit->Lines(), (QStringList{"Trunc32DoubleRVN1\tFailed", "Trunc32DoubleRVN1\tPassed"}));
    EXPECT_EQ(form.ErrorEdit->text(), QString());
    EXPECT_EQ(ChecksReached(), QStringList{DoubleChecks[0]} + DoubleChecks);
    EXPECT_EQ(Selected(), StartUpSetting);
    // Only the second run's two stepping checks repainted; the commands themselves do not.
    EXPECT_EQ(counter.paints, 2 * 12);
}

// The catalogue's names in order, each followed by its outcome.
QStringList CatalogueLines(const QStringList& outcomes)
{
    const QStringList names = {"Trunc32ExtendedRVN1", "Trunc32ExtendedMWT", "Trunc32ExtendedGYBSSE3_1",
        "Trunc32DoubleRVN1", "Trunc32DoubleMWT", "Trunc32DoubleRVNSSE2_2", "Trunc32DoubleGYBSSE3",
        "Trunc32SingleRVN1", "Trunc32SingleMWT", "Trunc32SingleRVNSSE_2", "Trunc32SingleGYB1SSE3"};
    QStringList lines;
    for (qsizetype i = 0; i < names.size(); ++i)
        lines.append(names[i] + '\t' + outcomes[i]);
    return lines;
}

TEST_F(ValidationTest, ValidateAllOverTheStartUpWindowPassesTheElevenCandidatesInCatalogueOrder)
{
    form.ReportRichEdit->Append(QStringLiteral("an earlier line"));
    const QColor colourBefore = ErrorFieldColour();

    form.ValidateAllButtonClick(nullptr);

    EXPECT_EQ(form.ReportRichEdit->Lines(), QStringList{"an earlier line"} + CatalogueLines(QStringList(11, "Passed")));
    EXPECT_EQ(form.FunctionExtendedSelectionRadioGroup->SelectedText(), "Trunc32ExtendedGYBSSE3_1");
    EXPECT_EQ(form.FunctionDoubleSelectionRadioGroup->SelectedText(), "Trunc32DoubleGYBSSE3");
    EXPECT_EQ(form.FunctionSingleSelectionRadioGroup->SelectedText(), "Trunc32SingleGYB1SSE3");
    EXPECT_EQ(Trunc32ExtendedFunction, Trunc32ExtendedGYBSSE3_1);
    EXPECT_EQ(Trunc32DoubleFunction, Trunc32DoubleGYBSSE3);
    EXPECT_EQ(Trunc32SingleFunction, Trunc32SingleGYB1SSE3);
    EXPECT_EQ(ErrorFieldColour(), colourBefore);
    // Every all-settings sweep passed and selected the user's items again.
    EXPECT_EQ(Selected(), StartUpSetting);
    EXPECT_EQ(pauses.size(), 11u * 24u);
}

// Item 0 is already selected, so Validate All's first selection of each type runs no handler and
// validates what the slot holds; a candidate that raises fails, and the command goes on without
// repainting after that line.
TEST_F(ValidationTest, ValidateAllValidatesTheRoutineInTheSlotWhenItsEntryIsAlreadySelected)
{
    Trunc32ExtendedFunction = RecordingExtended;
    Trunc32DoubleFunction = LeavesInvalidPending;
    Trunc32SingleFunction = PlantedSingleStoresSixteenBits;
    PaintCounter counter(form);

    form.ValidateAllButtonClick(nullptr);

    EXPECT_GT(RecordedCallCount, 0u);
    QStringList outcomes(11, "Passed");
    outcomes[3] = outcomes[7] = "Failed";
    EXPECT_EQ(form.ReportRichEdit->Lines(), CatalogueLines(outcomes));
    EXPECT_EQ(X87StackDepth(), 0);
    // Nine suites ran to their end: twelve repaints in each of two checks, and one after the line.
    EXPECT_EQ(counter.paints, 9 * (2 * 12 + 1));
}

// Under Single precision the low probe's value rounds to -2^31, which is in range: a correct
// routine converts it, and its diagnosis says that every correct routine fails there.
TEST_F(ValidationTest, TheLowProbeUnderSinglePrecisionFailsACorrectCandidateByDesign)
{
    Select({"Single", "rmNearest"});
    form.ValidateExtendedButtonClick(nullptr);
    EXPECT_EQ(form.ReportRichEdit->Lines(), QStringList{"Trunc32ExtendedRVN1\tFailed"});
    EXPECT_EQ(form.ReportRichEdit->LineNote(0),
        "CheckExtendedOverflowLow under Single/rmNearest: input -2.14748364800000000000e+09 (0xC01E8000000000000000), "
        "expected a refusal (the value is out of range), got -2147483648\n"
        "the probe value is in range under this setting (it truncates to -2147483648); every correct routine fails here");
}

// A candidate that flips an exception mask leaves it in Default8087CW, which every later fault
// recovery loads; no selection shows the masks, so the command puts them back.
TEST_F(ValidationTest, AValidationCommandEndsWithTheExceptionMasksItStartedWith)
{
    const struct {
        const char* name;
        std::function<void()> plant;
        Command command;
    } cases[] = {
        {"MasksZeroDivide", [] { Trunc32DoubleFunction = PlantedDoubleMasksZeroDivide; }, &TMainForm::ValidateDoubleButtonClick},
        {"UnmasksInexact", [] { Trunc32DoubleFunction = PlantedDoubleUnmasksInexact; }, &TMainForm::ValidateDoubleButtonClick},
    };
    for (const auto& c : cases) {
        Select(StartUpSetting);
        const std::uint16_t before = Default8087CW;
        c.plant();
        (form.*c.command)(nullptr);
        EXPECT_EQ(form.ReportRichEdit->Lines().last(), "Trunc32DoubleRVN1\tFailed") << c.name;
        EXPECT_EQ(Default8087CW & 0x3F, before & 0x3F) << c.name;
        EXPECT_EQ(Get8087CW(), Default8087CW) << c.name;
    }
}

// Under rmTruncate a routine that rounds by the control word fails the all-settings sweep at
// (Single, rmNearest) and would leave that setting for every candidate after it.
TEST_F(ValidationTest, AFaultyCandidateFirstInValidateAllChangesNoOtherCandidatesOutcome)
{
    const SelectedSetting truncating{"Extended", "rmTruncate"};
    Select(truncating);
    form.ValidateAllButtonClick(nullptr);
    const QStringList withoutIt = form.ReportRichEdit->Lines();

    TMainForm planted;
    SelectText(*planted.Set8087PrecisionRadioGroup, truncating.precision);
    SelectText(*planted.SetRoundModeRadioGroup, truncating.rounding);
    Trunc32ExtendedFunction = PlantedExtendedRoundsByControlWord;   // entry 0 is selected: the slot is validated
    const std::uint16_t before = Default8087CW;
    planted.ValidateAllButtonClick(nullptr);
    const QStringList withIt = planted.ReportRichEdit->Lines();

    ASSERT_EQ(withIt.size(), 11);
    ASSERT_EQ(withoutIt.size(), 11);
    EXPECT_EQ(withIt[0], "Trunc32ExtendedRVN1\tFailed");
    EXPECT_EQ(withIt.mid(1), withoutIt.mid(1));
    EXPECT_EQ(Default8087CW & 0x3F, before & 0x3F);
}

} // namespace
