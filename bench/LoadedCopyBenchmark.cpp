// A loaded routine against the built-in it copies: the built-ins' units assembled again into a
// shared object, loaded with dlopen, each copy checked byte for byte against its built-in and then
// benchmarked as a loaded routine is (its untimed pass first, outside the clock), alternating with
// the built-in, five runs each. The ratio of the medians should be 1: a loaded routine pays
// nothing for being loaded. A copy whose code falls elsewhere within its page may still run at
// another speed; the code's offsets are printed so that such a case can be told from a cost of
// loading.
//
//   loaded_copy_bench [text]   only the routines whose name contains text

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ProcessorName.h"
#include "benchmark/BenchmarkCommands.h"
#include "benchmark/BenchmarkResults.h"
#include "benchmark/KernelTable.h"
#include "benchmark/Statistics.h"
#include "candidates/CandidateRegistry.h"
#include "fpcontrol/FaultRecovery.h"

using namespace trunc32;

namespace {

constexpr int Runs = 5;            // alternating; the medians count
constexpr double Goal = 1.03;      // the copy's median seconds over the built-in's

// One benchmark command's run: what the result sink and the result field got.
struct Run {
    bool failed = true;
    QString why;
    double seconds = 0;
    double score = 0;
    QString results;
};

// Benchmarks the routine in the cell as the command does for the entry of that name.
template <class T> Run Benchmark(const QString& name, RoutineOf<T> routine)
{
    RoutineOf<T> cell = routine;
    const RoutineCells cells = RoutineCells::Holding<T>(&cell);
    Run run;
    BenchmarkFrontEnd frontEnd{
        [&](const QString& text) { run.results += (run.results.isEmpty() ? "" : " ") + text; },
        [](const QString&) {},
        {[](const QString&) {}, [] {}},
        {[](InputType) { return 1; }, [&](InputType) { return name; }, [&](InputType, int) { return name; }, [](InputType, int) {}},
        [] {},
        cells,
    };
    frontEnd.takeResult = [&](const BenchmarkResult& result) {
        run.failed = false;
        run.seconds = result.seconds;
        run.score = result.score;
    };
    frontEnd.takeFailure = [&](const FailedBenchmarkRun& failed) { run.why = failed.why; };
    BenchmarkActiveCandidate(frontEnd, KernelFor(InputTypeRow<T>::Type, KernelKind::Candidate));
    return run;
}

// The family and model part of the processor's text, for each figure's line.
std::string FamilyAndModel()
{
    const std::string text = ProcessorText();
    const std::size_t open = text.rfind('(');
    return open == std::string::npos ? text : text.substr(open);
}

// The size of the function the address starts, from the object's symbol table; 0 if unknown.
std::size_t FunctionSize(const void* address)
{
    Dl_info info{};
    void* entry = nullptr;
    if (!dladdr1(address, &info, &entry, RTLD_DL_SYMENT) || !entry || info.dli_saddr != address)
        return 0;
    return static_cast<const ElfW(Sym)*>(entry)->st_size;
}

// Whether byte at of the code lies in the 32-bit displacement of a near call, jump or conditional
// jump (E8, E9, 0F 80-8F), the only bytes a relocation may change in these routines.
bool InDisplacement(const unsigned char* code, std::size_t at)
{
    for (std::size_t start = at >= 5 ? at - 5 : 0; start < at; ++start) {
        const std::size_t opcodeEnd = (code[start] == 0xE8 || code[start] == 0xE9) ? start + 1
            : (code[start] == 0x0F && (code[start + 1] & 0xF0) == 0x80)           ? start + 2
                                                                                  : 0;
        if (opcodeEnd != 0 && at >= opcodeEnd && at < opcodeEnd + 4)
            return true;
    }
    return false;
}

// The bytes where the copy differs from the built-in, and how many of them lie outside a jump's
// displacement (a copy's jump out of its object reaches the same routine at another distance).
struct ByteDifference {
    int relocated = 0;
    int other = 0;
};

ByteDifference Difference(const void* builtin, const void* copy, std::size_t size)
{
    const auto* a = static_cast<const unsigned char*>(builtin);
    const auto* b = static_cast<const unsigned char*>(copy);
    ByteDifference difference;
    for (std::size_t i = 0; i < size; ++i)
        if (a[i] != b[i])
            ++(InDisplacement(a, i) && InDisplacement(b, i) ? difference.relocated : difference.other);
    return difference;
}

unsigned PageOffset(const void* address) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(address) & 0xFFF); }

struct Comparison {
    bool identical = true;   // every copy byte for byte its built-in, with the same results
    bool ran = true;         // every run ended with a score
    int within[3] = {};      // copies within the goal, by type
    int measured[3] = {};
};

