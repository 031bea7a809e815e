// The test of --timing's measure: planted Double routines whose latencies differ by exactly N
// dependent cycles (N = 0, 1, 2, 4, 8, 16, 32) and whose throughputs fall with the multiplications
// they add (PlantedTimingRoutines.S), timed by the engine in several runs of shuffled orders.
// Passes when in every run each latency lies within 0.5 cycles of PlantedLatency0's plus N, the
// four-cycle routine is told apart from the plain one (their interquartile ranges apart), and the
// throughputs come in the order of the multiplications. Prints the processor and the clock.
// usage: timing_measure_bench [runs]

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/ProcessorName.h"
#include "benchmark/Timing.h"

using namespace trunc32;

extern "C" {
std::int32_t PlantedLatency0(double);
std::int32_t PlantedLatency1(double);
std::int32_t PlantedLatency2(double);
std::int32_t PlantedLatency4(double);
std::int32_t PlantedLatency8(double);
std::int32_t PlantedLatency16(double);
std::int32_t PlantedLatency32(double);
std::int32_t PlantedPressure0(double);
std::int32_t PlantedPressure32(double);
std::int32_t PlantedPressure64(double);
std::int32_t PlantedPressure128(double);
}

namespace {

// The meaning of extra depends on the table: the latency table compares it with measured cycles,
// the pressure table uses it as a count of multiplications.
struct Planted {
    const char* name;
    TTrunc32DoubleFunction routine;
    int extra;   // dependent cycles, or multiplications
};

// The row with extra 0 must stay first, because the run loop takes the first result as the base
// for every other latency.
constexpr Planted Latencies[] = {{"PlantedLatency0", PlantedLatency0, 0}, {"PlantedLatency1", PlantedLatency1, 1},
    {"PlantedLatency2", PlantedLatency2, 2}, {"PlantedLatency4", PlantedLatency4, 4}, {"PlantedLatency8", PlantedLatency8, 8},
    {"PlantedLatency16", PlantedLatency16, 16}, {"PlantedLatency32", PlantedLatency32, 32}};
// Rows must ascend in multiplications, since each throughput is compared with the row just before
// it.
constexpr Planted Pressures[] = {{"PlantedPressure0", PlantedPressure0, 0}, {"PlantedPressure32", PlantedPressure32, 32},
    {"PlantedPressure64", PlantedPressure64, 64}, {"PlantedPressure128", PlantedPressure128, 128}};

// Steps are whole cycles, so half a cycle keeps neighbours apart: N = 1 accepts 0.5 to 1.5 and N =
// 2 accepts 1.5 to 2.5, meeting only at the edge.
constexpr double Tolerance = 0.5;   // cycles

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    std::printf("Processor: %s\n", ProcessorText().c_str());
    // Latency routines go in first, then pressure routines; the results are read back by these
    // positions, so both loops must keep the tables' order.
    std::vector<TimedRoutine> routines;
    for (const Planted& planted : Latencies)
        routines.push_back({planted.name, planted.routine});
    for (const Planted& planted : Pressures)
        routines.push_back({planted.name, planted.routine});
    bool passed = true;
    int apart = 0;
    for (int run = 1; run <= runs; ++run) {
        TimingOptions options;
        // Each run gets its own seed, and the same seeds return when the program is started again.
        options.seed = static_cast<std::uint64_t>(run);
        const std::vector<TimingResult> results = TimeRoutines(routines, options);
        const TimingClock& clock = results.front().clock;
        std::printf("\nrun %d: seed %llu, %d repetitions, core %.3f GHz by the ruler, counter %.3f GHz; harness %.2f cycles "
                    "(chain), %.2f cycles (array)\n",
            run, static_cast<unsigned long long>(clock.seed), clock.repetitions, clock.cyclesPerNs, clock.ticksPerNs,
            results.front().harness.latencyCycles, results.front().harness.throughputCycles);
        std::printf("  %-18s %9s %9s %7s %7s  %s\n", "routine", "latency", "minus N=0", "q1", "q3", "within 0.5 of N");
        // The spread of the N = 0 routine, kept to judge whether the four-cycle routine stands
        // clear of it.
        const Quartiles plain = results.front().classes.front().latency.spread;
        const double base = results.front().classes.front().latency.cycles;
        for (std::size_t i = 0; i < std::size(Latencies); ++i) {
            const TimingFigure& latency = results[i].classes.front().latency;   // in-range integers
            // Subtracting the base removes the cost common to both routines. With a base of 6.10,
            // a reading of 14.45 for N = 8 gives a step of 8.35, which is 0.35 off and passes.
            const double step = latency.cycles - base;
            const bool within = std::fabs(step - Latencies[i].extra) <= Tolerance;
            passed = passed && within;
            std::printf("  %-18s %9.2f %9.2f %7.2f %7.2f  %s\n", Latencies[i].name, latency.cycles, step, latency.spread.lowerQuartile,
                latency.spread.upperQuartile, within ? "yes" : "NO");
            if (Latencies[i].extra == 4) {
                // The ranges must not even touch: with a plain upper quartile of 6.30, a lower
                // quartile of 6.30 fails and 6.31 passes.
                const bool toldApart = latency.spread.lowerQuartile > plain.upperQuartile;
                apart += toldApart;
                passed = passed && toldApart;
            }
        }
        std::printf("  %-18s %9s %9s  %s\n", "routine", "thruput", "latency", "slower than the one before (multiplications per cycle between)");
        double last = 0;
        for (std::size_t i = 0; i < std::size(Pressures); ++i) {
            // Pressure results follow the seven latency results, so row i is at index 7 + i.
            const ClassTiming& timing = results[std::size(Latencies) + i].classes.front();
            // The first row has no predecessor and passes; later rows must be strictly slower, so
            // a tie fails.
            const bool ordered = i == 0 || timing.throughput.cycles > last;
            passed = passed && ordered;
            // The first row has no difference to divide by. Later ones show added multiplications
            // over added cycles: from 32 to 64 multiplications with 16 more cycles prints 2.00.
            if (i == 0)
                std::printf("  %-18s %9.2f %9.2f  -\n", Pressures[i].name, timing.throughput.cycles, timing.latency.cycles);
            else
                std::printf("  %-18s %9.2f %9.2f  %s (%.2f)\n", Pressures[i].name, timing.throughput.cycles, timing.latency.cycles,
                    ordered ? "yes" : "NO", (Pressures[i].extra - Pressures[i - 1].extra) / (timing.throughput.cycles - last));
            // Updated even after a failure, so the next row is still measured against its direct
            // neighbour.
            last = timing.throughput.cycles;
        }
    }
    std::printf("\nthe 4-cycle routine told apart from the plain one in %d of %d runs; every latency within %.1f cycles of its "
                "step and every throughput in order: %s\n",
        apart, runs, Tolerance, passed ? "yes" : "no");
    return passed ? 0 : 1;
}
