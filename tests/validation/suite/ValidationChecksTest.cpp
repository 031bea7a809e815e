/*
 * Calls the validation checks directly and compares what they did with what the fixture recorded:
 * the arguments handed over, the pauses, the result field and the selection left behind. A test
 * selects a precision and rounding setting, puts a routine in the function slot of its input type,
 * and runs a check on session.Checks(). The sweeps compute their next x under the x87 control word
 * in force, so the values visited depend on the setting, and the case tables pair checks with
 * settings for that reason. The call counter and recorded arguments outlive a run, so loops that
 * count calls reset the counter before running a check.
 */
#include <chrono>
#include <tuple>

#include "fpcontrol/Exception.h"
#include "tests/support/X87State.h"
#include "tests/validation/ValidationFixture.h"

using namespace trunc32;

namespace {

using Check = bool (*)(const CheckContext&);

// ---- step sweeps --------------------------------------------------------------------------

struct StepSweepCase {
    const char* check;
    Check run;
    InputType type;
    SelectedSetting setting;
    std::uint64_t values;    // x values visited; each is converted for x and for -x
    double lastValue;        // the last value handed over, -x at the last x
};

// Hundreds from 0 end at 2147483600, which is step 21474836, so counting zero gives 21474837
// values. These x need at most 31 bits: 53-bit and 64-bit precision hold each sum exactly, and the
// rounding mode cannot change the count. At 24 bits it can, which stuckSweepCases covers.
const StepSweepCase stepSweepCases[] = {
    {"CheckExtendedSteps", &CheckSteps<Extended>, InputType::Extended, {"Extended", "rmNearest"}, 21474837, -2147483600.0},
    {"CheckExtendedSteps", &CheckSteps<Extended>, InputType::Extended, {"Double", "rmDown"}, 21474837, -2147483600.0},
    {"CheckDoubleSteps", &CheckSteps<double>, InputType::Double, {"Double", "rmNearest"}, 21474837, -2147483600.0},
    {"CheckDoubleSteps", &CheckSteps<double>, InputType::Double, {"Extended", "rmTruncate"}, 21474837, -2147483600.0},
};

TEST_F(ValidationTest, StepSweepsVisitEveryHundredBelowTheBoundAtDoubleOrExtendedPrecision)
{
    for (const StepSweepCase& c : stepSweepCases) {
        SCOPED_TRACE(std::string(c.check) + " under " + c.setting.precision + "/" + c.setting.rounding);
        Select(c.setting);
        PutRecordingCandidateInSlot(c.type);
        RecordedCallCount = 0;
        EXPECT_TRUE(c.run(session.Checks()));
        // Zero counts as two calls as well, once as +0 and once as -0, so 21474837 values make
        // 42949674 calls.
        EXPECT_EQ(RecordedCallCount, 2 * c.values);
        EXPECT_EQ(RecordedValue(RecordedLastArgument, c.type), c.lastValue);
    }
}

// Integers below 2^24 are exact in a float and in 24-bit precision, so no setting disturbs the
// steps and one count serves all twelve: 0 to 16777200 in hundreds is 167773 values.
TEST_F(ValidationTest, SingleStepsVisitEveryHundredBelow2To24UnderEverySetting)
{
    PutRecordingCandidateInSlot(InputType::Single);
    for (const SelectedSetting& setting : TwelveSelectedSettings()) {
        SCOPED_TRACE(setting.precision + "/" + setting.rounding);
        Select(setting);
        RecordedCallCount = 0;
        EXPECT_TRUE(CheckSteps<float>(session.Checks()));
        EXPECT_EQ(RecordedCallCount, 2u * 167773u);
        EXPECT_EQ(RecordedValue(RecordedLastArgument, InputType::Single), -16777200.0);
    }
}

TEST_F(ValidationTest, EachStepSweepStartsAtPlusZeroThenMinusZero)
{
    const std::pair<Check, InputType> sweeps[] = {
        {&CheckSteps<Extended>, InputType::Extended},
        {&CheckSteps<double>, InputType::Double},
        {&CheckSteps<float>, InputType::Single},
        {&CheckSingleWideSteps, InputType::Single},
    };
    for (const auto& [run, type] : sweeps) {
        PutRecordingCandidateInSlot(type);
        RecordedCallCount = 0;
        EXPECT_TRUE(run(session.Checks()));
        const bool extended = type == InputType::Extended;
        // The raw bits are compared because -0.0 == 0.0 is true for floating-point values and
        // would hide a lost sign.
        EXPECT_EQ(RecordedFirstArguments[0].low, 0u);
        EXPECT_EQ(RecordedFirstArguments[0].high, 0u);
        // The sign is bit 63 of a double and bit 31 of a float, both kept in low. An Extended has
        // its sign and exponent in high, so its minus zero is low 0 and high 0x8000.
        EXPECT_EQ(RecordedFirstArguments[1].low, extended ? 0 : type == InputType::Double ? std::uint64_t{1} << 63 : 0x80000000u);
        EXPECT_EQ(RecordedFirstArguments[1].high, extended ? 0x8000u : 0u);
    }
}

// Where the sum or product rounds back to x, the sweep ends there, having passed.
struct StuckSweepCase {
    const char* check;
    Check run;
    InputType type;
    SelectedSetting setting;
    double lowestLast;      // |x| at the end lies in [lowestLast, lowestLast + step)
    double step;
};

// With 24 significant bits, neighbours are 64 apart just below 2^30 and 128 apart from there on.
// At 1073741824, adding 65 or 100 lands short of 1073741952, so rounding down or toward zero gives
// 1073741824 back, while rmNearest or rmUp would move on. The Single rows meet this at wider
// precisions too, because a float keeps 24 bits whatever the precision control says.
const StuckSweepCase stuckSweepCases[] = {
    {"CheckSingleWideSteps", &CheckSingleWideSteps, InputType::Single, {"Extended", "rmDown"}, 1073741824.0, 65},
    {"CheckSingleWideSteps", &CheckSingleWideSteps, InputType::Single, {"Double", "rmTruncate"}, 1073741824.0, 65},
    {"CheckExtendedSteps", &CheckSteps<Extended>, InputType::Extended, {"Single", "rmDown"}, 1073741824.0, 100},
    {"CheckExtendedSteps", &CheckSteps<Extended>, InputType::Extended, {"Single", "rmTruncate"}, 1073741824.0, 100},
    {"CheckDoubleSteps", &CheckSteps<double>, InputType::Double, {"Single", "rmDown"}, 1073741824.0, 100},
    {"CheckDoubleSteps", &CheckSteps<double>, InputType::Double, {"Single", "rmTruncate"}, 1073741824.0, 100},
};

TEST_F(ValidationTest, AStepSweepThatStopsAdvancingAt2To30EndsThereAndPasses)
{
    for (const StuckSweepCase& c : stuckSweepCases) {
        SCOPED_TRACE(std::string(c.check) + " under " + c.setting.precision + "/" + c.setting.rounding);
        Select(c.setting);
        PutRecordingCandidateInSlot(c.type);
        EXPECT_TRUE(c.run(session.Checks()));
        // The last argument handed over is -x, so negating it gives |x|.
        const double last = -RecordedValue(RecordedLastArgument, c.type);
        EXPECT_GE(last, c.lowestLast);
        EXPECT_LT(last, c.lowestLast + c.step);
    }
}

TEST_F(ValidationTest, SingleGeometricUnderRoundingDownOrTowardZeroEndsAtItsStartValue)
{
    PutRecordingCandidateInSlot(InputType::Single);
    // 0x000116C2 is a denormal, 71362 units of 2^-149. One growth step adds less than a unit, so
    // both of these roundings store the same value again and the sweep ends after x and -x, the
    // latter being 0x800116C2.
    for (const SelectedSetting& setting : {SelectedSetting{"Extended", "rmDown"}, SelectedSetting{"Single", "rmTruncate"}}) {
        SCOPED_TRACE(setting.precision + "/" + setting.rounding);
        Select(setting);
        RecordedCallCount = 0;
        EXPECT_TRUE(CheckGeometric<float>(session.Checks()));
        EXPECT_EQ(RecordedCallCount, 2u);
        EXPECT_EQ(RecordedLastArgument.low, 0x800116C2u);
    }
}

// ---- growth sweeps ------------------------------------------------------------------------

TEST_F(ValidationTest, SingleGeometricUnderNearestRoundsTheFirstDenormalProductsUp)
{
    // The growth that is lost when rounding down is at least half a unit here, so rounding to
    // nearest carries x up one whole unit at a time and the sweep gets away from its start value.
    PutRecordingCandidateInSlot(InputType::Single);
    for (const SelectedSetting& setting : {StartUpSetting, SelectedSetting{"Single", "rmNearest"}}) {
        SCOPED_TRACE(setting.precision + "/" + setting.rounding);
        Select(setting);
        RecordedCallCount = 0;
        EXPECT_TRUE(CheckGeometric<float>(session.Checks()));
        // 71362 * 2^-149, its negation, 71363 * 2^-149, ...
        for (std::uint32_t i = 0; i < 4; ++i) {
            // Even indexes hold x and odd ones its negation: i = 1 expects 71363 at index 2 and
            // 0x80000000 | 71363 at index 3.
            EXPECT_EQ(RecordedFirstArguments[2 * i].low, 71362u + i);
            EXPECT_EQ(RecordedFirstArguments[2 * i + 1].low, 0x80000000u | (71362u + i));
        }
    }
}

TEST_F(ValidationTest, GrowthSweepsStartAtTheirTinyValueAndEndBelow2To31)
{
    const std::tuple<Check, InputType, RecordedArgument> sweeps[] = {
        {&CheckGeometric<Extended>, InputType::Extended, {0xA87FEA27A539E9A5, 0x3F2A}},
        {&CheckGeometric<double>, InputType::Double, {0x32A50FFD44F4A73D, 0}},
        {&CheckGeometric<float>, InputType::Single, {0x000116C2, 0}},
    };
    for (const auto& [run, type, start] : sweeps) {
        PutRecordingCandidateInSlot(type);
        RecordedCallCount = 0;
        EXPECT_TRUE(run(session.Checks()));
        EXPECT_EQ(RecordedFirstArguments[0], start);
        const double last = -RecordedValue(RecordedLastArgument, type);
        // Growth by a factor does not land on a round number, so the end is bracketed instead. A
        // sweep that runs past the bound fails the first limit, and one that stops more than about
        // 214727 below it fails the second.
        EXPECT_LT(last, 2147483647.0);
        EXPECT_GT(last, 2147483647.0 / 1.0001);   // close below it
    }
}

TEST_F(ValidationTest, ASweepEndsByTheExceptionOfItsCandidateNotByAnAnswer)
{
    // The fault must leave the check as an exception, not turn into false. Afterwards the register
    // stack has to be empty and the control word restored, or later x87 work would start from a
    // disturbed unit.
    Trunc32SingleFunction = PlantedSingleStoresSixteenBits;
    EXPECT_THROW(CheckGeometric<float>(session.Checks()), EProcessorFault);
    EXPECT_EQ(X87StackDepth(), 0);
    EXPECT_EQ(Get8087CW(), Default8087CW);

    Trunc32DoubleFunction = PlantedDoubleFloors;
    // A wrong answer raises nothing; it comes back as false.
    EXPECT_FALSE(CheckGeometric<double>(session.Checks()));
}

// ---- overflow probes ----------------------------------------------------------------------

enum class Probe { Above, Below };

struct ProbeCase {
    const char* check;
    Check run;
    InputType type;
    Probe probe;
};

const ProbeCase probeCases[] = {
    {"CheckExtendedOverflowHigh", &CheckOverflowHigh<Extended>, InputType::Extended, Probe::Above},
    {"CheckExtendedOverflowLow", &CheckOverflowLow<Extended>, InputType::Extended, Probe::Below},
    {"CheckDoubleOverflowHigh", &CheckOverflowHigh<double>, InputType::Double, Probe::Above},
    {"CheckDoubleOverflowLow", &CheckOverflowLow<double>, InputType::Double, Probe::Below},
    {"CheckSingleOverflowHigh", &CheckOverflowHigh<float>, InputType::Single, Probe::Above},
    {"CheckSingleOverflowLow", &CheckOverflowLow<float>, InputType::Single, Probe::Below},
};

// The value a probe hands over under a setting.
double ProbeValue(InputType type, Probe probe, const SelectedSetting& setting)
{
    const std::string& rounding = setting.rounding;
    // 2^31 is a power of two and exact at any precision. -2147483649 needs 32 significant bits, so
    // it survives at 53 or 64 bits but not at 24, where neighbours beyond 2^31 are 256 apart:
    // rmDown gives -2147483904, and the other modes fall back to -2147483648.
    if (type != InputType::Single) {
        if (probe == Probe::Above)
            return 2147483648.0;
        if (setting.precision != "Single")
            return -2147483649.0;
        return rounding == "rmDown" ? -2147483904.0 : -2147483648.0;
    }
    // A float has the same spacing of 256 whatever the precision, so here the rounding mode alone
    // decides. Nearest goes outward to 2147483904 in magnitude on both sides; a directed mode does
    // so just on the side it points to.
    if (probe == Probe::Above)
        return rounding == "rmNearest" || rounding == "rmUp" ? 2147483904.0 : 2147483648.0;
    return rounding == "rmNearest" || rounding == "rmDown" ? -2147483904.0 : -2147483648.0;
}

TEST_F(ValidationTest, EachProbeHandsOverItsValueUnderEachSettingAndFailsOnlyOnMinus2To31)
{
    for (const ProbeCase& c : probeCases)
        for (const SelectedSetting& setting : TwelveSelectedSettings()) {
            SCOPED_TRACE(std::string(c.check) + " under " + setting.precision + "/" + setting.rounding);
            Select(setting);
            PutRecordingCandidateInSlot(c.type);
            // A known earlier text shows whether the check wrote to the field: it must survive a
            // refusal and be replaced by an answer.
            recorded.resultField = QStringLiteral("earlier");
            RecordedCallCount = 0;
            const double value = ProbeValue(c.type, c.probe, setting);
            // -2147483648 is the lowest 32-bit integer, so the routine answers instead of refusing
            // and the probe returns false. +2147483648 is one past the highest and stays out of
            // range.
            const bool inRange = value == -2147483648.0;
            EXPECT_EQ(c.run(session.Checks()), !inRange);
            EXPECT_EQ(RecordedCallCount, 1u);
            EXPECT_EQ(RecordedValue(RecordedLastArgument, c.type), value);
            EXPECT_EQ(recorded.resultField, inRange ? QStringLiteral("-2147483648") : QStringLiteral("earlier"));
            EXPECT_EQ(Selected(), setting);
        }
}

// Where a probe hands over -2147483648.0, the x87 routines return it and the SSE pair refuses it.
TEST_F(ValidationTest, WhereAProbeHandsOverMinus2To31OnlyTheSseCandidatesPassIt)
{
    // These are settings for which ProbeValue gives -2147483648.0: for Single input rmUp and
    // rmTruncate at any precision, for the other types Single precision with any mode but rmDown.
    const std::vector<SelectedSetting> singleSettings = {{"Extended", "rmUp"}, {"Extended", "rmTruncate"}, {"Single", "rmUp"}};
    const std::vector<SelectedSetting> otherSettings = {{"Single", "rmNearest"}, {"Single", "rmUp"}, {"Single", "rmTruncate"}};
    for (const CandidateUnderTest& candidate : AllCandidates()) {
        const bool single = candidate.type == InputType::Single;
        const Check probe = candidate.type == InputType::Extended ? &CheckOverflowLow<Extended>
            : candidate.type == InputType::Double                ? &CheckOverflowLow<double>
                                                                 : &CheckOverflowLow<float>;
        for (const SelectedSetting& setting : single ? singleSettings : otherSettings) {
            SCOPED_TRACE(candidate.name + " under " + setting.precision + "/" + setting.rounding);
            Select(setting);
            PutInSlot(candidate);
            recorded.resultField = QStringLiteral("earlier");
            // A probe passes when the routine refuses, so the expected answer is the candidate's
            // sse flag itself.
            EXPECT_EQ(probe(session.Checks()), candidate.sse);
            EXPECT_EQ(recorded.resultField, candidate.sse ? QStringLiteral("earlier") : QStringLiteral("-2147483648"));
        }
    }
}

// ---- control-word checks and all-settings sweeps ------------------------------------------

TEST_F(ValidationTest, ControlWordCheckPausesBeforeEachOfTheTwelveSettingsThenSelectsTheUsersItemsAgain)
{
    // This differs from the start-up setting, so going back to the start-up items instead of the
    // user's would be noticed.
    const SelectedSetting user{"Double", "rmUp"};
    Select(user);
    const std::uint16_t userWord = Get8087CW();
    Trunc32DoubleFunction = Trunc32DoubleMWT;

    EXPECT_TRUE(CheckKeepsControlWord<double>(session.Checks()));

    const std::vector<SelectedSetting> expected = TwelveSelectedSettings();
    // Precision control encodes 24, 53 and 64 bits as 0, 2 and 3; 1 is reserved. Precision changes
    // every four settings and rounding at each one, so i = 6 expects precision 2 and rounding 2,
    // which is Double with rmUp.
    const int precisionControls[] = {0, 2, 3};
    ASSERT_EQ(pauses.size(), expected.size());
    for (std::size_t i = 0; i < pauses.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pauses[i].duration, std::chrono::milliseconds(400));
        EXPECT_EQ(pauses[i].setting, expected[i]);
        // The selection's handlers ran: the word in force is the selected one.
        EXPECT_EQ(PrecisionControl(pauses[i].controlWord), precisionControls[i / 4]);
        EXPECT_EQ(RoundingControl(pauses[i].controlWord), static_cast<int>(i % 4));
    }
    EXPECT_EQ(Selected(), user);
    EXPECT_EQ(Get8087CW(), userWord);
}

