// The suite's order, written out for the hand-written loops: the sweeps with their operands, the
// two probes, the twelve control-word calls on 1.0, the twelve all-settings sweeps.

#include "bench/HandSuite.h"

#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "candidates/ActiveCandidates.h"
#include "fpcontrol/Selections.h"
#include "validation/suite/ValidationConstants.h"

namespace trunc32 {

extern "C" {
// name(x, operand, bound, slot): a sweep from *x, returning the values visited (-1 where a call
// broke a check).
std::uint64_t HandGrowthExtended(Extended* x, const Extended* factor, const Extended* bound, const TTrunc32ExtendedFunction* slot);
std::uint64_t HandStepsExtended(Extended* x, const float* step, const Extended* bound, const TTrunc32ExtendedFunction* slot);
std::uint64_t HandGrowthDouble(double* x, const double* factor, const double* bound, const TTrunc32DoubleFunction* slot);
std::uint64_t HandStepsDouble(double* x, const float* step, const double* bound, const TTrunc32DoubleFunction* slot);
std::uint64_t HandGrowthSingle(float* x, const float* factor, const Extended* bound, const TTrunc32SingleFunction* slot);
std::uint64_t HandStepsSingle(float* x, const float* step, const Extended* bound, const TTrunc32SingleFunction* slot);
// Singles are the one type with a step sweep to a bound of their own width; the other loops over
// singles take an Extended bound.
std::uint64_t HandStepsSingleToSingle(float* x, const float* step, const float* bound, const TTrunc32SingleFunction* slot);

// name(x, slot): one call on *x.
void HandCallExtended(const Extended* x, const TTrunc32ExtendedFunction* slot);
void HandCallDouble(const double* x, const TTrunc32DoubleFunction* slot);
void HandCallSingle(const float* x, const TTrunc32SingleFunction* slot);
}

namespace {

// A yardstick that met a wrong or broken call times nothing the engine would have timed.
std::uint64_t Visited(std::uint64_t values)
{
    // The check comes before the count is added to a total, because the unsigned sum would wrap
    // and hide the failure: 10 plus this mark gives 9, a believable count.
    if (values == ~std::uint64_t{0}) {
        std::fprintf(stderr, "validation_suite_bench: the candidate broke a check in the hand-written sweep\n");
        std::exit(2);
    }
    return values;
}

// These overloads let Suite and Probe name one function for every type; the argument types pick
// the loop. Each passes the address of the slot, not the routine in it, so the loop works on
// whatever the slot holds at the time.
std::uint64_t HandGrowth(Extended* x, const Extended* factor, const Extended* bound) { return HandGrowthExtended(x, factor, bound, &Trunc32ExtendedFunction); }
std::uint64_t HandGrowth(double* x, const double* factor, const double* bound) { return HandGrowthDouble(x, factor, bound, &Trunc32DoubleFunction); }
std::uint64_t HandGrowth(float* x, const float* factor, const Extended* bound) { return HandGrowthSingle(x, factor, bound, &Trunc32SingleFunction); }
std::uint64_t HandSteps(Extended* x, const float* step, const Extended* bound) { return HandStepsExtended(x, step, bound, &Trunc32ExtendedFunction); }
std::uint64_t HandSteps(double* x, const float* step, const double* bound) { return HandStepsDouble(x, step, bound, &Trunc32DoubleFunction); }
std::uint64_t HandSteps(float* x, const float* step, const Extended* bound) { return HandStepsSingle(x, step, bound, &Trunc32SingleFunction); }
// Differs from the overload above in the bound's type alone, so changing the type of a bound
// constant silently changes which loop runs.
std::uint64_t HandSteps(float* x, const float* step, const float* bound) { return HandStepsSingleToSingle(x, step, bound, &Trunc32SingleFunction); }
void HandCall(const Extended* x) { HandCallExtended(x, &Trunc32ExtendedFunction); }
void HandCall(const double* x) { HandCallDouble(x, &Trunc32DoubleFunction); }
void HandCall(const float* x) { HandCallSingle(x, &Trunc32SingleFunction); }

template <class T> void Probe(const ProbeOperands<T>& operands)
{
    T value;
    // Formed outside the try block, so that only what the call itself throws is swallowed.
    operands.combine(&value, &operands.base, &operands.operand);
    try {
        HandCall(&value);
    } catch (...) {
    }
}

// The twelve settings applied directly, then the start-up setting (Extended, rmNearest) again.
template <class Body> void UnderTwelveSettings(Body body)
{
    for (std::size_t p = 0; p < PrecisionItems.size(); ++p) {
        // Set once per outer pass and left in force while every rounding mode is run under it.
        ApplyPrecisionSelection(static_cast<int>(p));
        for (std::size_t r = 0; r < RoundingItems.size(); ++r) {
            ApplyRoundingSelection(static_cast<int>(r));
            body();
        }
    }
    // Both arguments are positions in the item lists, so reordering a list changes what is
    // restored here. Without these two lines the last precision and rounding of the loops would
    // stay in force for whatever runs next.
    ApplyPrecisionSelection(2);
    ApplyRoundingSelection(0);
}

template <class T> std::uint64_t Suite()
{
    using Type = CheckedType<T>;
    std::uint64_t values = 0;
    // A copy, because the sweep advances the variable it is given.
    T x = Type::GrowthStart;
    values += Visited(HandGrowth(&x, &Type::GrowthFactor, &Type::Top));
    // The growth sweep leaves x where it ended; the step sweeps begin from zero.
    x = T{};
    if constexpr (std::is_same_v<T, float>) {
        values += Visited(HandSteps(&x, &Single100, &Single2To24));
        x = T{};
        values += Visited(HandSteps(&x, &Single65, &Type::Top));
    } else {
        values += Visited(HandSteps(&x, &Single100, &Type::Top));
    }
    Probe(Type::AboveRange);
    Probe(Type::BelowRange);
    UnderTwelveSettings([] { HandCall(&Type::One); });
    UnderTwelveSettings([&values] {
        // Declared inside the body so that each setting sweeps the whole range again; shared
        // between settings, it would begin the second sweep where the first ended.
        T start = Type::GrowthStart;
        values += Visited(HandGrowth(&start, &Type::AllModesFactor, &Type::Top));
    });
    // Sweep values only: the probes and the calls on One add nothing to the count.
    return values;
}

} // namespace

std::uint64_t HandSuite(InputType type)
{
    // Turns the run-time type into a template argument once, before any sweep begins.
    return WithValueType(type, []<class T>() { return Suite<T>(); });
}

} // namespace trunc32
