#pragma once

#include <cstdint>
#include <xmmintrin.h>

namespace trunc32 {

extern "C" {
// The number of occupied x87 registers, read from the tag word by FXSAVE, which neither waits
// nor changes the unit's state.
int X87StackDepth();
}

// Whether MXCSR's control bits are as in mxcsr and the x87 registers empty: what a run of calls
// through the fast invokers, which leave both to their caller, checks once at its end.
inline bool RunStateKept(std::uint32_t mxcsr)
{
    constexpr std::uint32_t Control = 0xFFC0;
    return ((_mm_getcsr() ^ mxcsr) & Control) == 0 && X87StackDepth() == 0;
}

} // namespace trunc32
