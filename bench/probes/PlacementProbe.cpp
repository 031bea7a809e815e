// One placement of the code: every built-in routine of the catalogue and each reference through
// the benchmark kernels' own sweep leaves on a shortened set (from 2^22 to the 2^31 bound: the
// same calls per step, fewer steps), and every built-in through the validation's growth sweep
// (reference and candidate on x and -x, from 2^16 to 2^31). Prints one line per row, "type name
// seconds cycles" (kernel) or "type name/check seconds cycles": the fastest of five runs in
// processor seconds, and the median of the runs in cycles of the processor's clock (the clock is
// read apart from the run, so a reading can be off either way); exits 1 when a check did not
// reach its bound. placement_bench builds this program at many paddings and compares the lines.

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "benchmark/BenchmarkSweeps.h"
#include "candidates/CandidateRegistry.h"
#include "candidates/InputTypes.h"
#include "fpcontrol/Extended.h"
#include "validation/suite/ValidationSweeps.h"

using namespace trunc32;

// PlacementRuler.S: steps of a chain of dependent additions, PlacementRulerCycles cycles each.
extern "C" void PlacementRulerSteps(std::uint64_t steps);
constexpr int PlacementRulerCycles = 8;

namespace {

constexpr double KernelStart = 4194304.0;   // 2^22
constexpr double CheckStart = 65536.0;      // 2^16
constexpr double Bound = 2147483648.0;      // 2^31
constexpr double Factor = 1.0 + 25.0 / 8388608.0;   // the kernels' growth factor

// Passes over all the rows, each timing every row once: a row's runs lie seconds apart, so a
// second or two of other work on the machine slows one of them, not all.
constexpr int Passes = 5;

double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The seconds of one cycle of this processor's clock now, from a chain of dependent additions
// (PlacementRuler.S): the host changes the clock with its load, the placement does not. The
// fewest of a few short readings, since the host taking the processor away for a moment only
// ever lengthens one.
double SecondsPerCycle()
{
    constexpr std::uint64_t Steps = 1 << 18;
    constexpr int Readings = 4;
    double fewest = 1e300;
    for (int i = 0; i < Readings; ++i) {
        const double start = ProcessSeconds();
        PlacementRulerSteps(Steps);
        fewest = std::min(fewest, ProcessSeconds() - start);
    }
    return fewest / static_cast<double>(Steps * PlacementRulerCycles);
}

struct Row {
    std::string name;   // "type routine" or "type routine/check"
    std::function<bool()> run;   // false when a check stopped before its bound
    double seconds = 1e300;   // the fastest run
    std::vector<double> cycles{};   // each run's, by the faster ruler before and after it
};

template <class T> T At(double value)
{
    if constexpr (std::is_same_v<T, Extended>)
        return ExtendedFromDouble(value);
    else
        return static_cast<T>(value);
}

// The bound's type of a growth check: an Extended for Extended and Single, a double for Double.
template <class T> using BoundOf = std::conditional_t<std::is_same_v<T, double>, double, Extended>;

// Each row owns what its runs touch, so that no row's data moves with another's.
template <class T, class Candidate, class Reference>
void AddRows(std::vector<Row>& rows, InputType type, const char* referenceName, Candidate candidate, Reference reference)
{
    const std::string word(WordOf(type));
    const auto& entries = Candidates().Of(type);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].Loaded())
            continue;
        const auto slot = Candidates().RoutineAt<T>(i);
        auto set = std::make_shared<std::array<T, 7>>();
        auto results = std::make_shared<SweepResults>();
        rows.push_back({word + ' ' + entries[i].name, [=] {
            set->fill(At<T>(KernelStart));
            for (T& element : *set)
                candidate(&element, results.get(), &slot);
            return true;
        }});
        auto batch = std::make_shared<SweepBatch>();
        rows.push_back({word + ' ' + entries[i].name + "/check", [=] {
            T x = At<T>(CheckStart);
            const T factor = At<T>(Factor);
            const BoundOf<T> bound = At<BoundOf<T>>(Bound);
            std::uint64_t agreed = 0;
            const SweepEnd end = SweepLeaves<T>::Growth(&x, &factor, &bound, &slot, &agreed, batch.get());
            return end == SweepAtBound && agreed > 0;
        }});
    }
    auto set = std::make_shared<std::array<T, 7>>();
    auto results = std::make_shared<SweepResults>();
    rows.push_back({word + ' ' + referenceName, [=] {
        set->fill(At<T>(KernelStart));
        for (T& element : *set)
            reference(&element, results.get());
        return true;
    }});
}

} // namespace

int main()
{
    std::vector<Row> rows;
    AddRows<Extended>(rows, InputType::Extended, "RtlTruncExtended", SweepExtendedCandidate, SweepExtendedReference);
    AddRows<double>(rows, InputType::Double, "RtlTruncDouble", SweepDoubleCandidate, SweepDoubleReference);
    AddRows<float>(rows, InputType::Single, "RtlTruncSingle", SweepSingleCandidate, SweepSingleReference);
    bool allAtBound = true;
    for (int pass = 0; pass < Passes; ++pass)
        for (Row& row : rows) {
            const double before = SecondsPerCycle();
            const double start = ProcessSeconds();
            allAtBound = row.run() && allAtBound;
            const double seconds = ProcessSeconds() - start;
            const double after = SecondsPerCycle();
            row.seconds = std::min(row.seconds, seconds);
            row.cycles.push_back(seconds / std::min(before, after));
        }
    for (Row& row : rows) {
        std::sort(row.cycles.begin(), row.cycles.end());
        std::printf("%s %.6f %.0f\n", row.name.c_str(), row.seconds, row.cycles[row.cycles.size() / 2]);
    }
    if (!allAtBound)
        std::fprintf(stderr, "placement_probe: a check stopped before its bound\n");
    return std::fflush(stdout) == 0 && allAtBound ? 0 : 1;
}
