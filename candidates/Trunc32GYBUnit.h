#pragma once

#include "candidates/Trunc32Types.h"

namespace trunc32 {

// The GYB family: the SSE3 truncating store FISTTP, which ignores the rounding control, so the
// control word is never touched.
extern "C" {
std::int32_t Trunc32ExtendedGYBSSE3_1(long double x);
std::int32_t Trunc32DoubleGYBSSE3(double x);
std::int32_t Trunc32SingleGYB1SSE3(float x);
}

} // namespace trunc32
