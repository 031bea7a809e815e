#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fpcontrol/ControlWord.h"
#include "tests/validation/ConventionBreakers.h"
#include "tests/validation/PlantedRoutines.h"
#include "tests/validation/SelectedSetting.h"
#include "validation/wide/VectorFiles.h"
#include "validation/wide/WideValidation.h"

using namespace trunc32;

namespace {

// A routine wrong on one call is failed by that call, whatever a call again on its input gives;
// a routine that leaves the unit broken is named at the call that broke it.

const Setting Nearest = SettingNamed("Extended", "rmNearest");

WideOptions Under(unsigned threads)
{
    WideOptions options;
    options.settings = {Nearest};
    options.threads = threads;
    options.baseWord = Default8087CW;
    return options;
}

std::vector<NamedRoutine> Only(std::string name, AnyRoutine routine) { return {{std::move(name), routine}}; }

// The one disagreement a run of a routine wrong once must report, its first call's value said.
void ExpectWrongOnce(const std::vector<ValidationResult>& results)
{
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, Outcome::Failed);
    ASSERT_EQ(results[0].disagreements, 1u);
    const Diagnosis& d = results[0].first.at(0);
    EXPECT_EQ(d.got, std::to_string(std::stoll(d.expected) + 1) + ", not reproduced when called again");
}

TEST(FirstObservation, TheWalkFailsARoutineWrongOnOneCallOnOneThreadAndOnSeveral)
{
    // 1.0 up to 1.5: four chunks of in-range patterns, each called once by the walk.
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        PlantedCallsLeft = 3'000'000;
        const auto results = ValidateSingles(Only("once", PlantedSingleWrongOnce), 0x3F800000, 0x3FBFFFFF, Under(threads));
        ExpectWrongOnce(results);
        if (threads == 1) {
            EXPECT_EQ(results[0].first.at(0).where, 0x3F800000u + 3'000'000 - 1) << "the three millionth call's pattern";
        }
    }
}

TEST(FirstObservation, TheSampleAndTheVectorsFailARoutineWrongOnOneCall)
{
    PlantedCallsLeft = 5000;
    ExpectWrongOnce(ValidateSample(InputType::Double, Only("once", PlantedDoubleWrongOnce), 20000, 42, Under(1)));

    std::vector<VectorCase> cases;
    for (std::uint64_t i = 0; i < 3000; ++i)
        cases.push_back({i + 1, InputType::Double, std::bit_cast<std::uint64_t>(double(i) + 0.5), 0, static_cast<std::uint32_t>(i), false});
    PlantedCallsLeft = 700;
    const auto results = ValidateVectors(cases, Only("once", PlantedDoubleWrongOnce), Under(1));
    ExpectWrongOnce(results);
    EXPECT_EQ(results.at(0).first.at(0).where, 700u) << "the line of the 700th call";
}

TEST(FirstObservation, AListRunNamesTheCallThatLeftARegisterInUseNotTheNextOne)
{
    // 1234.5 on line 11: the call there leaves the register, the one on line 12 overflows.
    std::vector<VectorCase> cases;
    for (std::uint64_t i = 0; i < 40; ++i) {
        const double x = 1224.5 + double(i);
        cases.push_back({i + 1, InputType::Double, std::bit_cast<std::uint64_t>(x), 0, static_cast<std::uint32_t>(1224 + i), false});
    }
    const auto results = ValidateVectors(cases, Only("tags", BreakerDoubleTagsOneRegisterAtOne), Under(1));
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].disagreements, 1u);
    const Diagnosis& d = results[0].first.at(0);
    EXPECT_EQ(d.where, 11u);
    EXPECT_NE(d.got.find("x87 registers left in use"), std::string::npos) << d.got;
}

} // namespace
