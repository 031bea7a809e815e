/*
 * Plants routines that answer 7 at a single special input, such as a NaN, an unnormal or a
 * negative zero, and expects validation to reject them at that very input. SpecialValuesOf
 * flattens the per-type value lists into cases, and PlantWrongAt stores a case's bits in a global
 * and fills the type's slot, so it must run before the validation it is meant for, and each call
 * replaces the previous case. The session tests read the outcome from the report line's note, the
 * sample test from the returned results. The last test goes the other way: it builds a
 * CheckContext by hand and expects the built-in candidates to pass.
 */
#include <bit>
#include <string>
#include <vector>

#include "tests/support/KeptState.h"
#include "tests/validation/ValidationFixture.h"
#include "validation/InputClasses.h"
#include "validation/suite/InputClassCheck.h"
#include "validation/wide/WideValidation.h"

using namespace trunc32;

namespace {

// One special value of one type, where a planted routine answers 7.
struct SpecialCase {
    InputType type;
    std::string name;
    // The input is identified by its bits, because a NaN equals nothing and -0 equals +0. An
    // extended 0x401E4000000000000000 is kept as high 0x401E and low 0x4000000000000000; a double
    // or single has high 0.
    RecordedArgument bits;
    // The same bits as a diagnosis writes them, so the tests can search a note for them.
    std::string bitsText;
};

// GoogleTest finds this by its name and signature and uses it to print a failing case's parameter.
void PrintTo(const SpecialCase& c, std::ostream* os) { *os << WordOf(c.type) << ' ' << c.name; }

std::vector<SpecialCase> SpecialValuesOf(std::initializer_list<InputType> types)
{
    std::vector<SpecialCase> cases;
    for (const InputType type : types)
        WithValueType(type, [&]<class T>() {
            for (const SpecialValue<T>& special : SpecialValues<T>())
                cases.push_back({type, std::string(special.name), Recorded(special.value), BitsText(special.value)});
        });
    return cases;
}

// The routine of the type wrong at the case's input alone, planted in the type's slot.
AnyRoutine PlantWrongAt(const SpecialCase& c)
{
    // The planted routines are plain functions with no captures, so the input to spoil reaches
    // them through this global.
    PlantedWrongBits = c.bits;
    switch (c.type) {
    // The assignment's value is the slot's new content, so one statement both plants the routine
    // and returns it.
    case InputType::Double: return Trunc32DoubleFunction = PlantedDoubleWrongAtBits;
    case InputType::Single: return Trunc32SingleFunction = PlantedSingleWrongAtBits;
    case InputType::Extended: break;
    }
    return Trunc32ExtendedFunction = PlantedExtendedWrongAtBits;
}

std::vector<SpecialCase> EverySpecialValue() { return SpecialValuesOf({InputType::Extended, InputType::Double, InputType::Single}); }

// The alias below gives the sample's test a suite name of its own, so it can be instantiated over
// fewer types than this one.
class WrongAtASpecialValue : public ValidationTest, public testing::WithParamInterface<SpecialCase> {};
using SampledWrongAtASpecialValue = WrongAtASpecialValue;

// Whichever check meets the input first rejects the routine there; the special values' check
// names the class it belongs to.
TEST_P(WrongAtASpecialValue, IsFailedByValidateAtThatInput)
{
    const SpecialCase& c = GetParam();
    PlantWrongAt(c);
    session.Validate(c.type);
    ASSERT_EQ(session.Report().Count(), 1);
    EXPECT_TRUE(session.Report().Line(0).endsWith(QLatin1String("\tFailed"))) << session.Report().Line(0).toStdString();
    const std::string note = session.Report().LineNote(0).toStdString();
    // The bits stand in parentheses after the input whether it is written as a number or as a
    // class name, so this search works for whichever check failed.
    EXPECT_NE(note.find("(" + c.bitsText + "), expected "), std::string::npos) << note;
    EXPECT_NE(note.find(", got 7"), std::string::npos) << note;
    // Only the special values' check writes the class name, as in "input zero (negative) (", so
    // the name is looked for only when that check made the note.
    if (note.find("SpecialValues") != std::string::npos) {
        EXPECT_NE(note.find("input " + c.name + " ("), std::string::npos) << note;
    }
}

// The sample's edge values hold the special values of a double and an extended: each is met once.
TEST_P(SampledWrongAtASpecialValue, IsFoundOnceByTheSample)
{
    const SpecialCase& c = GetParam();
    const NamedRoutine planted{"planted", PlantWrongAt(c)};
    WideOptions options;
    // With a single setting, the number of disagreements below is the number of times the sample
    // met the input.
    options.settings = {SettingNamed("Extended", "rmNearest")};
    options.baseWord = Default8087CW;
    const std::vector<ValidationResult> results = ValidateSample(c.type, std::span(&planted, 1), 0, 1, options);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].disagreements, 1u);
    EXPECT_EQ(results[0].first.at(0).inputBits, c.bitsText);
    EXPECT_EQ(results[0].first.at(0).got, "7");
}

