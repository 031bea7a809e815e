// What a refused call costs, and which way of clearing the flags after it is cheapest: bare loops
// of a candidate's calls (RefusalLoops.S), each followed by FWAIT, FNSTSW and the invalid flag
// counted, and one way of clearing after a raised flag, on refused patterns (2^31 up) and on in-range
// ones with and without fractions. Alternating runs, medians; the clearing's cost is the loop's less
// the loop that never clears. A planted routine that answers one refused pattern without raising
// shows which loops still judge each call by itself.
//
//   refusal_cost_bench [--runs N] [--calls N]      pin it: taskset -c N

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ProcessorName.h"
#include "benchmark/Statistics.h"
#include "candidates/Trunc32GYBUnit.h"
#include "candidates/Trunc32MWTUnit.h"
#include "candidates/Trunc32RVNUnit.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/FaultRecovery.h"
#include "validation/wide/WorkerPool.h"

using namespace trunc32;

using Routine = std::int32_t (*)(float);
using Loop = std::uint64_t (*)(Routine candidate, std::uint64_t first, std::uint64_t count);

extern "C" {
std::uint64_t RefusalSticky(Routine, std::uint64_t, std::uint64_t);
std::uint64_t RefusalFnclex(Routine, std::uint64_t, std::uint64_t);
std::uint64_t RefusalFnclexLate(Routine, std::uint64_t, std::uint64_t);
std::uint64_t RefusalDelayFnclex(Routine, std::uint64_t, std::uint64_t);
std::uint64_t RefusalDelay(Routine, std::uint64_t, std::uint64_t);
std::uint64_t RefusalFnclexAlways(Routine, std::uint64_t, std::uint64_t);
std::uint64_t RefusalFldenv(Routine, std::uint64_t, std::uint64_t);
std::uint64_t RefusalFldenvAlways(Routine, std::uint64_t, std::uint64_t);
std::uint64_t RefusalStenvLdenv(Routine, std::uint64_t, std::uint64_t);
std::uint64_t RefusalFrstor(Routine, std::uint64_t, std::uint64_t);
std::uint64_t RefusalFxrstor(Routine, std::uint64_t, std::uint64_t);
std::uint64_t RefusalFxsaveFxrstor(Routine, std::uint64_t, std::uint64_t);
std::uint64_t RefusalXrstor(Routine, std::uint64_t, std::uint64_t);
std::uint64_t RefusalXrstorInit(Routine, std::uint64_t, std::uint64_t);
std::uint64_t RefusalFninit(Routine, std::uint64_t, std::uint64_t);
std::int32_t RefusalFisttp(float);
}

namespace {

struct Method {
    const char* name;
    Loop loop;
    bool perCall;   // whether it judges every call by itself (the sticky ones do not)
};

const Method Methods[] = {
    {"no clearing (sticky flag)", RefusalSticky, false},
    {"FNCLEX after a raised flag", RefusalFnclex, true},
    {"FNCLEX before the next call", RefusalFnclexLate, true},
    {"40-step delay, FNCLEX", RefusalDelayFnclex, true},
    {"40-step delay, no clearing", RefusalDelay, false},
    {"FNCLEX before every call", RefusalFnclexAlways, true},
    {"FLDENV of a clean image", RefusalFldenv, true},
    {"FLDENV before every call", RefusalFldenvAlways, true},
    {"FNSTENV, clear, FLDENV", RefusalStenvLdenv, true},
    {"FRSTOR of a clean image", RefusalFrstor, true},
    {"FXRSTOR of a clean image", RefusalFxrstor, true},
    {"FXSAVE, clear, FXRSTOR", RefusalFxsaveFxrstor, true},
    {"XRSTOR x87 of a clean image", RefusalXrstor, true},
    {"XRSTOR x87 initial, FLDCW", RefusalXrstorInit, true},
    {"FNINIT, FLDCW", RefusalFninit, true},
};

struct Kind {
    const char* name;
    std::uint64_t first;
    bool refused;
};
const Kind Kinds[] = {
    {"refused (2^31 up)", 0x4F000000, true},
    {"in range, fractions", 0x46000000, false},
    {"in range, integers", 0x4B000000, false},
};

struct Subject {
    const char* name;
    Routine routine;
};
const Subject Subjects[] = {
    {"Trunc32SingleGYB1SSE3", Trunc32SingleGYB1SSE3},
    {"Trunc32SingleRVN1", Trunc32SingleRVN1},
    {"Trunc32SingleMWT", Trunc32SingleMWT},
};

std::string LoadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five;
    file >> one >> five;
    return one + " " + five;
}

} // namespace

int main(int argc, char** argv)
{
    StartFloatingPointControl();
    int runs = 9;
    std::uint64_t calls = std::uint64_t{1} << 20;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--calls") == 0)
            calls = std::max(64ull, std::strtoull(argv[++i], nullptr, 10));
    }
    // The walk's word: the setting's, the invalid exception masked.
    LoadThreadControl(static_cast<std::uint16_t>(SettingWord(Default8087CW, Setting{2, 0}) | 0x0001), 0x1F80);
    std::printf("Processor: %s; load average %s; %llu calls per run, medians of %d alternating runs\n", ProcessorText().c_str(),
        LoadAverage().c_str(), static_cast<unsigned long long>(calls), runs);

    // Every loop on the planted routine over refused patterns: one call does not raise.
    int unsound = 0;
    for (const Method& method : Methods) {
        const std::uint64_t raised = method.loop(RefusalFisttp, 0x4F000000, 64);
        const bool caught = raised == 63;
        if (method.perCall && !caught)
            ++unsound;
        std::printf("  %-30s planted silent refusal %s (%llu of 64 calls seen raising)\n", method.name,
            caught ? "caught" : "missed", static_cast<unsigned long long>(raised));
    }

    const std::size_t methods = std::size(Methods);
    for (const Subject& subject : Subjects) {
        for (const Kind& kind : Kinds) {
            std::vector<std::vector<double>> ns(methods);
            std::vector<std::uint64_t> raised(methods);
            for (int run = 0; run < runs; ++run)
                for (std::size_t k = 0; k < methods; ++k) {
                    const std::size_t m = (k + static_cast<std::size_t>(run)) % methods;   // a new order each run
                    const auto start = std::chrono::steady_clock::now();
                    raised[m] = Methods[m].loop(subject.routine, kind.first, calls);
                    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
                    ns[m].push_back(seconds.count() / static_cast<double>(calls) * 1e9);
                }
            std::printf("%s, %s [%s]:\n", subject.name, kind.name, ProcessorText().c_str());
            const double sticky = Median(ns[0]);
            for (std::size_t m = 0; m < methods; ++m) {
                const double median = Median(ns[m]);
                std::printf("  %-30s %7.2f ns/call  %+7.2f over no clearing  (flag up after %llu of %llu)\n", Methods[m].name, median,
                    median - sticky, static_cast<unsigned long long>(raised[m]), static_cast<unsigned long long>(calls));
            }
        }
    }
    if (unsound != 0)
        std::printf("%d per-call loops missed the planted silent refusal\n", unsound);
    return unsound == 0 ? 0 : 1;
}
