#pragma once

#include <bit>
#include <cstdint>

#include "candidates/InputTypes.h"
#include "fpcontrol/Extended.h"
#include "fpcontrol/X87Arithmetic.h"

namespace trunc32 {

// What the checks of one input type work with: the operands of its sweeps and probes, bit for
// bit. Every value a candidate receives is made from these by the x87 at run time; none is
// folded here.

constexpr float SingleWithBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
constexpr double DoubleWithBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// The single constants: the steps, the bound of CheckSingleSteps, and what the probes add or subtract.
inline constexpr float Single1 = SingleWithBits(0x3F800000);
inline constexpr float Single2 = SingleWithBits(0x40000000);
inline constexpr float Single65 = SingleWithBits(0x42820000);
inline constexpr float Single100 = SingleWithBits(0x42C80000);
inline constexpr float Single175 = SingleWithBits(0x432F0000);
inline constexpr float Single2To24 = SingleWithBits(0x4B800000);   // 16777216.0

// 2147483647.0, the bound of every sweep but CheckSingleSteps. A single cannot hold it, so the
// Single sweeps compare with it at 80 bits.
inline constexpr Extended Extended2147483647 = MakeExtended(0x401D, 0xFFFFFFFE00000000);

// A probe's value: base combined with a single constant by the x87 (base + operand or base - operand).
template <class T> struct ProbeOperands {
    T base;
    void (*combine)(T* dst, const T* a, const float* b);
    float operand;
};

template <class T> struct CheckedType;

template <> struct CheckedType<Extended> {
    static constexpr Extended One = MakeExtended(0x3FFF, 0x8000000000000000);
    static constexpr Extended GrowthStart = MakeExtended(0x3F2A, 0xA87FEA27A539E9A5);        // nearest 1e-64
    static constexpr Extended GrowthFactor = MakeExtended(0x3FFF, 0x800053E2D6238DA4);       // nearest 1.00001
    static constexpr Extended AllModesFactor = MakeExtended(0x3FFF, 0x800346DC5D638866);     // nearest 1.0001
    static constexpr Extended Top = Extended2147483647;
    static constexpr ProbeOperands<Extended> AboveRange{Top, X87<Extended>::AddSingle, Single1};
    static constexpr ProbeOperands<Extended> BelowRange{Negated(Top), X87<Extended>::SubSingle, Single2};
};

template <> struct CheckedType<double> {
    static constexpr double One = DoubleWithBits(0x3FF0000000000000);
    static constexpr double GrowthStart = DoubleWithBits(0x32A50FFD44F4A73D);       // nearest 1e-64
    static constexpr double GrowthFactor = DoubleWithBits(0x3FF0000A7C5AC472);      // nearest 1.00001
    static constexpr double AllModesFactor = DoubleWithBits(0x3FF00068DB8BAC71);    // nearest 1.0001
    static constexpr double Top = DoubleWithBits(0x41DFFFFFFFC00000);               // 2147483647.0
    static constexpr ProbeOperands<double> AboveRange{Top, X87<double>::AddSingle, Single1};
    static constexpr ProbeOperands<double> BelowRange{DoubleWithBits(0xC1DFFFFFFFC00000), X87<double>::SubSingle, Single2};
};

template <> struct CheckedType<float> {
    static constexpr float One = Single1;
    static constexpr float GrowthStart = SingleWithBits(0x000116C2);       // 71362 * 2^-149, nearest 1e-40
    static constexpr float GrowthFactor = SingleWithBits(0x3F800054);      // 1 + 84 * 2^-23, nearest 1.00001
    static constexpr float AllModesFactor = SingleWithBits(0x3F800347);    // 1 + 839 * 2^-23, nearest 1.0001
    static constexpr Extended Top = Extended2147483647;
    static constexpr ProbeOperands<float> AboveRange{SingleWithBits(0x4F000000), X87<float>::AddSingle, Single175};
    static constexpr ProbeOperands<float> BelowRange{SingleWithBits(0xCF000000), X87<float>::SubSingle, Single175};
};

static_assert(Extended2147483647 == ExtendedFromDouble(2147483647.0));
static_assert(CheckedType<double>::Top == 2147483647.0 && CheckedType<double>::BelowRange.base == -2147483647.0);
static_assert(CheckedType<float>::AboveRange.base == 2147483648.0f && Single2To24 == 16777216.0f);
static_assert(Single1 == 1.0f && Single2 == 2.0f && Single65 == 65.0f && Single100 == 100.0f && Single175 == 175.0f);

} // namespace trunc32
