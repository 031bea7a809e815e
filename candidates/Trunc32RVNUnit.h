#pragma once

#include "candidates/Trunc32Types.h"

namespace trunc32 {

// The RVN family: FISTP with the rounding control forced to toward zero (RVN1), and the SSE
// truncating conversions followed by a test for the integer-indefinite result (RVN SSE).
extern "C" {
std::int32_t Trunc32ExtendedRVN1(long double x);
std::int32_t Trunc32DoubleRVN1(double x);
std::int32_t Trunc32SingleRVN1(float x);
std::int32_t Trunc32DoubleRVNSSE2_2(double x);
std::int32_t Trunc32SingleRVNSSE_2(float x);
}

} // namespace trunc32
