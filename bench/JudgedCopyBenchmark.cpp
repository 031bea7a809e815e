// What judging a loaded routine in a child process costs: each built-in's copy (the built-ins'
// units assembled again into a shared object) run in a judge process against the built-in in the
// tool's own, alternating, five runs each, as whole commands: the walk over a range of singles,
// the sample, and the candidate kernel. The ratio of the medians should be within 1.03 (the
// child's start is inside the copy's time). Then the start of a judge process alone, spawn to its
// first record: under 20 ms. And --timing's figures of each copy judged against the built-in's,
// per class: within 1.03 either way.
//
//   judged_copy_bench [text] [timing]   only the routines whose name contains text; only --timing

#include <xmmintrin.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/ProcessorName.h"
#include "benchmark/KernelTable.h"
#include "benchmark/Statistics.h"
#include "benchmark/Timing.h"
#include "candidates/CandidateRegistry.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/FaultRecovery.h"
#include "judge/Judge.h"
#include "validation/wide/WideModes.h"
#include "validation/wide/WideValidation.h"

using namespace trunc32;

namespace {

constexpr int Runs = 5;
constexpr double Goal = 1.03;
constexpr double StartGoalMs = 20;

double SecondsOf(const std::function<void()>& work)
{
    const auto began = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

const WideMode& ModeNamed(std::string_view name)
{
    for (const WideMode& mode : WideModes())
        if (mode.name == name)
            return mode;
    throw std::runtime_error("no wide mode " + std::string(name));
}

// One comparison: the built-in's command here and its copy's in a judge process, alternating.
struct Work {
    std::string what;
    std::function<void()> here;
    std::function<void()> judged;
};

// The kernels' own figure beside the command's: the seconds of their timed sweeps, which make the score.
std::vector<double> hereSweeps, judgedSweeps;

bool Compare(const std::string& name, const Work& work, const std::string& processor)
{
    std::vector<double> here, judged;
    for (int i = 0; i < Runs; ++i)
        for (int turn = 0; turn < 2; ++turn) {
            const bool judgedTurn = (turn == 0) == (i % 2 == 1);   // ABBA: neither goes first every time
            (judgedTurn ? judged : here).push_back(SecondsOf(judgedTurn ? work.judged : work.here));
        }
    const double ratio = Median(judged) / Median(here);
    const bool within = ratio <= Goal;
    std::printf("%-25s %-8s here %8.3f s  judged %8.3f s  ratio %.3f %s  %s\n", name.c_str(), work.what.c_str(), Median(here),
        Median(judged), ratio, within ? "within" : "ABOVE", processor.c_str());
    return within;
}

// --timing's figures for one class and measure over the runs: the cycles per call as measured,
// the harness's cost added back to the latency (after its subtraction a latency near 0, or below
// it for a refusal that waits on nothing, has no ratio).
struct Measure {
    const char* name;
    double (*cycles)(const TimingResult&, std::size_t);
};
constexpr Measure Measures[] = {
    {"latency", [](const TimingResult& r, std::size_t c) { return r.classes[c].latency.cycles + r.harness.latencyCycles; }},
    {"thruput", [](const TimingResult& r, std::size_t c) { return r.classes[c].throughput.cycles; }},
};

// The built-in timed here and its copy in a judge process, alternating, each run from its own seed.
bool CompareTiming(const Candidate& builtin, JudgeStart start, const std::string& processor)
{
    start.active = {};
    TimingOptions options;
    options.word = Default8087CW;
    options.mxcsr = _mm_getcsr();
    std::vector<TimingResult> here, judged;
    for (int i = 0; i < Runs; ++i)
        for (int turn = 0; turn < 2; ++turn) {
            options.seed = static_cast<std::uint64_t>(i) + 1;
            if ((turn == 0) == (i % 2 == 1))
                judged.push_back(JudgeTiming(start, options, {}));
            else
                here.push_back(TimeCandidate({builtin.name, builtin.routine}, options));
        }
    bool allWithin = true;
    for (std::size_t c = 0; c < here.front().classes.size(); ++c)
        for (const Measure& measure : Measures) {
            std::vector<double> hereCycles, judgedCycles;
            for (int i = 0; i < Runs; ++i) {
                hereCycles.push_back(measure.cycles(here[i], c));
                judgedCycles.push_back(measure.cycles(judged[i], c));
            }
            const double ratio = Median(judgedCycles) / Median(hereCycles);
            const bool within = ratio <= Goal && ratio >= 1 / Goal;
            std::printf("%-25s %-8s %-12s %s here %8.2f cycles  judged %8.2f cycles  ratio %.3f %s  %s\n", builtin.name.c_str(), "timing",
                std::string(TimingClassRowOf(here.front().classes[c].timingClass).name).c_str(), measure.name, Median(hereCycles),
                Median(judgedCycles), ratio, within ? "within" : "OUTSIDE", processor.c_str());
            allWithin = within && allWithin;
        }
    return allWithin;
}

WideOptions Options()
{
    WideOptions options;
    options.settings = {Setting{2, 0}};
    options.threads = 0;
    options.maxDisagreements = 1000;
    options.baseWord = Default8087CW;
    options.mxcsr = _mm_getcsr();
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    StartFloatingPointControl();
    const std::string filter = argc > 1 ? argv[1] : "";
    const bool timingOnly = argc > 2 && std::string(argv[2]) == "timing";
    const std::string processor = ProcessorText();
    bool allWithin = true;
    for (InputType type : InputTypes)
        for (const Candidate& builtin : Candidates().Of(type)) {
            if (builtin.Loaded() || builtin.name.find(filter) == std::string::npos)
                continue;
            const std::string copyName = builtin.name + "Copy";
            JudgeStart start;
            start.selection = {2, 0};
            start.word = Default8087CW;
            start.mxcsr = _mm_getcsr();
            start.routines = {{copyName, type, COPIED_UNITS_OBJECT, builtin.name, "copy.so", builtin.contract}};
            start.active[static_cast<std::size_t>(type)] = copyName;
            allWithin = CompareTiming(builtin, start, processor) && allWithin;
            if (timingOnly)
                continue;
            const WideOptions options = Options();
            const NamedRoutine here{builtin.name, builtin.routine, builtin.contract};
            std::vector<Work> works;
            if (type == InputType::Single) {
                WideRequest request{"single", {}, {}};
                request.settings.first = 0x3F000000;
                request.settings.last = 0x4EFFFFFF;   // the in-range singles above 0.5
                works.push_back({"walk", [&] { ValidateSingles(std::span(&here, 1), request.settings.first, request.settings.last, options); },
                    [&, request] {
                        WideRunInfo info;
                        JudgeWide(start, ModeNamed("exhaustive"), request, options, std::nullopt, info, {});
                    }});
            } else {
                const std::string word = type == InputType::Double ? "double" : "extended";
                const WideRequest request{word + " 100000000", {}, {}};
                works.push_back({"sample", [&] { ValidateSample(type, std::span(&here, 1), 100'000'000, 1, options); },
                    [&, request] {
                        WideRequest seeded = request;
                        seeded.settings.seed = 1;
                        WideRunInfo info;
                        JudgeWide(start, ModeNamed("sample"), seeded, options, std::nullopt, info, {});
                    }});
            }
            const KernelRow& kernel = KernelFor(type, KernelKind::Candidate);
            works.push_back({"kernel",
                [&] {
                    WithValueType(type, [&]<class T>() {
                        RoutineOf<T> cell = std::get<RoutineOf<T>>(builtin.routine);
                        const RoutineCells cells = RoutineCells::Holding<T>(&cell);
                        // As a loaded routine is timed in the tool's process: its untimed pass first.
                        kernel.check(cells);
                        hereSweeps.push_back(kernel.time(cells, [](const QString&) {}, {}).seconds);
                    });
                },
                [&] {
                    JudgeEvents events;
                    events.showResult = [](const QString&) {};
                    judgedSweeps.push_back(JudgeKernel(start, kernel.name, events).seconds);
                }});
            hereSweeps.clear();
            judgedSweeps.clear();
            for (const Work& work : works)
                allWithin = Compare(builtin.name, work, processor) && allWithin;
            const double sweeps = Median(judgedSweeps) / Median(hereSweeps);
            std::printf("%-25s %-8s here %8.3f s  judged %8.3f s  ratio %.3f %s  (the kernel's timed sweeps)\n", builtin.name.c_str(), "sweeps",
                Median(hereSweeps), Median(judgedSweeps), sweeps, sweeps <= Goal ? "within" : "ABOVE");
            allWithin = sweeps <= Goal && allWithin;
        }

    if (timingOnly)
        return allWithin ? 0 : 1;
    // A job that does nothing but load the copy: the child's whole start, spawn to its answer.
    std::vector<double> starts;
    const Candidate& first = Candidates().Of(InputType::Double).front();
    const JudgedRoutine copy{first.name + "Copy", InputType::Double, COPIED_UNITS_OBJECT, first.name, "copy.so", first.contract};
    for (int i = 0; i < 40; ++i)
        starts.push_back(1000 * SecondsOf([&] { JudgeLoad(copy); }));
    const double start = Median(starts);
    std::printf("a judge process's start (a load of the copy, spawn to its answer): median %.1f ms of %zu, %s  %s\n", start,
        starts.size(), start < StartGoalMs ? "within 20 ms" : "ABOVE 20 ms", processor.c_str());
    return allWithin && start < StartGoalMs ? 0 : 1;
}
