#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <algorithm>
#include <vector>
#include <utility>

#include "validation/wide/SampledInputs.h"

using namespace trunc32;

namespace {

constexpr std::uint64_t Drawn = 4000;

// The edge values' bits, sorted, each once.
std::vector<std::uint64_t> EdgeDoubles()
{
    std::vector<std::uint64_t> bits;
    for (std::uint64_t i = Drawn; i < Drawn + EdgeInputCount(InputType::Double); ++i)
        bits.push_back(std::bit_cast<std::uint64_t>(SampledDouble(1, Drawn, i)));
    std::sort(bits.begin(), bits.end());
    bits.erase(std::unique(bits.begin(), bits.end()), bits.end());
    return bits;
}

TEST(SampledInputs, TheEdgeValuesReachExactly65536UnitsInTheLastPlaceOnEitherSideOfEachEdge)
{
    const std::vector<std::uint64_t> edges = EdgeDoubles();
    EXPECT_EQ(edges.size(), EdgeInputCount(InputType::Double)) << "no value twice";
    const std::pair<std::uint64_t, bool> table[] = {
        {0x41E0000000000000u, true},                 // 2^31
        {0x41E0000000010000u, true},                 // 2^31 + 65536 ulps
        {0x41E0000000010001u, false},
        {0x41DFFFFFFFFF0000u, true},                 // 2^31 - 65536 ulps
        {0xC1DFFFFFFFC00000u + 0x10000, true},       // -(2^31 - 1), 65536 ulps further out
        {0xBFE0000000000000u - 0x10000, true},       // -0.5, 65536 ulps nearer zero
        {0x0000000000010000u, true},                 // the 65536th denormal
        {0x8000000000010000u, true},
        {0x0000000000010001u, false},
        {0x4130000000000000u, true},                 // 2^20
        {0xC1D0000000000000u - 0x10000, true},       // -2^30's neighbour toward zero
        {0x4010000000000001u, true},                 // just above 4
        {0x4008000000000000u, false},                // 3 is no edge
        {0x8000000000000000u, true},                 // -0, apart from +0
        {0x7FF0000000000000u, true},                 // +Inf
        {0xFFF0000000000000u, true},                 // -Inf
        {0xFFF8000000000001u, true},                 // a quiet NaN, negative, payload 1
        {0x7FF0000000000001u, true},                 // a signalling NaN
        {0x800FFFFFFFFFFFFFu, true},                 // the largest subnormal, negative
        {0x7FF0000000000002u, false},                // a payload of no class
    };
    for (const auto& [bits, expected] : table)
        EXPECT_EQ(std::binary_search(edges.begin(), edges.end(), bits), expected) << std::hex << bits;
}

TEST(SampledInputs, ExtendedEdgesStepThroughTheSignificandAndAcrossZeroIntoDenormals)
{
    const std::uint64_t perEdge = 2 * EdgeReach + 1;
    const Extended zero = SampledExtended(1, Drawn, Drawn + EdgeReach);
    EXPECT_EQ(zero, MakeExtended(0, 0));
    EXPECT_EQ(SampledExtended(1, Drawn, Drawn), MakeExtended(0x8000, 0x10000));
    EXPECT_EQ(SampledExtended(1, Drawn, Drawn + perEdge - 1), MakeExtended(0, 0x10000));
    // The last edge is -2^31; its last value lies 65536 ulps toward zero, in the binade below.
    const std::uint64_t last = Drawn + NearEdgeInputCount() - 1;
    EXPECT_EQ(SampledExtended(1, Drawn, last), MakeExtended(0xC01D, 0xFFFFFFFFFFFF0000u));
    EXPECT_EQ(SampledExtended(1, Drawn, last - EdgeReach), MakeExtended(0xC01E, 0x8000000000000000u));
}

TEST(SampledInputs, HalfTheDrawIsAUniformRealBelow2To31InMagnitudeTheOtherHalfAnyPattern)
{
    int outOfRange = 0, negative = 0;
    for (std::uint64_t i = 0; i < Drawn; ++i) {
        const double x = SampledDouble(7, Drawn, i);
        if (i % 2 == 1) {
            EXPECT_LE(std::fabs(x), 2147483648.0) << i;
            negative += x < 0;
        } else {
            outOfRange += !(std::fabs(x) <= 2147483648.0);
        }
    }
    // Exponents from 2^31 up, NaNs and infinities: 993 of the 2048 exponent fields.
    EXPECT_NEAR(outOfRange, static_cast<int>(Drawn / 2) * 993 / 2048, static_cast<int>(Drawn / 20));
    EXPECT_NEAR(negative, static_cast<int>(Drawn / 4), static_cast<int>(Drawn / 20));
    EXPECT_NE(SampledDouble(7, Drawn, 1), SampledDouble(8, Drawn, 1)) << "the seed changes the draw";
}

TEST(SampledInputs, TheExtendedEdgesEndWithTheEncodingsOfTheirOwnAndTheDrawnCountChangesNone)
{
    std::vector<Extended> specials;
    for (std::uint64_t i = Drawn + NearEdgeInputCount(); i < Drawn + EdgeInputCount(InputType::Extended); ++i)
        specials.push_back(SampledExtended(1, Drawn, i));
    for (const Extended& x : {MakeExtended(0x8000, 0), MakeExtended(0xFFFF, 0x8000000000000000u), MakeExtended(0x7FFF, 0),
             MakeExtended(0x0000, 0x8000000000000000u), MakeExtended(0x401E, 0x4000000000000000u), MakeExtended(0xFFFF, 0xC000000000000001u)})
        EXPECT_EQ(std::count(specials.begin(), specials.end(), x), 1) << std::hex << x.signExponent << ' ' << x.significand;
    EXPECT_EQ(std::count(specials.begin(), specials.end(), MakeExtended(0x401E, 0x8000000000000000u)), 0) << "2^31 is near an edge already";
    EXPECT_EQ(SampledExtended(1, 10, 10 + NearEdgeInputCount()), specials.front()) << "the edges follow the draw, whatever its size";
}

// FNV-1a over the inputs' bytes.
struct Digest {
    std::uint64_t value = 0xCBF29CE484222325u;
    void Add(std::uint64_t word, int bytes)
    {
        for (int b = 0; b < bytes; ++b)
            value = (value ^ ((word >> (8 * b)) & 0xFF)) * 0x100000001B3u;
    }
};

TEST(SampledInputs, AFixedSeedDrawsTheSameInputsAsEver)
{
    // Digests of every input of a run (the draw and the edges), taken from the generator as it
    // was first written: a faster one must draw the same inputs.
    constexpr std::uint64_t count = 300000;
    Digest doubles, extendeds;
    for (std::uint64_t i = 0; i < count + NearEdgeInputCount(); ++i) {
        doubles.Add(std::bit_cast<std::uint64_t>(SampledDouble(42, count, i)), 8);
        const Extended x = SampledExtended(42, count, i);
        extendeds.Add(x.significand, 8);
        extendeds.Add(x.signExponent, 2);
    }
    EXPECT_EQ(doubles.value, 13028917599947835749u);
    EXPECT_EQ(extendeds.value, 11799595374976200772u);
}

} // namespace