TEST_F(ValidationTest, TheProductionPauseSleepsAtLeast400Milliseconds)
{
    std::chrono::steady_clock::duration slept{};
    {
        const auto production = PauseSleep().Replace(productionSleep);
        const auto start = std::chrono::steady_clock::now();
        PauseBeforeSetting();
        slept = std::chrono::steady_clock::now() - start;
    }
    // There is just a lower limit, because a sleep may overrun on a busy machine.
    EXPECT_GE(slept, std::chrono::milliseconds(400));
}

TEST_F(ValidationTest, ControlWordCheckOfACandidateThatSetsAMaskBitFailsAtTheFirstSettingAndSelectsTheUsersItems)
{
    Trunc32DoubleFunction = PlantedDoubleMasksZeroDivide;

    EXPECT_FALSE(CheckKeepsControlWord<double>(session.Checks()));

    // One pause means the check stopped at its first setting and did not try the other eleven.
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_EQ(pauses[0].setting, (SelectedSetting{"Single", "rmNearest"}));
    EXPECT_EQ(Selected(), StartUpSetting);
    // Just the precision and rounding fields are compared, so this says nothing about the mask bit
    // the candidate changes.
    EXPECT_EQ(PrecisionControl(Get8087CW()), 3);
    EXPECT_EQ(RoundingControl(Get8087CW()), 0);
}