// The index keeps test names unique and valid: the value names hold spaces and parentheses, which
// GoogleTest does not accept there.
std::string CaseName(const testing::TestParamInfo<SpecialCase>& info) { return std::string(WordOf(info.param.type)) + std::to_string(info.index); }
INSTANTIATE_TEST_SUITE_P(Planted, WrongAtASpecialValue, testing::ValuesIn(EverySpecialValue()), CaseName);
// A single is walked whole, never sampled.
INSTANTIATE_TEST_SUITE_P(Planted, SampledWrongAtASpecialValue, testing::ValuesIn(SpecialValuesOf({InputType::Extended, InputType::Double})), CaseName);

TEST_F(ValidationTest, TheSpecialValuesCheckNamesTheClassAndWhatTheReferenceAsks)
{
    const struct {
        InputType type;
        std::string name;
        // The whole note expected, or empty where an earlier check rejects the routine first.
        std::string note;
    } cases[] = {
        {InputType::Double, "NaN (quiet, negative, payload 0x1)",
            "CheckDoubleSpecialValues under Extended/rmNearest: input NaN (quiet, negative, payload 0x1) (0xFFF8000000000001), "
            "expected refused (invalid operation), got 7"},
        {InputType::Extended, "unnormal (positive, as if 2^30)",
            "CheckExtendedSpecialValues under Extended/rmNearest: input unnormal (positive, as if 2^30) (0x401E4000000000000000), "
            "expected refused (invalid operation), got 7"},
        {InputType::Single, "zero (negative)", ""},   // the step sweep meets -0 first
    };
    for (const auto& c : cases) {
        session.Clear();
        const std::vector<SpecialCase> all = EverySpecialValue();
        const auto found = std::find_if(all.begin(), all.end(), [&](const SpecialCase& s) { return s.type == c.type && s.name == c.name; });
        ASSERT_NE(found, all.end()) << c.name;
        PlantWrongAt(*found);
        session.Validate(c.type);
        ASSERT_EQ(session.Report().Count(), 1);
        const std::string note = session.Report().LineNote(0).toStdString();
        if (c.note.empty())
            EXPECT_EQ(note.find("SpecialValues"), std::string::npos) << note;
        else
            EXPECT_EQ(note, c.note);
    }
}

// Every built-in gives every special value what the reference and its contract ask, under each of
// the twelve settings, and the check counts each value it handed over.
TEST(SpecialValuesCheck, PassesEveryBuiltInUnderEverySetting)
{
    // Declared first and so destroyed last, after the final control word has been loaded; this
    // test has no fixture behind it.
    const KeptState kept;
    for (const CandidateUnderTest& candidate : AllCandidates()) {
        RoutineCells cells;
        TTrunc32ExtendedFunction extended = nullptr;
        TTrunc32DoubleFunction double_ = nullptr;
        TTrunc32SingleFunction single = nullptr;
        std::visit([&](auto routine) {
            if constexpr (std::is_same_v<decltype(routine), TTrunc32ExtendedFunction>)
                extended = routine;
            else if constexpr (std::is_same_v<decltype(routine), TTrunc32DoubleFunction>)
                double_ = routine;
            else
                single = routine;
        }, candidate.routine);
        // The cells hold the addresses of the three locals, which must therefore outlive the
        // context. Two of them stay null, which is enough because the check runs only for the
        // candidate's own type.
        cells = {&extended, &double_, &single};
        for (const Setting& setting : TwelveSettings) {
            Set8087CW(SettingWord(Default8087CW, setting));
            // Read back after loading, so the comparison at the end is with the word really in
            // force.
            const std::uint16_t word = Get8087CW();
            // A fresh record for each setting, so valuesChecked counts one pass over the list.
            SuiteRecord record;
            CheckContext context;
            // Must name the setting whose word was loaded above.
            context.selected = [setting] { return setting; };
            context.record = &record;
            context.cells = cells;
            // The SSE pair's contract lets it refuse -2^31, as the registry says.
            context.contract = [&candidate](InputType) { return RegisteredContract(candidate.routine); };
            const bool passed = WithValueType(candidate.type, [&]<class T>() {
                // The message is built only if the expectation fails, by which time the check has
                // filled in the record.
                EXPECT_EQ((SpecialValuesCheck<T>(context)), true) << candidate.name << " under " << SettingName(setting) << ": "
                    << (record.failure ? DiagnosisText(*record.failure) : "");
                EXPECT_EQ(record.valuesChecked, SpecialValues<T>().size());
                return !record.failure;
            });
            // Ends this candidate's remaining settings after a recorded failure; the next
            // candidate is still checked.
            if (!passed)
                break;
            EXPECT_EQ(Get8087CW(), word) << "the word in force comes back";
        }
    }
}

} // namespace
