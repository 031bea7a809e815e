/*
 * Keeps one table of special floating-point inputs, each row giving a class as raw bits for an
 * extended, a double and a single, and turns it into a typed list for each of the three.
 * SpecialValues walks the rows, BitsIn picks the bits of the wanted type, and a row with no
 * encoding in that type drops out. Each list is built on the first call for its type and shared by
 * later calls, which get a reference to it.
 */
#include "validation/InputClasses.h"

#include <array>
#include <bit>
#include <optional>

namespace trunc32 {

namespace {

// One class: its bits in each type, none where the type has no such encoding.
struct SpecialClass {
    // Views a string literal, so the copies handed out in SpecialValue stay valid for the whole
    // run.
    std::string_view name;
    std::optional<Extended> extended;
    std::optional<std::uint64_t> double_;
    std::optional<std::uint32_t> single;
};

// The first argument holds the sign in bit 15 and the biased exponent below it: 0x401E is 16414 -
// 16383 = 31, so with the top significand bit alone it makes 2^31, and 0xC01E makes -2^31.
constexpr Extended E(std::uint16_t signExponent, std::uint64_t significand) { return MakeExtended(signExponent, significand); }

// The columns are written out, not converted from one another, because an ulp differs by type:
// 2^31 + ulp is 2^31 + 256 as a single but 2^31 + 2^-21 as a double. A size above the number of
// rows would add rows without bits, which are skipped silently.
constexpr std::array<SpecialClass, 32> Classes{{
    {"zero (positive)", E(0x0000, 0), 0x0000000000000000, 0x00000000},
    {"zero (negative)", E(0x8000, 0), 0x8000000000000000, 0x80000000},
    {"smallest subnormal (positive)", E(0x0000, 0x1), 0x0000000000000001, 0x00000001},
    {"smallest subnormal (negative)", E(0x8000, 0x1), 0x8000000000000001, 0x80000001},
    {"largest subnormal (positive)", E(0x0000, 0x7FFFFFFFFFFFFFFF), 0x000FFFFFFFFFFFFF, 0x007FFFFF},
    {"largest subnormal (negative)", E(0x8000, 0x7FFFFFFFFFFFFFFF), 0x800FFFFFFFFFFFFF, 0x807FFFFF},
    {"infinity (positive)", E(0x7FFF, 0x8000000000000000), 0x7FF0000000000000, 0x7F800000},
    {"infinity (negative)", E(0xFFFF, 0x8000000000000000), 0xFFF0000000000000, 0xFF800000},
    {"NaN (quiet, positive, payload 0x0)", E(0x7FFF, 0xC000000000000000), 0x7FF8000000000000, 0x7FC00000},
    {"NaN (quiet, negative, payload 0x0)", E(0xFFFF, 0xC000000000000000), 0xFFF8000000000000, 0xFFC00000},
    {"NaN (quiet, positive, payload 0x1)", E(0x7FFF, 0xC000000000000001), 0x7FF8000000000001, 0x7FC00001},
    {"NaN (quiet, negative, payload 0x1)", E(0xFFFF, 0xC000000000000001), 0xFFF8000000000001, 0xFFC00001},
    {"NaN (quiet, positive, largest payload)", E(0x7FFF, 0xFFFFFFFFFFFFFFFF), 0x7FFFFFFFFFFFFFFF, 0x7FFFFFFF},
    {"NaN (quiet, negative, largest payload)", E(0xFFFF, 0xFFFFFFFFFFFFFFFF), 0xFFFFFFFFFFFFFFFF, 0xFFFFFFFF},
    {"NaN (signalling, positive, payload 0x1)", E(0x7FFF, 0x8000000000000001), 0x7FF0000000000001, 0x7F800001},
    {"NaN (signalling, negative, payload 0x1)", E(0xFFFF, 0x8000000000000001), 0xFFF0000000000001, 0xFF800001},
    {"NaN (signalling, positive, largest payload)", E(0x7FFF, 0xBFFFFFFFFFFFFFFF), 0x7FF7FFFFFFFFFFFF, 0x7FBFFFFF},
    {"NaN (signalling, negative, largest payload)", E(0xFFFF, 0xBFFFFFFFFFFFFFFF), 0xFFF7FFFFFFFFFFFF, 0xFFBFFFFF},
    {"2^31", E(0x401E, 0x8000000000000000), 0x41E0000000000000, 0x4F000000},
    {"-2^31", E(0xC01E, 0x8000000000000000), 0xC1E0000000000000, 0xCF000000},
    {"2^31 + ulp", E(0x401E, 0x8000000000000001), 0x41E0000000000001, 0x4F000001},
    {"-(2^31 + ulp)", E(0xC01E, 0x8000000000000001), 0xC1E0000000000001, 0xCF000001},
    {"2^31 - ulp", E(0x401D, 0xFFFFFFFFFFFFFFFF), 0x41DFFFFFFFFFFFFF, 0x4EFFFFFF},
    {"-(2^31 - ulp)", E(0xC01D, 0xFFFFFFFFFFFFFFFF), 0xC1DFFFFFFFFFFFFF, 0xCEFFFFFF},
    {"pseudo-denormal (positive)", E(0x0000, 0x8000000000000000), {}, {}},
    {"pseudo-denormal (negative)", E(0x8000, 0x8000000000000001), {}, {}},
    {"unnormal (positive, as if 2^30)", E(0x401E, 0x4000000000000000), {}, {}},
    {"unnormal (negative, zero significand)", E(0xBFFF, 0x0000000000000000), {}, {}},
    {"pseudo-infinity (positive)", E(0x7FFF, 0x0000000000000000), {}, {}},
    {"pseudo-infinity (negative)", E(0xFFFF, 0x0000000000000000), {}, {}},
    {"pseudo-NaN (positive)", E(0x7FFF, 0x4000000000000000), {}, {}},
    {"pseudo-NaN (negative, payload 0x1)", E(0xFFFF, 0x0000000000000001), {}, {}},
}};

template <class T> std::optional<T> BitsIn(const SpecialClass& c)
{
    // The bits are reinterpreted, not converted: a numeric conversion would turn a signalling NaN
    // into a quiet one.
    if constexpr (std::is_same_v<T, Extended>)
        return c.extended;
    else if constexpr (std::is_same_v<T, double>)
        return c.double_ ? std::optional<double>(std::bit_cast<double>(*c.double_)) : std::nullopt;
    else
        return c.single ? std::optional<float>(std::bit_cast<float>(*c.single)) : std::nullopt;
}

} // namespace

template <class T> const std::vector<SpecialValue<T>>& SpecialValues()
{
    // A function-local static: concurrent first calls wait for one initialisation, and the vector
    // does not change afterwards.
    static const std::vector<SpecialValue<T>> values = [] {
        std::vector<SpecialValue<T>> v;
        // An extended gets all 32 rows, a double or a single the first 24.
        for (const SpecialClass& c : Classes)
            if (const std::optional<T> x = BitsIn<T>(c))
                v.push_back({c.name, *x});
        return v;
    }();
    return values;
}

// The template's body is visible here alone, so a further type needs its own instantiation, and a
// branch in BitsIn.
template const std::vector<SpecialValue<Extended>>& SpecialValues<Extended>();
template const std::vector<SpecialValue<double>>& SpecialValues<double>();
template const std::vector<SpecialValue<float>>& SpecialValues<float>();

} // namespace trunc32
