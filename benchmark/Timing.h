#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "candidates/InputTypes.h"
#include "candidates/Trunc32Types.h"
#include "benchmark/Statistics.h"

namespace trunc32 {

// --timing: what one call of a routine costs, per class of input, in the processor's cycles and
// in nanoseconds. Latency: calls in a chain, each input made from the last result, so that each
// call waits for the one before; throughput: independent calls on an array of the class's inputs.
// The engine only calls routines and returns plain data, so that a child process can run it and
// send the result back.

// The classes of input, in the order the documents list them.
enum class TimingClass { Integers, Fractions, NearBound, Refused, NaN, Unsupported };

struct TimingClassRow {
    TimingClass timingClass;
    std::string_view name;          // "integers": the documents' key
    std::string_view description;   // "in-range integers"
    bool refused;                   // the reference refuses the class: timed with invalid masked
    bool extendedOnly;              // the encodings only an Extended has
};

// Every class, in the documents' order.
std::span<const TimingClassRow> TimingClasses();
// The classes of a type: all but the Extended encodings for a Double or a Single.
std::vector<TimingClassRow> TimingClassesOf(InputType type);
const TimingClassRow& TimingClassRowOf(TimingClass timingClass);

// A routine to time, as the registry holds it.
struct TimedRoutine {
    std::string name;
    AnyRoutine routine;
};

struct TimingOptions {
    std::uint16_t word = 0x1332;     // the control word of the in-range classes
    std::uint32_t mxcsr = 0x1F80;
    std::uint64_t seed = 1;          // the order of the measures in each repetition
    int repetitions = 31;            // after one untimed
    std::uint64_t inputs = 512;      // of each class, drawn once from a fixed seed
    std::uint64_t passes = 4;        // over them in each measure
};

struct TimingFigure {
    double cycles = 0;     // per call: the median over the repetitions
    double ns = 0;
    Quartiles spread{};    // cycles per call, over the repetitions
};

struct ClassTiming {
    TimingClass timingClass = TimingClass::Integers;
    TimingFigure latency{};      // the harness's chain subtracted
    TimingFigure throughput{};   // as measured, the harness's loop not subtracted (calls overlap it)
    std::uint64_t calls = 0;     // timed calls of each measure, over all repetitions
    bool invalidMasked = false;  // timed under the word with the invalid exception masked
};

// The cost of the harness alone, per call: the same chain and array calling a routine that hands
// back its argument's low bits.
struct HarnessCost {
    double latencyCycles = 0;
    double throughputCycles = 0;
};

// The clock the cycles are counted in, read beside the run, and the run's order.
struct TimingClock {
    double cyclesPerNs = 0;   // the core's, by the ruler: the median of its readings over the run
    double ticksPerNs = 0;    // the time-stamp counter's, against the monotonic clock
    std::uint64_t seed = 0;
    int repetitions = 0;
};

struct TimingResult {
    std::string candidate;
    InputType type = InputType::Double;
    std::vector<ClassTiming> classes;   // the type's classes, in their order
    HarnessCost harness{};
    TimingClock clock{};
};

// Times every routine (of one type or several) on each of its type's classes. Each repetition
// times every routine, class and measure once, in an order shuffled from the seed, with the ruler
// read before and after each measure; the word and MXCSR of the calling thread are put back.
// The SSE routines' refusals are recorded instead of thrown (a throw costs microseconds). A
// routine's error ends the run with it.
// The results are in the order of the routines given.
std::vector<TimingResult> TimeRoutines(std::span<const TimedRoutine> routines, const TimingOptions& options);

// The same for one routine: what a judge process's child runs for a loaded one.
TimingResult TimeCandidate(const TimedRoutine& routine, const TimingOptions& options);

} // namespace trunc32
