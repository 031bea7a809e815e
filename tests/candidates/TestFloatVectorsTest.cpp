/*
 * Runs each candidate over the TestFloat vectors for its input type, under each floating-point
 * setting that ForEachSetting supplies. The candidate's type picks the vector file and the way a
 * vector's bits become an argument. A call must either return the vector's result or raise
 * Exception where the vector is invalid, and in both cases leave the x87 control word and stack as
 * they were.
 */
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Exception.h"
#include "tests/support/AllCandidates.h"
#include "tests/support/Settings.h"
#include "tests/support/X87State.h"
#include "validation/wide/VectorFiles.h"

using namespace trunc32;

namespace {

const char* VectorFileFor(InputType type)
{
    switch (type) {
    case InputType::Extended: return "extF80_to_i32_minMag_level2.txt";
    case InputType::Double: return "f64_to_i32_minMag_level2.txt";
    case InputType::Single: return "f32_to_i32_minMag_level2.txt";
    }
    return "";
}

// Inputs are rebuilt from their bits, so NaN payloads and signed zeros reach the routine
// unconverted. A Double uses all 64 bits of low, a Single its lower 32. std::get throws if the
// routine held does not match the candidate's type.
std::int32_t CallWithBits(const CandidateUnderTest& candidate, const VectorCase& c)
{
    switch (candidate.type) {
    case InputType::Extended: return Invoke(std::get<TTrunc32ExtendedFunction>(candidate.routine), ExtendedOf(c));
    case InputType::Double: return Invoke(std::get<TTrunc32DoubleFunction>(candidate.routine), std::bit_cast<double>(c.low));
    case InputType::Single:
        return Invoke(std::get<TTrunc32SingleFunction>(candidate.routine), std::bit_cast<float>(static_cast<std::uint32_t>(c.low)));
    }
    return 0;
}

class CandidateAgainstTestFloat : public testing::TestWithParam<CandidateUnderTest> {};

TEST_P(CandidateAgainstTestFloat, AgreesWithEveryVectorUnderEverySetting)
{
    const CandidateUnderTest& candidate = GetParam();
    const std::vector<VectorCase> vectors =
        ReadVectorFile(std::string(TRUNC32_TEST_DATA_DIR) + "/testfloat/" + VectorFileFor(candidate.type));
    // Without this a short or empty file would let the loops below pass with little or nothing
    // checked.
    ASSERT_GT(vectors.size(), 8000u);
    ForEachSetting([&](const Setting& setting) {
        int mismatches = 0;
        for (const VectorCase& v : vectors) {
            // The SSE pair cannot tell a true -2^31 from the indefinite result, and refuses it.
            const bool mustRaise = v.invalid || (candidate.sse && v.result == 0x80000000u);
            const std::uint16_t before = Get8087CW();
            try {
                const std::int32_t result = CallWithBits(candidate, v);
                // Returning at all is a failure when an exception is due, even if the value
                // matches.
                if (mustRaise || static_cast<std::uint32_t>(result) != v.result) {
                    ADD_FAILURE() << SettingName(setting) << " line " << v.line << ": returned " << result;
                    ++mismatches;
                }
            } catch (const Exception& error) {
                if (!mustRaise) {
                    ADD_FAILURE() << SettingName(setting) << " line " << v.line << ": raised " << error.Message();
                    ++mismatches;
                }
            }
            // Reached after a return and after a caught Exception alike, so a routine that raises
            // must also restore the word and empty the stack.
            if (Get8087CW() != before || X87StackDepth() != 0) {
                ADD_FAILURE() << SettingName(setting) << " line " << v.line << ": control word or stack changed";
                ++mismatches;
            }
            // FAIL returns from the lambda only, so it ends this setting's vectors, not the test
            // function itself. One vector can add two to the count: a wrong result and a changed
            // state.
            if (mismatches > 10)
                FAIL() << "giving up after ten mismatches";
        }
    });
}

// Each candidate becomes a test of its own, named by CandidateName, so a failure points at one
// routine.
INSTANTIATE_TEST_SUITE_P(AllEleven, CandidateAgainstTestFloat, testing::ValuesIn(AllCandidates()), CandidateName);

} // namespace
