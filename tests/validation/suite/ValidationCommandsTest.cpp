#include <functional>

#include "tests/support/JoinedCandidate.h"
#include "tests/support/X87State.h"
#include "tests/validation/ContractRoutines.h"
#include "tests/validation/PlantedCases.h"
#include "tests/validation/ValidationFixture.h"

using namespace trunc32;

namespace {

class PlantedRoutineTest : public ValidationTest, public testing::WithParamInterface<PlantedCase> {};

// The failed line's note says which check failed, where, on which input, and what came back.
TEST_P(PlantedRoutineTest, TheFailedLineCarriesItsDiagnosis)
{
    const PlantedCase& c = GetParam();
    Select(c.setting);
    c.plant();
    session.Validate(c.type);
    EXPECT_EQ(session.Report().LineNote(0).toStdString(), c.diagnosis);
    ASSERT_EQ(events.back().kind, ProgressEvent::Kind::CandidateEnded);
    EXPECT_EQ(events.back().diagnosis.toStdString(), c.diagnosis) << "the runner prints it with the progress";
}

INSTANTIATE_TEST_SUITE_P(Planted, PlantedRoutineTest, testing::ValuesIn(plantedCases),
    [](const testing::TestParamInfo<PlantedCase>& info) { return std::string(info.param.name); });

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
    session.Report().Append(QStringLiteral("an earlier line"));
    const std::optional<bool> outcomeBefore = recorded.outcome;

    session.ValidateAll();

    EXPECT_EQ(session.Report().Lines(), QStringList{"an earlier line"} + CatalogueLines(QStringList(BuiltinCount(), "Passed")));
    EXPECT_EQ(session.SelectedText(SelectionGroup::Extended), "Trunc32ExtendedGYBSSE3_1");
    EXPECT_EQ(session.SelectedText(SelectionGroup::Double), "Trunc32DoubleGYBSSE3");
    EXPECT_EQ(session.SelectedText(SelectionGroup::Single), "Trunc32SingleGYB1SSE3");
    EXPECT_EQ(Trunc32ExtendedFunction, Trunc32ExtendedGYBSSE3_1);
    EXPECT_EQ(Trunc32DoubleFunction, Trunc32DoubleGYBSSE3);
    EXPECT_EQ(Trunc32SingleFunction, Trunc32SingleGYB1SSE3);
    EXPECT_EQ(recorded.outcome, outcomeBefore);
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
    const int repaintsBefore = recorded.repaints;

    session.ValidateAll();

    EXPECT_GT(RecordedCallCount, 0u);
    QStringList outcomes(BuiltinCount(), "Passed");
    outcomes[3] = outcomes[7] = "Failed";
    EXPECT_EQ(session.Report().Lines(), CatalogueLines(outcomes));
    EXPECT_EQ(X87StackDepth(), 0);
    // Nine suites ran to their end: twelve repaints in each of two checks, and one after the line.
    EXPECT_EQ(recorded.repaints - repaintsBefore, 9 * (2 * 12 + 1));
}

// Under Single precision the low probe's value rounds to -2^31, which is in range: a correct
// routine converts it, and its diagnosis says that every correct routine fails there.
TEST_F(ValidationTest, TheLowProbeUnderSinglePrecisionFailsACorrectCandidateByDesign)
{
    Select({"Single", "rmNearest"});
    session.Validate(InputType::Extended);
    EXPECT_EQ(session.Report().Lines(), QStringList{"Trunc32ExtendedRVN1\tFailed"});
    EXPECT_EQ(session.Report().LineNote(0),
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
        InputType type;
    } cases[] = {
        {"MasksZeroDivide", [] { Trunc32DoubleFunction = PlantedDoubleMasksZeroDivide; }, InputType::Double},
        {"UnmasksInexact", [] { Trunc32DoubleFunction = PlantedDoubleUnmasksInexact; }, InputType::Double},
    };
    for (const auto& c : cases) {
        Select(StartUpSetting);
        const std::uint16_t before = Default8087CW;
        c.plant();
        session.Validate(c.type);
        EXPECT_EQ(session.Report().Lines().last(), "Trunc32DoubleRVN1\tFailed") << c.name;
        EXPECT_EQ(Default8087CW & 0x3F, before & 0x3F) << c.name;
        EXPECT_EQ(Get8087CW(), Default8087CW) << c.name;
    }
}

// The masks are back at a command's end, not only at the next one's start: a command after it
// judges under the masks the user had. The candidate that clears PM, and throws past the invoker
// so that no frame puts the word back, is the last one each command validates; the Extended
// candidate after it fails on a fraction if PM stays cleared.
TEST_F(ValidationTest, TheCommandAfterAValidationFindsTheExceptionMasksItStartedWith)
{
    const JoinedCandidate last("UnmasksInexactLast", UnmaskInexactAndThrowSingle);
    const struct {
        const char* name;
        std::function<void(Session&)> command;
    } commands[] = {
        {"Validate", [](Session& s) { s.Validate(InputType::Single); }},
        {"Validate All", [](Session& s) { s.ValidateAll(); }},
    };
    for (const auto& c : commands) {
        Select(StartUpSetting);
        SelectText(SelectionGroup::Single, "UnmasksInexactLast");
        const std::uint16_t before = Default8087CW;
        c.command(session);
        EXPECT_EQ(session.Report().Lines().last(), "UnmasksInexactLast\tFailed") << c.name;
        session.Clear();
        SelectText(SelectionGroup::Extended, "Trunc32ExtendedRVN1");
        session.Validate(InputType::Extended);
        EXPECT_EQ(session.Report().Lines(), QStringList{"Trunc32ExtendedRVN1\tPassed"}) << c.name;
        EXPECT_EQ(Default8087CW & 0x3F, before & 0x3F) << c.name;
        session.Clear();
    }
}

// Under rmTruncate a routine that rounds by the control word fails the all-settings sweep at
// (Single, rmNearest) and would leave that setting for every candidate after it.
TEST_F(ValidationTest, AFaultyCandidateFirstInValidateAllChangesNoOtherCandidatesOutcome)
{
    const SelectedSetting truncating{"Extended", "rmTruncate"};
    Select(truncating);
    session.ValidateAll();
    const QStringList withoutIt = session.Report().Lines();

    RecordedSession planted;
    Session& plantedSession = planted.session;
    SelectText(plantedSession, SelectionGroup::Precision, truncating.precision);
    SelectText(plantedSession, SelectionGroup::Rounding, truncating.rounding);
    Trunc32ExtendedFunction = PlantedExtendedRoundsByControlWord;   // entry 0 is selected: the slot is validated
    const std::uint16_t before = Default8087CW;
    plantedSession.ValidateAll();
    const QStringList withIt = plantedSession.Report().Lines();

    ASSERT_EQ(withIt.size(), BuiltinCount());
    ASSERT_EQ(withoutIt.size(), BuiltinCount());
    EXPECT_EQ(withIt[0], "Trunc32ExtendedRVN1\tFailed");
    EXPECT_EQ(withIt.mid(1), withoutIt.mid(1));
    EXPECT_EQ(Default8087CW & 0x3F, before & 0x3F);
}

} // namespace
