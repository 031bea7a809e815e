// Nanoseconds per call of each candidate and of the reference, per input type, called through a
// routine pointer over a fixed array of in-range values. An assembly loop makes the calls, one
// after another with one FWAIT after the last, so no per-call wrapper adds its cost to the figures.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/ProcessorName.h"
#include "benchmark/KernelTable.h"
#include "benchmark/ThreadClock.h"
#include "candidates/CandidateRegistry.h"
#include "candidates/InputTypes.h"
#include "candidates/Trunc32Types.h"
#include "fpcontrol/Extended.h"
#include "fpcontrol/FaultRecovery.h"
#include "fpcontrol/RtlTrunc.h"

using namespace trunc32;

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
    // The thread's processor time, as the library's own CPU column takes it: an inverted rate would
    // give seconds per call, and the console would print nanoseconds with a unit of seconds.
    const double start = ThreadCpuSeconds();
    for (auto _ : state)
        benchmark::DoNotOptimize(CallEach(routine, values));
    const double elapsed = (ThreadCpuSeconds() - start) * 1e9;
    const auto calls = static_cast<std::int64_t>(state.iterations()) * ValueCount;
    state.SetItemsProcessed(calls);
    state.counters["ns/call"] = benchmark::Counter(calls > 0 ? elapsed / static_cast<double>(calls) : 0);
}

template <class T, class Routine>
void Register(const std::string& name, Routine routine, const std::vector<T>& values)
{
    benchmark::RegisterBenchmark(name.c_str(), [routine, values](benchmark::State& state) { TimeCalls(state, routine, values); });
}

// The type's reference, then every candidate of its catalogue, each named "Type/Routine" with the
// name the report gives it, by which kernel_bench finds the figure of a report's line.
template <class T, class Reference>
void RegisterType(Reference reference, const std::vector<T>& values)
{
    using Routine = RoutineOf<T>;
    const std::string word(InputTypeRow<T>::Word);
    Register(word + '/' + std::string(KernelFor(InputTypeRow<T>::Type, KernelKind::Reference).name), AsRoutine<Routine>(reference), values);
    for (const Candidate& candidate : Candidates().Of(InputTypeRow<T>::Type))
        Register(word + '/' + candidate.name, std::get<Routine>(candidate.routine), values);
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
    RegisterType(RtlTruncExtended, extendeds);
    RegisterType(RtlTruncDouble, doubles);
    RegisterType(RtlTruncSingle, singles);
}

} // namespace

int main(int argc, char** argv)
{
    StartFloatingPointControl();
    RegisterAll();
    benchmark::AddCustomContext("processor", ProcessorText());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
