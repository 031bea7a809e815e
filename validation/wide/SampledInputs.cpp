#include "validation/wide/SampledInputs.h"

#include <array>
#include <bit>
#include <vector>

#include "validation/InputClasses.h"

namespace trunc32 {

namespace {

using Wide = unsigned __int128;

// SplitMix64's finaliser over the seed, the index and the stream: a counter-based generator.
std::uint64_t Random(std::uint64_t seed, std::uint64_t i, std::uint64_t stream)
{
    std::uint64_t z = seed ^ (i * 0x9E3779B97F4A7C15u) ^ (stream * 0xD1B54A32D192ED03u);
    for (int round = 0; round < 2; ++round) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        z ^= z >> 31;
    }
    return z;
}

// The edges as doubles (each exact in both types), from their bits.
const std::array<double, 69>& Edges()
{
    static const std::array<double, 69> edges = [] {
        std::array<double, 69> e{};
        std::size_t n = 0;
        e[n++] = 0.0;
        for (const double magnitude : {std::bit_cast<double>(0x3FE0000000000000u), std::bit_cast<double>(0x41DFFFFFFFC00000u)}) {
            e[n++] = magnitude;
            e[n++] = -magnitude;
        }
        for (std::uint64_t k = 0; k <= 31; ++k) {
            const double power = std::bit_cast<double>((1023 + k) << 52);
            e[n++] = power;
            e[n++] = -power;
        }
        return e;
    }();
    return edges;
}

// A value as a signed count of steps from zero, ordered as the values are; -0 and +0 are step 0,
// and step 0 comes back as +0.
using Ordinal = __int128;

Ordinal Signed(bool negative, Wide magnitude) { return negative ? -static_cast<Ordinal>(magnitude) : static_cast<Ordinal>(magnitude); }

Ordinal OrdinalOf(double d)
{
    const auto bits = std::bit_cast<std::uint64_t>(d);
    return Signed((bits >> 63) != 0, bits & 0x7FFFFFFFFFFFFFFFu);
}

double DoubleOf(Ordinal o)
{
    const auto magnitude = static_cast<std::uint64_t>(o < 0 ? -o : o);
    return std::bit_cast<double>((o < 0 ? 0x8000000000000000u : 0) | magnitude);
}

constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;

// Denormals count up from zero; each normal binade holds 2^63 steps after them.
Ordinal OrdinalOf(const Extended& x)
{
    const unsigned exponent = x.signExponent & 0x7FFF;
    const Wide magnitude = exponent == 0 ? Wide{x.significand} : (Wide{exponent} << 63) + (x.significand - IntegerBit);
    return Signed((x.signExponent & 0x8000) != 0, magnitude);
}

Extended ExtendedOf(Ordinal o)
{
    const std::uint16_t sign = o < 0 ? 0x8000 : 0;
    const auto magnitude = static_cast<Wide>(o < 0 ? -o : o);
    if (magnitude < (Wide{1} << 63))
        return MakeExtended(sign, static_cast<std::uint64_t>(magnitude));
    return MakeExtended(static_cast<std::uint16_t>(sign | static_cast<std::uint16_t>(magnitude >> 63)),
        IntegerBit | static_cast<std::uint64_t>(magnitude & (IntegerBit - 1)));
}

// A uniform fixed-point magnitude below 2^31 with 64 fraction bits, and a sign.
struct FixedPoint {
    bool negative;
    Wide magnitude;   // value = magnitude * 2^-64
};

FixedPoint UniformReal(std::uint64_t seed, std::uint64_t i)
{
    const std::uint64_t high = Random(seed, i, 1);
    const std::uint64_t low = Random(seed, i, 2);
    return {(high >> 63) != 0, (Wide{(high >> 32) & 0x7FFFFFFF} << 64) | low};
}

// The magnitude rounded to nearest, ties to even, to keep significant bits: q * 2^(shift - 64),
// with q of exactly keep bits (zero stays zero).
struct Rounded {
    Wide q;
    int shift;
};

Rounded RoundToBits(Wide magnitude, int keep)
{
    int lead = 127;
    while (((magnitude >> lead) & 1) == 0)
        --lead;
    int shift = lead - (keep - 1);
    if (shift <= 0)
        return {magnitude << -shift, shift};
    Wide q = magnitude >> shift;
    const Wide rest = magnitude & ((Wide{1} << shift) - 1);
    const Wide half = Wide{1} << (shift - 1);
    if (rest > half || (rest == half && (q & 1) != 0))
        ++q;
    if ((q >> keep) != 0) {
        q >>= 1;
        ++shift;
    }
    return {q, shift};
}

double RealAsDouble(const FixedPoint& real)
{
    if (real.magnitude == 0)
        return real.negative ? -0.0 : 0.0;
    const Rounded r = RoundToBits(real.magnitude, 53);
    const std::uint64_t exponent = static_cast<std::uint64_t>(52 + r.shift - 64 + 1023);
    return std::bit_cast<double>((real.negative ? 0x8000000000000000u : 0) | (exponent << 52)
        | (static_cast<std::uint64_t>(r.q) & ((std::uint64_t{1} << 52) - 1)));
}

Extended RealAsExtended(const FixedPoint& real)
{
    const std::uint16_t sign = real.negative ? 0x8000 : 0;
    if (real.magnitude == 0)
        return MakeExtended(sign, 0);
    const Rounded r = RoundToBits(real.magnitude, 64);
    return MakeExtended(static_cast<std::uint16_t>(sign | (63 + r.shift - 64 + 16383)), static_cast<std::uint64_t>(r.q));
}

constexpr std::uint64_t PerEdge = 2 * EdgeReach + 1;

Ordinal EdgeOrdinal(double edge, double) { return OrdinalOf(edge); }
Ordinal EdgeOrdinal(double edge, const Extended&) { return OrdinalOf(ExtendedFromDouble(edge)); }
double FromOrdinal(Ordinal o, double) { return DoubleOf(o); }
Extended FromOrdinal(Ordinal o, const Extended&) { return ExtendedOf(o); }
bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
bool SameBits(const Extended& a, const Extended& b) { return a == b; }

// Whether x is among the values near an edge: a number whose ordinal gives its bits back (not -0,
// nor an encoding of its own), within the reach of an edge.
template <class T> bool NearAnEdge(const T& x)
{
    const Ordinal o = OrdinalOf(x);
    if (!SameBits(FromOrdinal(o, x), x))
        return false;
    for (const double edge : Edges()) {
        const Ordinal distance = o - EdgeOrdinal(edge, x);
        if (distance >= -EdgeReach && distance <= EdgeReach)
            return true;
    }
    return false;
}

// The special values the near-edge ones leave out, in the table's order.
template <class T> const std::vector<T>& SpecialEdges()
{
    static const std::vector<T> values = [] {
        std::vector<T> v;
        for (const SpecialValue<T>& special : SpecialValues<T>())
            if (!NearAnEdge(special.value))
                v.push_back(special.value);
        return v;
    }();
    return values;
}

// Edge value e: near an edge, or special.
template <class T> T EdgeValue(std::uint64_t e)
{
    if (e >= NearEdgeInputCount())
        return SpecialEdges<T>()[e - NearEdgeInputCount()];
    const T edge = [&] {
        if constexpr (std::is_same_v<T, Extended>)
            return ExtendedFromDouble(Edges()[e / PerEdge]);
        else
            return Edges()[e / PerEdge];
    }();
    return FromOrdinal(OrdinalOf(edge) + static_cast<int>(e % PerEdge) - EdgeReach, edge);
}

} // namespace

std::uint64_t NearEdgeInputCount() { return Edges().size() * PerEdge; }

std::uint64_t EdgeInputCount(InputType type)
{
    switch (type) {
    case InputType::Double: return NearEdgeInputCount() + SpecialEdges<double>().size();
    case InputType::Extended: return NearEdgeInputCount() + SpecialEdges<Extended>().size();
    case InputType::Single: break;
    }
    return 0;   // a single is checked whole, never sampled
}

double SampledDouble(std::uint64_t seed, std::uint64_t count, std::uint64_t i)
{
    if (i >= count)
        return EdgeValue<double>(i - count);
    if (i % 2 == 0)
        return std::bit_cast<double>(Random(seed, i, 0));
    return RealAsDouble(UniformReal(seed, i));
}

Extended SampledExtended(std::uint64_t seed, std::uint64_t count, std::uint64_t i)
{
    if (i >= count)
        return EdgeValue<Extended>(i - count);
    if (i % 2 == 0)
        return MakeExtended(static_cast<std::uint16_t>(Random(seed, i, 3)), Random(seed, i, 0));
    return RealAsExtended(UniformReal(seed, i));
}

} // namespace trunc32
