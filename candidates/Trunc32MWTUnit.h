#pragma once

#include "candidates/Trunc32Types.h"

namespace trunc32 {

// The MWT family: FISTP with the precision control forced to extended and the rounding control
// to toward zero.
extern "C" {
std::int32_t Trunc32ExtendedMWT(long double x);
std::int32_t Trunc32DoubleMWT(double x);
std::int32_t Trunc32SingleMWT(float x);
}

} // namespace trunc32
