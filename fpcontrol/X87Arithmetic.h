#pragma once

#include <cstdint>

#include "fpcontrol/Extended.h"

namespace trunc32 {

// Run-time arithmetic for sweeps, probes and scores. Every value is formed in an x87 register
// under the control word in force (so precision and rounding shape it) and stored back at its
// type's width; nothing here may be folded by the compiler or done by SSE. Each helper ends with
// FWAIT, so a fault raises inside it.
extern "C" {
// dst := a * b, the operands at the type's width.
void X87MulExtended(Extended* dst, const Extended* a, const Extended* b);
void X87MulDouble(double* dst, const double* a, const double* b);
void X87MulSingle(float* dst, const float* a, const float* b);

// dst := a + b and dst := a - b, with b a single constant.
void X87AddSingleExtended(Extended* dst, const Extended* a, const float* b);
void X87AddSingleDouble(double* dst, const double* a, const float* b);
void X87AddSingleSingle(float* dst, const float* a, const float* b);
void X87SubSingleExtended(Extended* dst, const Extended* a, const float* b);
void X87SubSingleDouble(double* dst, const double* a, const float* b);
void X87SubSingleSingle(float* dst, const float* a, const float* b);

// dst := -x, an exact change of sign (-0 for 0).
void X87NegateExtended(Extended* dst, const Extended* x);
void X87NegateDouble(double* dst, const double* x);
void X87NegateSingle(float* dst, const float* x);

// a < b, compared exactly; false when either is a NaN.
bool X87LessExtended(const Extended* a, const Extended* b);
bool X87LessDouble(const double* a, const double* b);
bool X87LessSingle(const float* a, const float* b);

// dst := a - b of two doubles, rounded to a double.
void X87SubDouble(double* dst, const double* a, const double* b);

// dst := (((a * b) * factors[0]) * factors[1]) * factors[2], the factors single constants,
// formed in one x87 register and rounded to a double once, at the end.
void X87ScaledProduct(double* dst, const double* a, const double* b, const float* factors);
}

// The helpers of one input type, so that sweeps and probes are written once for all three.
template <class T> struct X87;

template <> struct X87<Extended> {
    static constexpr auto Mul = X87MulExtended;
    static constexpr auto AddSingle = X87AddSingleExtended;
    static constexpr auto SubSingle = X87SubSingleExtended;
    static constexpr auto Negate = X87NegateExtended;
    static constexpr auto Less = X87LessExtended;
};

template <> struct X87<double> {
    static constexpr auto Mul = X87MulDouble;
    static constexpr auto AddSingle = X87AddSingleDouble;
    static constexpr auto SubSingle = X87SubSingleDouble;
    static constexpr auto Negate = X87NegateDouble;
    static constexpr auto Less = X87LessDouble;
};

template <> struct X87<float> {
    static constexpr auto Mul = X87MulSingle;
    static constexpr auto AddSingle = X87AddSingleSingle;
    static constexpr auto SubSingle = X87SubSingleSingle;
    static constexpr auto Negate = X87NegateSingle;
    static constexpr auto Less = X87LessSingle;
};

} // namespace trunc32
