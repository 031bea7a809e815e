#pragma once

#include <cstdint>

#include "fpcontrol/Seam.h"

namespace trunc32 {

// The truncation of a single toward zero to 32 bits is one number whatever the x87 setting, so
// it is computed here from the bit pattern alone, with integer vector operations (exponent,
// shift, sign): no x87 instruction and no MXCSR dependence. A pattern is refused when the value is
// a NaN, an infinity or at least 2^31 in magnitude, apart from -2^31 itself.

enum class SingleOraclePath { Sse2, Avx2 };

// Whether the processor and the operating system let this process run AVX2.
bool ProcessorHasAvx2();

// The path TruncateSingles takes when none is named: the one TRUNC32_SINGLE_ORACLE names (sse2
// or avx2; another value raises Exception), else AVX2 where the processor has it. Tests replace it
// to force one.
Seam<SingleOraclePath()>& SingleOraclePathChoice();

// For the patterns first .. first + count - 1 (first + count at most 2^32): results[i] the
// truncation of pattern first + i, 0 where refused, and bit i % 64 of refused[i / 64] set when it
// is refused (the bits past count in the last word clear). results holds count values, refused
// (count + 63) / 64 words. Raises Exception when the AVX2 path is asked of a processor without it.
void TruncateSingles(SingleOraclePath path, std::uint64_t first, std::uint64_t count, std::int32_t* results, std::uint64_t* refused);

// The same on the path of SingleOraclePathChoice.
void TruncateSingles(std::uint64_t first, std::uint64_t count, std::int32_t* results, std::uint64_t* refused);

} // namespace trunc32
