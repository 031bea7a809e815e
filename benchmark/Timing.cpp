#include "benchmark/Timing.h"

#include <x86intrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <optional>
#include <random>
#include <tuple>
#include <type_traits>

#include "candidates/IntegerOverflow.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Extended.h"

namespace trunc32 {

namespace {

// What a measuring leaf takes (TimingLoops.S reads these offsets).
struct TimingJob {
    const void* routine = nullptr;
    std::uint64_t base = 0;
    std::uint64_t shift = 0;
    std::uint64_t calls = 0;
    std::uint16_t exponent = 0;
    const void* first = nullptr;
    const void* end = nullptr;
};
static_assert(offsetof(TimingJob, base) == 8 && offsetof(TimingJob, shift) == 16 && offsetof(TimingJob, calls) == 24
    && offsetof(TimingJob, exponent) == 32 && offsetof(TimingJob, first) == 40 && offsetof(TimingJob, end) == 48);

} // namespace

extern "C" {
std::uint64_t TimeChainExtended(const TimingJob* job);
std::uint64_t TimeChainDouble(const TimingJob* job);
std::uint64_t TimeChainSingle(const TimingJob* job);
std::uint64_t TimeArrayExtended(const TimingJob* job);
std::uint64_t TimeArrayDouble(const TimingJob* job);
std::uint64_t TimeArraySingle(const TimingJob* job);
std::int32_t TimingEmptyExtended(long double x);
std::int32_t TimingEmptyDouble(double x);
std::int32_t TimingEmptySingle(float x);
std::uint64_t TimingRuler(std::uint64_t steps);
}

namespace {

constexpr std::array<TimingClassRow, 6> ClassTable{{
    {TimingClass::Integers, "integers", "in-range integers", false, false},
    {TimingClass::Fractions, "fractions", "in-range fractions", false, false},
    {TimingClass::NearBound, "near-2^31", "|x| near 2^31, in range", false, false},
    {TimingClass::Refused, "overflows", "refused: |x| from 2^31 on, infinities", true, false},
    {TimingClass::NaN, "nan", "refused: NaNs, quiet and signalling", true, false},
    {TimingClass::Unsupported, "unsupported", "refused: unnormals, pseudo-NaNs, pseudo-infinities", true, true},
}};

constexpr std::uint16_t InvalidMask = 0x0001;
constexpr std::uint64_t RulerSteps = 4096;
constexpr double RulerCycles = 8.0 * RulerSteps;
constexpr double Bound = 2147483648.0;   // 2^31

// The bits of a value of the type, and back: an Extended's significand and exponent apart.
template <class T> std::uint64_t BitsOf(T x)
{
    if constexpr (std::is_same_v<T, Extended>)
        return x.significand;
    else if constexpr (std::is_same_v<T, double>)
        return std::bit_cast<std::uint64_t>(x);
    else
        return std::bit_cast<std::uint32_t>(x);
}

template <class T> T FromDouble(double value)
{
    if constexpr (std::is_same_v<T, Extended>)
        return ExtendedFromDouble(value);
    else
        return static_cast<T>(value);
}

// The significand's bits below the integer bit (an Extended's explicit one included).
template <class T> constexpr int FractionBits = std::is_same_v<T, Extended> ? 63 : std::is_same_v<T, double> ? 52 : 23;

// A NaN or an Extended encoding from its sign, the exponent field's all ones and the rest.
template <class T> T Special(bool negative, std::uint64_t rest, std::uint16_t exponent = 0x7FFF)
{
    if constexpr (std::is_same_v<T, Extended>)
        return MakeExtended(static_cast<std::uint16_t>(exponent | (negative ? 0x8000 : 0)), rest);
    else if constexpr (std::is_same_v<T, double>)
        return std::bit_cast<double>((negative ? 0xFFF0000000000000 : 0x7FF0000000000000) | (rest & 0x000FFFFFFFFFFFFF));
    else
        return std::bit_cast<float>((negative ? 0xFF800000u : 0x7F800000u) | static_cast<std::uint32_t>(rest & 0x007FFFFF));
}

// The value as the type holds it: only a Single rounds a double.
template <class T> double Held(double value) { return std::is_same_v<T, float> ? static_cast<double>(static_cast<float>(value)) : value; }

InputType TypeOfRoutine(const AnyRoutine& routine) { return static_cast<InputType>(routine.index()); }

bool InRange(double truncated) { return truncated >= -Bound && truncated < Bound; }

// An input of the class for an array, or none when the draw fell outside it (another draw follows).
template <class T> std::optional<T> Draw(TimingClass timingClass, std::mt19937_64& random)
{
    std::uniform_real_distribution<double> unit(1.0, 2.0);
    const bool negative = random() & 1;
    const double sign = negative ? -1.0 : 1.0;
    switch (timingClass) {
    case TimingClass::Integers: {
        const double value = sign * std::floor(std::ldexp(unit(random), static_cast<int>(random() % 31)));
        const double held = Held<T>(value);
        return InRange(held) && std::trunc(held) == held ? std::optional(FromDouble<T>(value)) : std::nullopt;
    }
    case TimingClass::Fractions: {
        const int exponent = static_cast<int>(random() % (std::min(FractionBits<T>, 31) + 10)) - 10;
        const double value = sign * std::ldexp(unit(random), exponent);
        const double held = Held<T>(value);
        return InRange(held) && std::trunc(held) != held ? std::optional(FromDouble<T>(value)) : std::nullopt;
    }
    case TimingClass::NearBound: {
        const double value = sign * (Bound - std::ldexp(unit(random), static_cast<int>(random() % 10)) + (negative ? 1.0 : 0.0));
        const double held = Held<T>(value);
        return InRange(std::trunc(held)) && std::fabs(held) > Bound - 2048 ? std::optional(FromDouble<T>(value)) : std::nullopt;
    }
    case TimingClass::Refused: {
        if (random() % 16 == 0)
            return FromDouble<T>(sign * INFINITY);
        const double value = sign * std::ldexp(unit(random), 31 + static_cast<int>(random() % 32));
        return InRange(std::trunc(static_cast<double>(static_cast<float>(value)))) ? std::nullopt : std::optional(FromDouble<T>(value));
    }
    case TimingClass::NaN: {
        // The quiet bit, the top of the fraction, or a payload under it that is not all zeros.
        const std::uint64_t quiet = std::uint64_t{1} << (FractionBits<T> - 1);
        const std::uint64_t payload = random() & (quiet - 1);
        const std::uint64_t integerBit = std::is_same_v<T, Extended> ? std::uint64_t{1} << 63 : 0;
        const std::uint64_t rest = integerBit | ((random() & 1) ? quiet : 0) | payload;
        return (rest & ~integerBit) == 0 ? std::nullopt : std::optional(Special<T>(negative, rest));
    }
    case TimingClass::Unsupported:
        if constexpr (std::is_same_v<T, Extended>) {
            // The integer bit clear: with exponent all ones a pseudo-NaN or pseudo-infinity,
            // with any other but zero an unnormal.
            const std::uint64_t rest = random() & 0x7FFFFFFFFFFFFFFF;
            const std::uint16_t exponent = random() % 4 == 0 ? 0x7FFF : static_cast<std::uint16_t>(1 + random() % 0x7FFE);
            return Special<T>(negative, rest, exponent);
        }
        break;
    }
    return std::nullopt;
}

// The chain's input of the class and the bit the result's low bit flips, which keeps it in the
// class: an integer's units bit, else the significand's lowest.
template <class T> std::pair<T, int> ChainInput(TimingClass timingClass)
{
    switch (timingClass) {
    case TimingClass::Integers: return {FromDouble<T>(1234567.0), FractionBits<T> - std::ilogb(1234567.0)};
    case TimingClass::Fractions: return {FromDouble<T>(12345.678), 0};
    case TimingClass::NearBound: return {FromDouble<T>(std::is_same_v<T, float> ? 2147483520.0 : 2147483647.75), 0};
    case TimingClass::Refused: return {FromDouble<T>(1e10), 0};
    case TimingClass::NaN: return {Special<T>(false, (std::is_same_v<T, Extended> ? 0xC000000000000000 : std::uint64_t{1} << (FractionBits<T> - 1))), 0};
    case TimingClass::Unsupported: break;
    }
    return {Special<T>(false, 0x4000000000000000, 0x401E), 0};   // an unnormal, as if 2^30
}

// One measure of one routine (or of the harness) on one class, and what its repetitions gave.
struct Measure {
    std::size_t routine;      // an index of the routines given; routines.size() + type for the harness
    InputType type;
    TimingClass timingClass;
    bool latency;
    bool masked;
    TimingJob job{};
    std::vector<double> cycles{};   // per call, each repetition's
    std::vector<double> ns{};
};

template <class T> struct Leaves;
template <> struct Leaves<Extended> {
    static constexpr auto Chain = TimeChainExtended, Array = TimeArrayExtended;
    static constexpr TTrunc32ExtendedFunction Empty = TimingEmptyExtended;
};
template <> struct Leaves<double> {
    static constexpr auto Chain = TimeChainDouble, Array = TimeArrayDouble;
    static constexpr TTrunc32DoubleFunction Empty = TimingEmptyDouble;
};
template <> struct Leaves<float> {
    static constexpr auto Chain = TimeChainSingle, Array = TimeArraySingle;
    static constexpr TTrunc32SingleFunction Empty = TimingEmptySingle;
};

std::uint64_t RunMeasure(const Measure& measure)
{
    return WithValueType(measure.type, [&]<class T>() {
        return measure.latency ? Leaves<T>::Chain(&measure.job) : Leaves<T>::Array(&measure.job);
    });
}

// The arrays of every class of every type timed, made once from a fixed seed, so that every run
// calls the same inputs.
class ClassInputs {
public:
    explicit ClassInputs(std::uint64_t count) : count_(count) {}

