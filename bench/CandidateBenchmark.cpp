// Nanoseconds per call of each candidate and of the reference, per input type, called through a
// routine pointer over a fixed array of in-range values. An assembly loop makes the calls, one
// after another with one FWAIT after the last, so no per-call wrapper adds its cost to the figures.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Extended.h"
#include "FaultRecovery.h"
#include "RtlTrunc.h"
#include "Trunc32GYBUnit.h"
#include "Trunc32MWTUnit.h"
#include "Trunc32RVNUnit.h"
#include "Trunc32Types.h"

extern "C" {
// The sum of routine's results over the count values, called in turn through the pointer.
std::int32_t CallExtendedEach(TTrunc32ExtendedFunction routine, const Extended* values, std::size_t count);
std::int32_t CallDoubleEach(TTrunc32DoubleFunction routine, const double* values, std::size_t count);
std::int32_t CallSingleEach(TTrunc32SingleFunction routine, const float* values, std::size_t count);
}

namespace {

std::int32_t CallEach(TTrunc32ExtendedFunction routine, const std::vector<Extended>& values)
{
    return CallExtendedEach(routine, values.data(), values.size());
}

std::int32_t CallEach(TTrunc32DoubleFunction routine, const std::vector<double>& values)
{
    return CallDoubleEach(routine, values.data(), values.size());
}

std::int32_t CallEach(TTrunc32SingleFunction routine, const std::vector<float>& values)
{
    return CallSingleEach(routine, values.data(), values.size());
}

constexpr int ValueCount = 1024;

// Values spread over the 32-bit range, with fractions, both signs.
std::vector<double> InRangeDoubles()
{
    std::vector<double> values;
    for (int i = 0; i < ValueCount; ++i)
        values.push_back((i - ValueCount / 2) * 4194301.37 + 0.5);
    return values;
}

// A reference entry point seen as a 32-bit routine: the invoker hands back the low 32 bits.
template <class Routine, class Reference>
Routine AsRoutine(Reference reference)
{
    return reinterpret_cast<Routine>(reinterpret_cast<void (*)()>(reference));
}

template <class T, class Routine>
void TimeCalls(benchmark::State& state, Routine routine, const std::vector<T>& values)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CallEach(routine, values));
    const auto calls = static_cast<std::int64_t>(state.iterations()) * ValueCount;
    state.SetItemsProcessed(calls);
    state.counters["ns/call"] = benchmark::Counter(static_cast<double>(calls),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class T, class Routine>
void Register(const char* name, Routine routine, const std::vector<T>& values)
{
    benchmark::RegisterBenchmark(name, [routine, values](benchmark::State& state) { TimeCalls(state, routine, values); });
}

void RegisterAll()
{
    std::vector<Extended> extendeds;
    std::vector<double> doubles = InRangeDoubles();
    std::vector<float> singles;
    for (double d : doubles) {
        extendeds.push_back(ExtendedFromDouble(d));
        singles.push_back(static_cast<float>(d));
    }
    const auto extendedReference = AsRoutine<TTrunc32ExtendedFunction>(RtlTruncExtended);
    const auto doubleReference = AsRoutine<TTrunc32DoubleFunction>(RtlTruncDouble);
    const auto singleReference = AsRoutine<TTrunc32SingleFunction>(RtlTruncSingle);

    Register("Extended/TruncExtendedRTL", extendedReference, extendeds);
    Register("Extended/Trunc32ExtendedRVN1", Trunc32ExtendedRVN1, extendeds);
    Register("Extended/Trunc32ExtendedMWT", Trunc32ExtendedMWT, extendeds);
    Register("Extended/Trunc32ExtendedGYBSSE3_1", Trunc32ExtendedGYBSSE3_1, extendeds);
    Register("Double/TruncDoubleRTL", doubleReference, doubles);
    Register("Double/Trunc32DoubleRVN1", Trunc32DoubleRVN1, doubles);
    Register("Double/Trunc32DoubleMWT", Trunc32DoubleMWT, doubles);
    Register("Double/Trunc32DoubleRVNSSE2_2", Trunc32DoubleRVNSSE2_2, doubles);
    Register("Double/Trunc32DoubleGYBSSE3", Trunc32DoubleGYBSSE3, doubles);
    Register("Single/TruncSingleRTL", singleReference, singles);
    Register("Single/Trunc32SingleRVN1", Trunc32SingleRVN1, singles);
    Register("Single/Trunc32SingleMWT", Trunc32SingleMWT, singles);
    Register("Single/Trunc32SingleRVNSSE_2", Trunc32SingleRVNSSE_2, singles);
    Register("Single/Trunc32SingleGYB1SSE3", Trunc32SingleGYB1SSE3, singles);
}

} // namespace

int main(int argc, char** argv)
{
    StartFloatingPointControl();
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
