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
    std::uint64_t passes = 0;
    const void* first = nullptr;   // values of the type, or ChainSteps
    const void* end = nullptr;
};
static_assert(offsetof(TimingJob, passes) == 8 && offsetof(TimingJob, first) == 16 && offsetof(TimingJob, end) == 24);

// An input of a latency chain: the bit the last result's low bit flips keeps it in its class.
struct ChainStep {
    std::uint64_t bits;        // an Extended's significand
    std::uint64_t shift;
    std::uint64_t exponent;    // an Extended's sign and exponent
    std::uint64_t unused;
};
static_assert(offsetof(ChainStep, shift) == 8 && offsetof(ChainStep, exponent) == 16 && sizeof(ChainStep) == 32);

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

template <class T> T WithBits(T x, std::uint64_t bits)
{
    if constexpr (std::is_same_v<T, Extended>)
        return MakeExtended(x.signExponent, bits);
    else if constexpr (std::is_same_v<T, double>)
        return std::bit_cast<double>(bits);
    else
        return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
}

// The class an input belongs to.
template <class T> TimingClass ClassOf(T x)
{
    double value = 0;
    if constexpr (std::is_same_v<T, Extended>) {
        const int exponent = x.signExponent & 0x7FFF;
        const bool integerBit = x.significand >> 63;
        if (exponent != 0 && !integerBit)
            return TimingClass::Unsupported;
        if (exponent == 0x7FFF)
            return x.significand << 1 ? TimingClass::NaN : TimingClass::Refused;
        value = std::ldexp(static_cast<double>(x.significand), exponent - 16383 - 63) * (x.signExponent & 0x8000 ? -1 : 1);
    } else {
        value = static_cast<double>(x);
    }
    if (std::isnan(value))
        return TimingClass::NaN;
    if (!InRange(std::trunc(value)))
        return TimingClass::Refused;
    if (std::fabs(value) > Bound - 2048)
        return TimingClass::NearBound;
    return std::trunc(value) == value ? TimingClass::Integers : TimingClass::Fractions;
}

// A draw of the class's kind of value, before its class is checked.
template <class T> T Drawn(TimingClass timingClass, std::mt19937_64& random)
{
    std::uniform_real_distribution<double> unit(1.0, 2.0);
    const bool negative = random() & 1;
    const double sign = negative ? -1.0 : 1.0;
    const auto power = [&random](int least, int most) { return least + static_cast<int>(random() % static_cast<unsigned>(most - least + 1)); };
    switch (timingClass) {
    case TimingClass::Integers: return FromDouble<T>(sign * std::floor(std::ldexp(unit(random), power(1, 30))));
    case TimingClass::Fractions: return FromDouble<T>(sign * std::ldexp(unit(random), power(-10, std::min(FractionBits<T>, 31) - 1)));
    case TimingClass::NearBound: return FromDouble<T>(sign * (Bound - std::ldexp(unit(random), power(0, 9)) + (negative ? 1.0 : 0.0)));
    case TimingClass::Refused:
        return FromDouble<T>(random() % 16 == 0 ? sign * INFINITY : sign * std::ldexp(unit(random), power(31, 62)));
    case TimingClass::NaN: {
        // The quiet bit or not, and a payload under it.
        const std::uint64_t quiet = std::uint64_t{1} << (FractionBits<T> - 1);
        const std::uint64_t integerBit = std::is_same_v<T, Extended> ? std::uint64_t{1} << 63 : 0;
        return Special<T>(negative, integerBit | ((random() & 1) ? quiet : 0) | (random() & (quiet - 1)));
    }
    case TimingClass::Unsupported:
        break;
    }
    // The integer bit clear: with exponent all ones a pseudo-NaN or pseudo-infinity, with any
    // other but zero an unnormal.
    const std::uint16_t exponent = random() % 4 == 0 ? 0x7FFF : static_cast<std::uint16_t>(1 + random() % 0x7FFE);
    return Special<T>(negative, random() & 0x7FFFFFFFFFFFFFFF, exponent);
}

// The bit of a chain's input that the last result flips: an integer's units bit (a Single from
// 2^24 on has none below), else the significand's lowest.
template <class T> int ShiftOf(TimingClass timingClass, T x)
{
    if (timingClass != TimingClass::Integers)
        return 0;
    int exponent = 0;
    if constexpr (std::is_same_v<T, Extended>)
        exponent = (x.signExponent & 0x7FFF) - 16383;
    else
        exponent = std::ilogb(static_cast<double>(x));
    return std::max(0, FractionBits<T> - exponent);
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

// The inputs of every class of every type timed, made once from a fixed seed, so that every run
// calls the same ones: each input and the one its flipped bit makes lie in the class.
class ClassInputs {
public:
    explicit ClassInputs(std::uint64_t count) : count_(count) {}

    // The first and one past the last input of the class: its values, or its chain's steps.
    std::pair<const void*, const void*> Of(InputType type, TimingClass timingClass, bool chain)
    {
        Inputs& inputs = inputs_[static_cast<std::size_t>(type)][static_cast<std::size_t>(timingClass)];
        if (inputs.steps.empty())
            WithValueType(type, [&]<class T>() { Draw<T>(timingClass, inputs); });
        if (chain)
            return {inputs.steps.data(), inputs.steps.data() + inputs.steps.size()};
        return {inputs.values.data(), inputs.values.data() + inputs.values.size()};
    }

private:
    struct Inputs {
        std::vector<std::byte> values;
        std::vector<ChainStep> steps;
    };

    template <class T> void Draw(TimingClass timingClass, Inputs& inputs) const
    {
        std::mt19937_64 random(0x7431 + static_cast<std::uint64_t>(timingClass));
        std::vector<T> values;
        while (values.size() < count_) {
            const T x = Drawn<T>(timingClass, random);
            const int shift = ShiftOf(timingClass, x);
            if (ClassOf(x) != timingClass || ClassOf(WithBits(x, BitsOf(x) ^ (std::uint64_t{1} << shift))) != timingClass)
                continue;
            values.push_back(x);
            std::uint64_t exponent = 0;
            if constexpr (std::is_same_v<T, Extended>)
                exponent = x.signExponent;
            inputs.steps.push_back({BitsOf(x), static_cast<std::uint64_t>(shift), exponent, 0});
        }
        inputs.values.resize(values.size() * sizeof(T));
        std::copy_n(reinterpret_cast<const std::byte*>(values.data()), inputs.values.size(), inputs.values.data());
    }

    std::uint64_t count_;
    std::array<std::array<Inputs, ClassTable.size()>, InputTypes.size()> inputs_{};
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
    measure.job.passes = options.passes;
    std::tie(measure.job.first, measure.job.end) = inputs.Of(type, row.timingClass, latency);
    return measure;
}

std::uint64_t CallsOf(const TimingOptions& options) { return options.passes * options.inputs; }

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
    // Taken first: comparing the NaNs drawn for a class raises MXCSR's invalid flag.
    const ThreadControlKept kept;
    ClassInputs inputs(options.inputs);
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
            const double calls = static_cast<double>(CallsOf(options));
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
        found->calls = CallsOf(options) * static_cast<std::uint64_t>(options.repetitions);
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