    // The first and one past the last input of the class.
    std::pair<const void*, const void*> Of(InputType type, TimingClass timingClass)
    {
        auto& bytes = arrays_[static_cast<std::size_t>(type)][static_cast<std::size_t>(timingClass)];
        return WithValueType(type, [&]<class T>() {
            if (bytes.empty()) {
                std::mt19937_64 random(0x7431 + static_cast<std::uint64_t>(timingClass));
                std::vector<T> values;
                while (values.size() < count_)
                    if (const std::optional<T> value = Draw<T>(timingClass, random))
                        values.push_back(*value);
                bytes.resize(values.size() * sizeof(T));
                std::copy_n(reinterpret_cast<const std::byte*>(values.data()), bytes.size(), bytes.data());
            }
            return std::pair<const void*, const void*>(bytes.data(), bytes.data() + bytes.size());
        });
    }

private:
    std::uint64_t count_;
    std::array<std::array<std::vector<std::byte>, ClassTable.size()>, InputTypes.size()> arrays_{};
};

const void* RoutineAddress(const AnyRoutine& routine)
{
    return std::visit([](auto function) { return reinterpret_cast<const void*>(function); }, routine);
}

const void* EmptyRoutine(InputType type)
{
    return WithValueType(type, []<class T>() { return reinterpret_cast<const void*>(Leaves<T>::Empty); });
}

Measure MakeMeasure(std::size_t routine, InputType type, const TimingClassRow& row, bool latency, const void* address,
    const TimingOptions& options, ClassInputs& inputs)
{
    Measure measure{routine, type, row.timingClass, latency, row.refused};
    measure.job.routine = address;
    if (latency) {
        WithValueType(type, [&]<class T>() {
            const auto [input, shift] = ChainInput<T>(row.timingClass);
            measure.job.base = BitsOf(input);
            measure.job.shift = static_cast<std::uint64_t>(shift);
            if constexpr (std::is_same_v<T, Extended>)
                measure.job.exponent = input.signExponent;
        });
        measure.job.calls = options.chainCalls;
    } else {
        std::tie(measure.job.first, measure.job.end) = inputs.Of(type, row.timingClass);
        measure.job.calls = options.arrayPasses;
    }
    return measure;
}

std::uint64_t CallsOf(const Measure& measure, const TimingOptions& options)
{
    return measure.latency ? options.chainCalls : options.arrayPasses * options.arrayInputs;
}

// The caller's word and MXCSR back at the end, whatever ends the run.
class ThreadControlKept {
public:
    ThreadControlKept() : word_(Get8087CW()), mxcsr_(_mm_getcsr()) {}
    ~ThreadControlKept() { LoadThreadControl(word_, mxcsr_); }
    ThreadControlKept(const ThreadControlKept&) = delete;
    ThreadControlKept& operator=(const ThreadControlKept&) = delete;

private:
    std::uint16_t word_;
    std::uint32_t mxcsr_;
};

double NowNs() { return static_cast<double>(std::chrono::steady_clock::now().time_since_epoch().count()); }

TimingFigure FigureOf(const Measure& measure, double subtractCycles, double subtractNs)
{
    std::vector<double> cycles = measure.cycles;
    for (double& c : cycles)
        c -= subtractCycles;
    TimingFigure figure;
    figure.spread = QuartilesOf(cycles);
    figure.cycles = figure.spread.median;
    figure.ns = Median(measure.ns) - subtractNs;
    return figure;
}

} // namespace

std::span<const TimingClassRow> TimingClasses() { return ClassTable; }

std::vector<TimingClassRow> TimingClassesOf(InputType type)
{
    std::vector<TimingClassRow> rows;
    for (const TimingClassRow& row : ClassTable)
        if (!row.extendedOnly || type == InputType::Extended)
            rows.push_back(row);
    return rows;
}

const TimingClassRow& TimingClassRowOf(TimingClass timingClass) { return ClassTable[static_cast<std::size_t>(timingClass)]; }

std::vector<TimingResult> TimeRoutines(std::span<const TimedRoutine> routines, const TimingOptions& options)
{
    ClassInputs inputs(options.arrayInputs);
    std::vector<Measure> measures;
    std::array<bool, InputTypes.size()> typeTimed{};
    for (std::size_t i = 0; i < routines.size(); ++i) {
        const InputType type = TypeOfRoutine(routines[i].routine);
        typeTimed[static_cast<std::size_t>(type)] = true;
        for (const TimingClassRow& row : TimingClassesOf(type))
            for (const bool latency : {true, false})
                measures.push_back(MakeMeasure(i, type, row, latency, RoutineAddress(routines[i].routine), options, inputs));
    }
    // The harness of each type timed: one chain and one array, on the first class's inputs.
    for (const InputType type : InputTypes)
        if (typeTimed[static_cast<std::size_t>(type)])
            for (const bool latency : {true, false})
                measures.push_back(MakeMeasure(routines.size() + static_cast<std::size_t>(type), type, ClassTable.front(), latency,
                    EmptyRoutine(type), options, inputs));

    const ThreadControlKept kept;
    const RecordIntegerOverflows recorded;
    std::mt19937_64 order(options.seed);
    std::vector<std::size_t> sequence(measures.size());
    std::vector<double> cyclesPerTick;
    const double startNs = NowNs();
    const std::uint64_t startTicks = __rdtsc();
    for (int repetition = -1; repetition < options.repetitions; ++repetition) {
        for (std::size_t i = 0; i < sequence.size(); ++i)
            sequence[i] = i;
        std::shuffle(sequence.begin(), sequence.end(), order);
        for (const std::size_t index : sequence) {
            Measure& measure = measures[index];
            LoadThreadControl(static_cast<std::uint16_t>(options.word | (measure.masked ? InvalidMask : 0)), options.mxcsr);
            const std::uint64_t before = TimingRuler(RulerSteps);
            const std::uint64_t ticks = RunMeasure(measure);
            const std::uint64_t after = TimingRuler(RulerSteps);
            if (repetition < 0)
                continue;   // the untimed repetition: caches, predictors and the clock warmed
            // The faster reading: a ruler the host interrupted only ever reads slower.
            const double perTick = RulerCycles / static_cast<double>(std::min(before, after));
            cyclesPerTick.push_back(perTick);
            const double calls = static_cast<double>(CallsOf(measure, options));
            measure.cycles.push_back(static_cast<double>(ticks) * perTick / calls);
            measure.ns.push_back(static_cast<double>(ticks) / calls);   // in ticks until the counter's rate is known
        }
    }
    const double ticksPerNs = static_cast<double>(__rdtsc() - startTicks) / (NowNs() - startNs);
    for (Measure& measure : measures)
        for (double& ns : measure.ns)
            ns /= ticksPerNs;

    TimingClock clock{Median(cyclesPerTick) * ticksPerNs, ticksPerNs, options.seed, options.repetitions};
    std::vector<TimingResult> results(routines.size());
    for (std::size_t i = 0; i < routines.size(); ++i) {
        results[i].candidate = routines[i].name;
        results[i].type = TypeOfRoutine(routines[i].routine);
        results[i].clock = clock;
    }
    // The harness's medians first: the latencies subtract them.
    std::array<const Measure*, InputTypes.size()> harnessChain{}, harnessArray{};
    for (const Measure& measure : measures)
        if (measure.routine >= routines.size())
            (measure.latency ? harnessChain : harnessArray)[static_cast<std::size_t>(measure.type)] = &measure;
    for (const Measure& measure : measures) {
        if (measure.routine >= routines.size())
            continue;
        TimingResult& result = results[measure.routine];
        const Measure& chain = *harnessChain[static_cast<std::size_t>(measure.type)];
        result.harness = {Median(chain.cycles), Median(harnessArray[static_cast<std::size_t>(measure.type)]->cycles)};
        auto found = std::find_if(result.classes.begin(), result.classes.end(),
            [&](const ClassTiming& c) { return c.timingClass == measure.timingClass; });
        if (found == result.classes.end()) {
            result.classes.push_back({measure.timingClass});
            found = result.classes.end() - 1;
        }
        found->invalidMasked = measure.masked;
        found->calls = CallsOf(measure, options) * static_cast<std::uint64_t>(options.repetitions);
        if (measure.latency)
            found->latency = FigureOf(measure, result.harness.latencyCycles, Median(chain.ns));
        else
            found->throughput = FigureOf(measure, 0, 0);
    }
    return results;
}

TimingResult TimeCandidate(const TimedRoutine& routine, const TimingOptions& options)
{
    return TimeRoutines(std::span(&routine, 1), options).front();
}

} // namespace trunc32
