/*
 * Supplies truncating routines that differ in how they answer input beyond the 32-bit range. SSE
 * conversions do the work; the templates Wrapped, Saturated and Refusing take one as a function
 * pointer and sort out the inputs it cannot convert to the wanted answer. Many exported functions
 * merely bind a template to a conversion and, for refusals, to the function that raises or throws.
 */
#include "tests/validation/ContractRoutines.h"

#include <cstdint>
#include <emmintrin.h>
#include <stdexcept>
#include <xmmintrin.h>

#include "examples/trunc32.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Exception.h"

namespace trunc32 {

namespace {

constexpr std::int32_t Minimum32 = INT32_MIN;
constexpr std::int32_t Maximum32 = INT32_MAX;

std::int32_t LowHalf(std::int64_t n) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(n))); }

// The low half of a 64-bit truncation, for magnitudes below 2^63. From there on the value less
// its multiple of 2^32 (exact: both are integers of its own precision), and from 2^84 (a double's
// 53 bits above 2^32) nothing.
template <class T> std::int32_t Wrapped(T x, std::int64_t (*truncate64)(T))
{
    if (x < T(0x1p63) && x > T(-0x1p63))
        return LowHalf(truncate64(x));
    // Written as a negation so that NaN, which fails every ordered comparison, returns 0 here
    // together with the infinities.
    if (!(x < T(0x1p84) && x > T(-0x1p84)))
        return 0;
    // For 2^63 + 2^31 the scaled value is 2^31 + 0.5, so multiple is 2^31 and the remainder 2^31,
    // whose low half is INT32_MIN. The remainder stays below 2^32 in magnitude, within reach of
    // truncate64.
    const std::int64_t multiple = truncate64(x * T(0x1p-32));
    return LowHalf(truncate64(x - static_cast<T>(multiple) * T(0x1p32)));
}

template <class T> std::int32_t Saturated(T x, std::int32_t (*truncate)(T))
{
    // NaN has to go first: it would fail both range tests below and reach truncate, which answers
    // 0x80000000.
    if (x != x)
        return 0;
    if (x >= T(0x1p31))
        return Maximum32;
    if (x < T(-0x1p31))
        return Minimum32;
    return truncate(x);
}

std::int32_t TruncateSingle(float x) { return _mm_cvttss_si32(_mm_set_ss(x)); }
std::int64_t TruncateSingle64(float x) { return _mm_cvttss_si64(_mm_set_ss(x)); }
std::int32_t TruncateDouble(double x) { return _mm_cvttsd_si32(_mm_set_sd(x)); }
std::int64_t TruncateDouble64(double x) { return _mm_cvttsd_si64(_mm_set_sd(x)); }

// The truncation in range; out of range (below -2^31 or, with slip, at it too) refuse().
template <class T> std::int32_t Refusing(T x, bool slip, std::int32_t (*truncate)(T), std::int32_t (*refuse)())
{
    if (x >= T(0x1p31) || x < T(-0x1p31) || (slip && x <= T(-0x1p31)) || x != x)
        return refuse();
    return truncate(x);
}

std::int32_t Thrown() { throw std::runtime_error(ThrownText); }

} // namespace

std::int32_t RaiseSingle(float x) { return Refusing(x, false, TruncateSingle, trunc32_raise_integer_overflow); }
std::int32_t SlipSingle(float x) { return Refusing(x, true, TruncateSingle, trunc32_raise_integer_overflow); }
std::int32_t ThrowSingle(float x) { return Refusing(x, false, TruncateSingle, Thrown); }
std::int32_t SlipDouble(double x) { return Refusing(x, true, TruncateDouble, trunc32_raise_integer_overflow); }
std::int32_t ThrowDouble(double x) { return Refusing(x, false, TruncateDouble, Thrown); }

std::int32_t UnmaskInexactAndThrowSingle(float x)
{
    if (x < 0x1p31f && x >= -0x1p31f)
        return TruncateSingle(x);
    // Loaded before the throw, as nothing after it runs; MXCSR goes back in as it was read.
    LoadThreadControl(static_cast<std::uint16_t>(Get8087CW() & ~0x0020), _mm_getcsr());
    throw std::runtime_error(ThrownText);
}

std::int32_t CastSingle(float x) { return TruncateSingle(x); }
std::int32_t SaturateSingle(float x) { return Saturated(x, TruncateSingle); }
std::int32_t WrapSingle(float x) { return Wrapped(x, TruncateSingle64); }
// Rounds by the MXCSR mode: to nearest, 1.5 gives 2 where truncation gives 1.
std::int32_t RoundSingle(float x) { return _mm_cvtss_si32(_mm_set_ss(x)); }
std::int32_t CastDouble(double x) { return TruncateDouble(x); }
std::int32_t SaturateDouble(double x) { return Saturated(x, TruncateDouble); }
std::int32_t WrapDouble(double x) { return Wrapped(x, TruncateDouble64); }

std::int32_t CrashSingle(float x)
{
    // NaN lands here too. The text has to match Crash in ContractsTest.cpp, which compares it
    // whole.
    if (!(x < 0x1p31f && x >= -0x1p31f))
        throw RoutineCrashed("crashed: SIGSEGV at crash.so+0x10");
    return TruncateSingle(x);
}

} // namespace trunc32
