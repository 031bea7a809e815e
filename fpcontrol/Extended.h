#pragma once

#include <bit>
#include <cstdint>
#include <limits>

namespace trunc32 {

// The x87 80-bit extended value, held as its bits. Compiled code only copies it: every
// computation with it happens in the x87, through the assembly helpers, so that no x87
// instruction runs in compiled code where a pending fault could not be unwound.
struct Extended {
    std::uint64_t significand = 0;    // with its explicit integer bit
    std::uint16_t signExponent = 0;   // sign in bit 15, biased exponent below

    friend constexpr bool operator==(const Extended&, const Extended&) = default;
};
static_assert(sizeof(Extended) == 16, "an Extended occupies 16 bytes, as a long double does");
static_assert(std::numeric_limits<long double>::digits == 64, "long double must be the x87 extended type");

constexpr Extended MakeExtended(std::uint16_t signExponent, std::uint64_t significand)
{
    return Extended{significand, signExponent};
}

// The Extended equal to d: exact for every double, by the bits alone.
constexpr Extended ExtendedFromDouble(double d)
{
    const auto bits = std::bit_cast<std::uint64_t>(d);
    const auto sign = static_cast<std::uint16_t>((bits >> 63) << 15);
    const auto exponent = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t integerBit = std::uint64_t{1} << 63;
    if (exponent == 0x7FF)
        return MakeExtended(sign | 0x7FFF, integerBit | (fraction << 11));
    if (exponent == 0) {
        if (fraction == 0)
            return MakeExtended(sign, 0);
        const int top = 63 - std::countl_zero(fraction);   // value = fraction * 2^-1074
        return MakeExtended(static_cast<std::uint16_t>(sign | (top - 1074 + 16383)), fraction << (63 - top));
    }
    return MakeExtended(static_cast<std::uint16_t>(sign | (exponent - 1023 + 16383)), integerBit | (fraction << 11));
}

constexpr Extended ExtendedFromSingle(float f) { return ExtendedFromDouble(static_cast<double>(f)); }

constexpr Extended Negated(Extended x) { return MakeExtended(x.signExponent ^ 0x8000, x.significand); }

} // namespace trunc32