TEST_F(ValidationTest, AnExceptionInsideAControlWordCheckLeavesTheSettingOfTheException)
{
    Trunc32DoubleFunction = LeavesInvalidPending;

    EXPECT_THROW(CheckKeepsControlWord<double>(session.Checks()), EProcessorFault);

    // Unlike a false result, an exception skips the reselection. Default8087CW equals the word in
    // force and has precision 0, so it follows the selection and is no fixed constant.
    EXPECT_EQ(Selected(), (SelectedSetting{"Single", "rmNearest"}));
    EXPECT_EQ(Get8087CW(), Default8087CW);
    EXPECT_EQ(PrecisionControl(Get8087CW()), 0);
    EXPECT_EQ(RoundingControl(Get8087CW()), 0);
    EXPECT_EQ(X87StackDepth(), 0);
}

TEST_F(ValidationTest, AllSettingsSweepThatPassesVisitsTheTwelveSettingsAndSelectsTheUsersItemsAgain)
{
    const SelectedSetting user{"Single", "rmDown"};
    Select(user);
    PutRecordingCandidateInSlot(InputType::Single);

    EXPECT_TRUE(CheckAllModes<float>(session.Checks()));

    ASSERT_EQ(pauses.size(), 12u);
    EXPECT_EQ(pauses.back().setting, (SelectedSetting{"Extended", "rmTruncate"}));
    EXPECT_EQ(Selected(), user);
    EXPECT_EQ(RecordedFirstArguments[0].low, 0x000116C2u);
    // This bounds the total: on average over a million x per setting, each as x and -x. It does
    // not show that each setting reached that many.
    EXPECT_GT(RecordedCallCount, 12u * 2u * 1000000u);
}

TEST_F(ValidationTest, AllSettingsSweepOfACandidateThatRoundsByTheControlWordFailsUnderSingleNearestAndStaysThere)
{
    // Starting under truncation, where rounding by the control word gives the right answer, shows
    // that the sweep's own first setting exposes the candidate.
    Select({"Extended", "rmTruncate"});
    Trunc32ExtendedFunction = PlantedExtendedRoundsByControlWord;

    EXPECT_FALSE(CheckAllModes<Extended>(session.Checks()));

    ASSERT_EQ(pauses.size(), 1u);
    // A failed all-settings sweep keeps the setting it failed under, whereas a failed control-word
    // check goes back to the user's items.
    EXPECT_EQ(Selected(), (SelectedSetting{"Single", "rmNearest"}));
    EXPECT_EQ(PrecisionControl(Get8087CW()), 0);
    EXPECT_EQ(RoundingControl(Get8087CW()), 0);
}

} // namespace
