#pragma once

#include <cstdint>

namespace trunc32 {

extern "C" {
// Correct truncations that break the calling convention, each in one way.
std::int32_t BreakerSingleClobbersRbx(float x);                  // its result left in rbx
std::int32_t BreakerSingleClobbersR12AtOne(float x);             // r12 zeroed on 0x449A522B only
std::int32_t BreakerSingleLeavesDirectionSet(float x);           // STD before returning
std::int32_t BreakerSingleWritesAboveReturn(float x);            // the caller's word above the return address zeroed
std::int32_t BreakerSingleRoundsMxcsrDownAtOne(float x);         // MXCSR rounding down from 0x449A522B on
std::int32_t BreakerSingleLeavesX87Value(float x);               // the argument left on the x87 stack
std::int32_t BreakerSingleMasksZeroDivideOnNegatives(float x);   // ZM set in the word for negative inputs
std::int32_t BreakerSingleSilentAtOneRefused(float x);           // 0x80000000 without a flag on 0x4F000020
std::int32_t BreakerSingleSilentAtOneHuge(float x);              // the thrower's refusals, but 0x80000000 unnoted on 0x7F000020
std::int32_t BreakerDoubleClobbersRbx(double x);
std::int32_t BreakerDoubleTagsOneRegisterAtOne(double x);       // a register tagged below TOP on 1234.5 only
std::int32_t BreakerDoubleLeavesDirectionSet(double x);
// Correct ones that keep it: the inexact flags raised, the argument and scratch changed.
std::int32_t KeeperSingleRaisesInexact(float x);
std::int32_t KeeperExtendedChangesItsArgument(long double x);
}

} // namespace trunc32