template <class T> void Compare(void* object, const Candidate& builtin, const std::string& family, Comparison& outcome)
{
    const auto routine = std::get<RoutineOf<T>>(builtin.routine);
    const auto copy = reinterpret_cast<RoutineOf<T>>(dlsym(object, builtin.name.c_str()));
    const auto index = static_cast<std::size_t>(InputTypeRow<T>::Type);
    if (!copy) {
        std::printf("%-25s no copy in the shared object\n", builtin.name.c_str());
        outcome.identical = false;
        return;
    }
    const std::size_t size = FunctionSize(reinterpret_cast<const void*>(copy));
    const ByteDifference difference = Difference(reinterpret_cast<const void*>(routine), reinterpret_cast<const void*>(copy), size);
    const bool sameBytes = size > 0 && difference.other == 0;
    const std::string bytes = size == 0 ? "unknown" : difference.other > 0 ? std::to_string(difference.other) + " differ"
        : difference.relocated > 0 ? "same but " + std::to_string(difference.relocated) + " relocated" : "same";

    // The copy is a loaded routine: it takes the untimed pass before each timing.
    const std::string copyName = builtin.name + "Copy";
    Candidates().Add({copyName, copy, "copy", RaiseContract(), "copy.so", builtin.name});
    std::vector<double> builtinSeconds, copySeconds, builtinScores, copyScores;
    QString builtinResults, copyResults;
    bool failed = false;
    for (int i = 0; i < Runs && !failed; ++i)
        for (int turn = 0; turn < 2; ++turn) {
            const bool copyTurn = (turn == 0) == (i % 2 == 1);   // ABBA: neither goes first every time
            const Run run = copyTurn ? Benchmark<T>(QString::fromStdString(copyName), copy)
                                     : Benchmark<T>(QString::fromStdString(builtin.name), routine);
            if (run.failed) {
                std::printf("%-25s %s failed: %s\n", builtin.name.c_str(), copyTurn ? "the copy" : "the built-in",
                    run.why.toLocal8Bit().constData());
                failed = true;
                break;
            }
            (copyTurn ? copySeconds : builtinSeconds).push_back(run.seconds);
            (copyTurn ? copyScores : builtinScores).push_back(run.score);
            (copyTurn ? copyResults : builtinResults) = run.results;
        }
    Candidates().Remove(copyName);
    if (failed) {
        outcome.ran = false;
        return;
    }
    const double ratio = Median(copySeconds) / Median(builtinSeconds);
    const bool sameResults = copyResults == builtinResults;
    outcome.identical = outcome.identical && sameBytes && sameResults;
    ++outcome.measured[index];
    if (ratio <= Goal)
        ++outcome.within[index];
    std::printf("%-8s %-25s score %4.0f %4.0f  s %6.3f %6.3f  copy/built-in %5.3f %-6s  bytes %3zu %-19s  page offset %03X %03X  %s%s\n",
        std::string(InputTypeRow<T>::Word).c_str(), builtin.name.c_str(), Median(builtinScores), Median(copyScores),
        Median(builtinSeconds), Median(copySeconds), ratio, ratio <= Goal ? "within" : "beyond", size, bytes.c_str(),
        PageOffset(reinterpret_cast<const void*>(routine)), PageOffset(reinterpret_cast<const void*>(copy)), family.c_str(),
        sameResults ? "" : "  results differ");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    StartFloatingPointControl();
    const std::string filter = argc > 1 ? argv[1] : "";
    void* object = dlopen(COPIED_UNITS_OBJECT, RTLD_NOW | RTLD_LOCAL);
    if (!object) {
        std::fprintf(stderr, "loaded_copy_bench: %s\n", dlerror());
        return 2;
    }
    const std::string family = FamilyAndModel();
    std::printf("Processor: %s\n", ProcessorText().c_str());
    std::printf("Each built-in (first figure) against its copy in a shared object (second), benchmarked as a loaded\n"
                "routine; medians of %d alternating runs: the score, the kernel's monotonic seconds, their ratio\n"
                "against %.2f, the routine's size and bytes, and its code's offset within its page.\n", Runs, Goal);
    Comparison outcome;
    for (InputType type : InputTypes) {
        // A copy of the registry's list: the comparison adds and removes its own entries.
        const std::vector<Candidate> builtins = Candidates().Of(type);
        for (const Candidate& builtin : builtins)
            if (!builtin.Loaded() && builtin.name.find(filter) != std::string::npos)
                WithValueType(type, [&]<class T>() { Compare<T>(object, builtin, family, outcome); });
    }
    bool everyType = true;
    for (InputType type : InputTypes) {
        const auto index = static_cast<std::size_t>(type);
        std::printf("%s: %d of %d copies within %.2f of their built-in %s\n", std::string(WordOf(type)).c_str(), outcome.within[index],
            outcome.measured[index], Goal, family.c_str());
        everyType = everyType && (outcome.measured[index] == 0 || outcome.within[index] > 0);
    }
    std::printf("%s\n", outcome.identical ? "every copy is its built-in byte for byte, with the same results"
                                          : "a copy differs from its built-in");
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "loaded_copy_bench: the figures could not be written\n");
        return 2;
    }
    return outcome.identical && outcome.ran && everyType ? 0 : 1;
}
