#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AllCandidates.h"
#include "ControlWord.h"
#include "Exception.h"
#include "Settings.h"
#include "X87State.h"

namespace {

// One line of a vector file: the input's bits, and the result or, when invalid, a refusal.
struct Vector {
    std::string input;
    std::uint32_t result;
    bool invalid;
};

std::vector<Vector> ReadVectors(const std::string& fileName)
{
    std::ifstream file(std::string(TRUNC32_TEST_DATA_DIR) + "/testfloat/" + fileName);
    std::vector<Vector> vectors;
    std::string input, result, flags;
    while (file >> input >> result >> flags)
        vectors.push_back({input, static_cast<std::uint32_t>(std::stoul(result, nullptr, 16)), flags == "10"});
    return vectors;
}

const char* VectorFileFor(InputType type)
{
    switch (type) {
    case InputType::Extended: return "extF80_to_i32_minMag_level2.txt";
    case InputType::Double: return "f64_to_i32_minMag_level2.txt";
    case InputType::Single: return "f32_to_i32_minMag_level2.txt";
    }
    return "";
}

std::int32_t CallWithBits(const CandidateUnderTest& candidate, const std::string& hex)
{
    switch (candidate.type) {
    case InputType::Extended: {
        const auto signExponent = static_cast<std::uint16_t>(std::stoul(hex.substr(0, 4), nullptr, 16));
        const auto significand = std::stoull(hex.substr(4), nullptr, 16);
        return Invoke(std::get<TTrunc32ExtendedFunction>(candidate.routine), MakeExtended(signExponent, significand));
    }
    case InputType::Double:
        return Invoke(std::get<TTrunc32DoubleFunction>(candidate.routine), std::bit_cast<double>(std::stoull(hex, nullptr, 16)));
    case InputType::Single:
        return Invoke(std::get<TTrunc32SingleFunction>(candidate.routine),
            std::bit_cast<float>(static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16))));
    }
    return 0;
}

class CandidateAgainstTestFloat : public testing::TestWithParam<CandidateUnderTest> {};

TEST_P(CandidateAgainstTestFloat, AgreesWithEveryVectorUnderEverySetting)
{
    const CandidateUnderTest& candidate = GetParam();
    const std::vector<Vector> vectors = ReadVectors(VectorFileFor(candidate.type));
    ASSERT_GT(vectors.size(), 8000u);
    ForEachSetting([&](const Setting& setting) {
        int mismatches = 0;
        for (const Vector& v : vectors) {
            // The SSE pair cannot tell a true -2^31 from the indefinite result, and refuses it.
            const bool mustRaise = v.invalid || (candidate.sse && v.result == 0x80000000u);
            const std::uint16_t before = Get8087CW();
            try {
                const std::int32_t result = CallWithBits(candidate, v.input);
                if (mustRaise || static_cast<std::uint32_t>(result) != v.result) {
                    ADD_FAILURE() << SettingName(setting) << " " << v.input << ": returned " << result;
                    ++mismatches;
                }
            } catch (const Exception& error) {
                if (!mustRaise) {
                    ADD_FAILURE() << SettingName(setting) << " " << v.input << ": raised " << error.Message();
                    ++mismatches;
                }
            }
            if (Get8087CW() != before || X87StackDepth() != 0) {
                ADD_FAILURE() << SettingName(setting) << " " << v.input << ": control word or stack changed";
                ++mismatches;
            }
            if (mismatches > 10)
                FAIL() << "giving up after ten mismatches";
        }
    });
}

INSTANTIATE_TEST_SUITE_P(AllEleven, CandidateAgainstTestFloat, testing::ValuesIn(AllCandidates()), CandidateName);

} // namespace
