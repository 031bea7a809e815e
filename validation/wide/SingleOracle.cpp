// The single truncation from the bits. With e the biased exponent, the significand with its hidden
// bit placed at the top of a 32-bit word (bits << 8, top bit set) shifted right by 158 - e is the
// magnitude for e from 127 (|x| >= 1) up to 158 (|x| >= 2^31); below 127 it is 0; from 158 up the
// pattern is refused, but for -2^31 itself. The sign is applied as (m ^ s) - s.

#include "validation/wide/SingleOracle.h"

#include <immintrin.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "fpcontrol/Exception.h"

namespace trunc32 {

namespace {

constexpr std::uint64_t Block = 64;   // patterns per word of the refused bitmap
constexpr int MinusTwoTo31 = static_cast<int>(0xCF000000u);

// --- SSE2: no per-lane shift, so the count is applied one bit at a time --------------------------

__m128i ShiftRightByLane(__m128i x, __m128i count)
{
    for (int step : {16, 8, 4, 2, 1}) {
        const __m128i bit = _mm_set1_epi32(step);
        const __m128i take = _mm_cmpeq_epi32(_mm_and_si128(count, bit), bit);
        const __m128i shifted = _mm_srl_epi32(x, _mm_cvtsi32_si128(step));
        x = _mm_or_si128(_mm_and_si128(take, shifted), _mm_andnot_si128(take, x));
    }
    return x;
}

// Four patterns: their results, and the refused ones as a mask.
__m128i TruncateFour(__m128i bits, __m128i& refused)
{
    const __m128i exponent = _mm_and_si128(_mm_srli_epi32(bits, 23), _mm_set1_epi32(0xFF));
    const __m128i top = _mm_or_si128(_mm_slli_epi32(bits, 8), _mm_set1_epi32(INT32_MIN));
    const __m128i below1 = _mm_cmplt_epi32(exponent, _mm_set1_epi32(127));
    const __m128i magnitude = _mm_andnot_si128(below1, ShiftRightByLane(top, _mm_sub_epi32(_mm_set1_epi32(158), exponent)));
    refused = _mm_andnot_si128(_mm_cmpeq_epi32(bits, _mm_set1_epi32(MinusTwoTo31)), _mm_cmpgt_epi32(exponent, _mm_set1_epi32(157)));
    const __m128i sign = _mm_srai_epi32(bits, 31);
    return _mm_andnot_si128(refused, _mm_sub_epi32(_mm_xor_si128(magnitude, sign), sign));
}

void BlocksSse2(std::uint32_t first, std::uint64_t blocks, std::int32_t* results, std::uint64_t* refused)
{
    __m128i bits = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(first)), _mm_setr_epi32(0, 1, 2, 3));
    const __m128i four = _mm_set1_epi32(4);
    for (std::uint64_t block = 0; block < blocks; ++block) {
        std::uint64_t word = 0;
        for (unsigned lane = 0; lane < Block; lane += 4) {
            __m128i refusedMask;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(results + lane), TruncateFour(bits, refusedMask));
            word |= static_cast<std::uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(refusedMask))) << lane;
            bits = _mm_add_epi32(bits, four);
        }
        refused[block] = word;
        results += Block;
    }
}

// --- AVX2: a per-lane shift, which gives 0 for counts beyond 31 ---------------------------------

__attribute__((target("avx2"))) __m256i TruncateEight(__m256i bits, __m256i& refused)
{
    const __m256i exponent = _mm256_and_si256(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(0xFF));
    const __m256i top = _mm256_or_si256(_mm256_slli_epi32(bits, 8), _mm256_set1_epi32(INT32_MIN));
    const __m256i magnitude = _mm256_srlv_epi32(top, _mm256_sub_epi32(_mm256_set1_epi32(158), exponent));
    refused = _mm256_andnot_si256(_mm256_cmpeq_epi32(bits, _mm256_set1_epi32(MinusTwoTo31)),
        _mm256_cmpgt_epi32(exponent, _mm256_set1_epi32(157)));
    const __m256i sign = _mm256_srai_epi32(bits, 31);
    return _mm256_andnot_si256(refused, _mm256_sub_epi32(_mm256_xor_si256(magnitude, sign), sign));
}

__attribute__((target("avx2"))) void BlocksAvx2(std::uint32_t first, std::uint64_t blocks, std::int32_t* results, std::uint64_t* refused)
{
    __m256i bits = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(first)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i eight = _mm256_set1_epi32(8);
    for (std::uint64_t block = 0; block < blocks; ++block) {
        std::uint64_t word = 0;
        for (unsigned lane = 0; lane < Block; lane += 8) {
            __m256i refusedMask;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(results + lane), TruncateEight(bits, refusedMask));
            word |= static_cast<std::uint64_t>(_mm256_movemask_ps(_mm256_castsi256_ps(refusedMask))) << lane;
            bits = _mm256_add_epi32(bits, eight);
        }
        refused[block] = word;
        results += Block;
    }
    _mm256_zeroupper();
}

} // namespace

bool ProcessorHasAvx2()
{
    // The compiler's CPUID reading, which also asks the operating system whether it saves the
    // wide registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

Seam<SingleOraclePath()>& SingleOraclePathChoice()
{
    static Seam<SingleOraclePath()> choice([] {
        const char* forced = std::getenv("TRUNC32_SINGLE_ORACLE");
        if (forced == nullptr || *forced == '\0')
            return ProcessorHasAvx2() ? SingleOraclePath::Avx2 : SingleOraclePath::Sse2;
        if (std::strcmp(forced, "sse2") == 0)
            return SingleOraclePath::Sse2;
        if (std::strcmp(forced, "avx2") == 0)
            return SingleOraclePath::Avx2;
        throw Exception("TRUNC32_SINGLE_ORACLE is '" + std::string(forced) + "'; accepted: sse2 or avx2");
    });
    return choice;
}

void TruncateSingles(SingleOraclePath path, std::uint64_t first, std::uint64_t count, std::int32_t* results, std::uint64_t* refused)
{
    if (path == SingleOraclePath::Avx2 && !ProcessorHasAvx2())
        throw Exception("The processor has no AVX2");
    const auto blocks = path == SingleOraclePath::Avx2 ? BlocksAvx2 : BlocksSse2;
    const std::uint64_t whole = count / Block;
    blocks(static_cast<std::uint32_t>(first), whole, results, refused);
    const std::uint64_t rest = count % Block;
    if (rest == 0)
        return;
    // The last patterns through a whole block of scratch; what lies past count is dropped.
    std::int32_t lastResults[Block];
    std::uint64_t lastRefused;
    blocks(static_cast<std::uint32_t>(first + whole * Block), 1, lastResults, &lastRefused);
    std::memcpy(results + whole * Block, lastResults, rest * sizeof(std::int32_t));
    refused[whole] = lastRefused & ((std::uint64_t{1} << rest) - 1);
}

void TruncateSingles(std::uint64_t first, std::uint64_t count, std::int32_t* results, std::uint64_t* refused)
{
    TruncateSingles(SingleOraclePathChoice().Current()(), first, count, results, refused);
}

} // namespace trunc32
