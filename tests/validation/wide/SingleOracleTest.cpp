// The oracle against the reference on every pattern of chunks around each edge, under each of the
// twelve settings, on both vector paths.

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <bit>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Exception.h"
#include "tests/support/Settings.h"
#include "validation/MaskedCalls.h"
#include "validation/wide/SingleOracle.h"

using namespace trunc32;

namespace {

// The tests go through these in order and skip the AVX2 one where Runnable says no, so a processor
// without AVX2 runs the SSE2 half alone and can still pass.
const SingleOraclePath Paths[] = {SingleOraclePath::Sse2, SingleOraclePath::Avx2};

const char* PathName(SingleOraclePath path) { return path == SingleOraclePath::Avx2 ? "AVX2" : "SSE2"; }

bool Runnable(SingleOraclePath path) { return path == SingleOraclePath::Sse2 || ProcessorHasAvx2(); }

// One answer per pattern, counted from the first one asked for. Refusals are packed 64 to a word,
// lowest bit first: pattern 70 is bit 6 of word 1.
struct Truncations {
    std::vector<std::int32_t> results;
    std::vector<std::uint64_t> refused;

    bool Refused(std::uint64_t i) const { return (refused[i / 64] >> (i % 64)) & 1; }
};

// The oracle's answers, in buffers one element longer than it may write, the extra one a sentinel
// that must survive.
Truncations Oracle(std::uint64_t first, std::uint64_t count)
{
    constexpr std::int32_t Sentinel = 0x5A5A5A5A;
    // Rounded up, so that a part-filled last word still counts: 16381 patterns take 256 words, the
    // last holding 61 of them.
    const std::uint64_t words = (count + 63) / 64;
    // The sentinel fills every element, not just the extra one, so an answer the oracle left
    // unwritten shows up as 0x5A5A5A5A rather than as a plausible 0. In the bitmap it widens to 64
    // bits with zeros above, being positive.
    Truncations t{std::vector<std::int32_t>(count + 1, Sentinel), std::vector<std::uint64_t>(words + 1, Sentinel)};
    TruncateSingles(first, count, t.results.data(), t.refused.data());
    EXPECT_EQ(t.results[count], Sentinel) << "written past the results";
    EXPECT_EQ(t.refused[words], static_cast<std::uint64_t>(Sentinel)) << "written past the bitmap";
    // A count that is a multiple of 64 leaves no spare bits, and a shift by 0 would wrongly demand
    // that the whole last word be clear.
    if (count % 64 != 0) {
        EXPECT_EQ(t.refused[words - 1] >> (count % 64), 0u) << "bits set past the last pattern";
    }
    // Without the sentinels both vectors hold answers alone, so that two runs can be compared with
    // ==.
    t.results.pop_back();
    t.refused.pop_back();
    return t;
}

// Hand-worked patterns: what the bits alone say.
struct EdgeCase {
    std::uint32_t bits;
    bool refused;
    // Compared for refused patterns too: the oracle must leave 0 there, not merely set the bit.
    std::int32_t value;
};

// The largest in range, 0x4EFFFFFF, has exponent field 157, so it is 0xFFFFFF * 2^(157 - 127 - 23)
// = 16777215 * 128 = 2147483520. The range is lopsided: -2^31 fits and 2^31 does not, and the next
// single beyond -2^31 is already 256 further out.
const EdgeCase edgeCases[] = {
    {0x00000000, false, 0},             // +0
    {0x80000000, false, 0},             // -0
    {0x00000001, false, 0},             // smallest denormal
    {0x807FFFFF, false, 0},             // largest negative denormal
    {0x3F7FFFFF, false, 0},             // just below 1
    {0x3F800000, false, 1},
    {0xBF800000, false, -1},
    {0xC0200000, false, -2},            // -2.5
    {0x4B000001, false, 8388609},       // 2^23 + 1
    {0x4EFFFFFF, false, 2147483520},    // largest below 2^31
    {0xCEFFFFFF, false, -2147483520},
    {0xCF000000, false, std::numeric_limits<std::int32_t>::min()},
    {0x4F000000, true, 0},              // 2^31
    {0xCF000001, true, 0},              // one ulp below -2^31
    {0x5F000000, true, 0},              // 2^63
    {0x7F800000, true, 0},              // +infinity
    {0xFF800000, true, 0},              // -infinity
    {0x7FC00000, true, 0},              // quiet NaN
    {0xFF800001, true, 0},              // signalling NaN
    {0xFFFFFFFF, true, 0},              // the last pattern
};

TEST(SingleOracle, GivesTheHandWorkedEdgesOnBothPaths)
{
    for (SingleOraclePath path : Paths) {
        if (!Runnable(path))
            continue;
        // Named rather than left a temporary, so that what Replace returns lives until the end of
        // this path's pass.
        const auto forced = SingleOraclePathChoice().Replace([path] { return path; });
        for (const EdgeCase& c : edgeCases) {
            SCOPED_TRACE(std::string(PathName(path)) + " pattern " + std::to_string(c.bits));
            // A run of one pattern, so its refusal is bit 0 and Oracle also checks that the other
            // 63 bits of the word are clear.
            const Truncations t = Oracle(c.bits, 1);
            EXPECT_EQ(t.Refused(0), c.refused);
            EXPECT_EQ(t.results[0], c.value);
        }
    }
}

// Chunks around every edge, none starting or ending on a block of 64 patterns.
struct Chunk {
    const char* what;
    std::uint64_t first;
};
// 255 * 64 + 61: the last word of the bitmap is part-filled, which brings in Oracle's check of the
// bits past the end.
constexpr std::uint64_t ChunkCount = 16381;
// 8190, so a chunk starting at an edge minus Half has the edge at index 8190, with 8190 patterns
// on either side. Such a start lies 2 past a multiple of 64.
constexpr std::uint64_t Half = ChunkCount / 2;

const Chunk chunks[] = {
    {"+0 and denormals", 0},
    {"-0 and denormals", 0x80000000},
    {"denormals to normals", 0x00800000 - Half},
    {"+1", 0x3F800000 - Half},
    {"-1", 0xBF800000 - Half},
    {"2^23, where fractions end", 0x4B000000 - Half},
    {"+2^31", 0x4F000000 - Half},
    {"-2^31", 0xCF000000 - Half},
    {"+2^63", 0x5F000000 - Half},
    {"-2^63", 0xDF000000 - Half},
    {"+infinity and NaNs", 0x7F800000 - Half},
    {"-infinity and NaNs", 0xFF800000 - Half},
    {"the NaNs below -0", 0x80000000 - ChunkCount},
    {"the last patterns", (std::uint64_t{1} << 32) - ChunkCount},
};

// The reference under the word in force with the invalid exception masked: refused when it raised
// the invalid flag or its 64 bits do not fit in 32.
struct ReferenceAnswer {
    bool refused;
    // Kept at 64 bits so that a value too wide for the result is seen as such and not cut down to
    // one that fits.
    std::int64_t value;
};

// Both tests are needed. 2^32 converts to 64 bits without raising the flag, and only the range
// check refuses it, while a NaN is refused by the flag, bit 0 of the status. The caller must have
// masked the invalid exception first.
ReferenceAnswer Reference(std::uint32_t bits)
{
    const float x = std::bit_cast<float>(bits);
    CallOutcome outcome;
    MaskedReferenceSingle(&outcome, &x);
    const bool fits = outcome.value >= std::numeric_limits<std::int32_t>::min() && outcome.value <= std::numeric_limits<std::int32_t>::max();
    return {(outcome.status & 1) != 0 || !fits, outcome.value};
}

TEST(SingleOracle, AgreesWithTheReferenceOnEveryPatternAroundEachEdgeUnderEverySettingOnBothPaths)
{
    ForEachSetting([](const Setting& setting) {
        const std::uint16_t word = Get8087CW();
        // Bit 0 of the control word masks the invalid exception. Setting it alone keeps the
        // setting's precision and rounding, and lets NaNs and out-of-range inputs leave a flag
        // instead of trapping.
        Reinit8087With(static_cast<std::uint16_t>(word | 1));
        for (const Chunk& chunk : chunks) {
            // Worked out once per chunk and setting, before any path is forced, so that both paths
            // are held to the same answers.
            std::vector<ReferenceAnswer> reference;
            reference.reserve(ChunkCount);
            for (std::uint64_t i = 0; i < ChunkCount; ++i)
                reference.push_back(Reference(static_cast<std::uint32_t>(chunk.first + i)));
            for (SingleOraclePath path : Paths) {
                if (!Runnable(path))
                    continue;
                SCOPED_TRACE(SettingName(setting) + " " + PathName(path) + " " + chunk.what);
                const auto forced = SingleOraclePathChoice().Replace([path] { return path; });
                const Truncations t = Oracle(chunk.first, ChunkCount);
                std::uint64_t disagreements = 0;
                for (std::uint64_t i = 0; i < ChunkCount; ++i) {
                    // Where both refuse, the values are not compared, as the reference's is then
                    // no truncation to 32 bits. Otherwise the oracle's result is widened to 64
                    // bits, so nothing is lost in the comparison.
                    const bool agrees = t.Refused(i) == reference[i].refused && (reference[i].refused || t.results[i] == reference[i].value);
                    // The count goes up on each disagreement, but only the first three are
                    // printed; a broken path could otherwise print 16381 lines for one chunk.
                    if (!agrees && ++disagreements <= 3)
                        ADD_FAILURE() << "pattern " << chunk.first + i << ": oracle " << (t.Refused(i) ? "refused" : "") << " " << t.results[i]
                                      << ", reference " << (reference[i].refused ? "refused" : "") << " " << reference[i].value;
                }
                EXPECT_EQ(disagreements, 0u);
            }
        }
        Reinit8087();
    });
}

TEST(SingleOracle, GivesTheSameAnswersWhateverTheSseRoundingAndDenormalModes)
{
    // The whole word is kept, so that restoring it brings back the masks and modes together.
    const unsigned saved = _mm_getcsr();
    for (SingleOraclePath path : Paths) {
        if (!Runnable(path))
            continue;
        SCOPED_TRACE(PathName(path));
        const auto forced = SingleOraclePathChoice().Replace([path] { return path; });
        for (const Chunk& chunk : chunks) {
            const Truncations plain = Oracle(chunk.first, ChunkCount);
            // Round up, flush-to-zero, denormals-are-zero, every exception unmasked.
            _mm_setcsr((saved & ~0x7F80u) | 0x4000u | 0x8000u | 0x0040u);
            // The mask 0x7F80 cleared the exception masks and the rounding field. An SSE operation
            // that raises an unmasked exception under this word traps, so the oracle has to avoid
            // that or set a word of its own.
            const Truncations odd = Oracle(chunk.first, ChunkCount);
            // Restored before the comparisons, so that they and the next chunk's plain run work
            // under the ordinary modes.
            _mm_setcsr(saved);
            EXPECT_EQ(plain.results, odd.results) << chunk.what;
            EXPECT_EQ(plain.refused, odd.refused) << chunk.what;
        }
    }
}

// The environment's word forces a path; any other word is refused when the oracle runs.
TEST(SingleOracle, TheEnvironmentForcesAPathAndAnUnknownOneIsAnError)
{
    const char* saved = std::getenv("TRUNC32_SINGLE_ORACLE");
    // Copied at once, since setenv may invalidate what getenv returned. The pointer itself is used
    // afterwards only to tell a variable that was unset from one that was empty.
    const std::string kept = saved ? saved : "";
    for (const auto& [word, path] : {std::pair{"sse2", SingleOraclePath::Sse2}, std::pair{"avx2", SingleOraclePath::Avx2}}) {
        setenv("TRUNC32_SINGLE_ORACLE", word, 1);
        // The first call fetches the choice and the second runs it, so the variable must be read
        // afresh for each word. No pattern is truncated here, which is why AVX2 needs no Runnable
        // check.
        EXPECT_EQ(SingleOraclePathChoice().Current()(), path) << word;
    }
    setenv("TRUNC32_SINGLE_ORACLE", "avx512", 1);
    std::int32_t result;
    std::uint64_t refused;
    try {
        TruncateSingles(0, 1, &result, &refused);
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        // The whole message is compared, so a new accepted word or other wording in the oracle
        // needs a change here.
        EXPECT_EQ(error.Message(), "TRUNC32_SINGLE_ORACLE is 'avx512'; accepted: sse2 or avx2");
    }
    if (saved)
        setenv("TRUNC32_SINGLE_ORACLE", kept.c_str(), 1);
    else
        unsetenv("TRUNC32_SINGLE_ORACLE");
}

} // namespace
