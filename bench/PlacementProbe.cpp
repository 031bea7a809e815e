// One placement of the code: every built-in routine of the catalogue and each reference through
// the benchmark kernels' own sweep leaves on a shortened set (from 2^22 to the 2^31 bound: the
// same calls per step, fewer steps), and every built-in through the validation's growth sweep
// (reference and candidate on x and -x, from 2^16 to 2^31). Prints one line per run, "type name
// seconds" (kernel) or "type name/check seconds", in processor seconds, the fastest of five runs;
// exits 1 when a check did not reach its bound. placement_bench builds this program at many paddings and compares the
// lines.

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "benchmark/BenchmarkSweeps.h"
#include "candidates/CandidateRegistry.h"
#include "candidates/InputTypes.h"
#include "fpcontrol/Extended.h"
#include "validation/ValidationSweeps.h"

using namespace trunc32;

namespace {

constexpr double KernelStart = 4194304.0;   // 2^22
constexpr double CheckStart = 65536.0;      // 2^16
constexpr double Bound = 2147483648.0;      // 2^31
constexpr double Factor = 1.0 + 25.0 / 8388608.0;   // the kernels' growth factor

// The fastest of a few runs: a slow placement is slow every time, other work on the machine is not.
constexpr int Runs = 5;

double Seconds(const std::function<void()>& run)
{
    double fastest = 1e300;
    for (int i = 0; i < Runs; ++i) {
        const std::clock_t start = std::clock();
        run();
        fastest = std::min(fastest, static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
    }
    return fastest;
}

template <class T> T At(double value)
{
    if constexpr (std::is_same_v<T, Extended>)
        return ExtendedFromDouble(value);
    else
        return static_cast<T>(value);
}

template <class T> void Fill(std::array<T, 7>& set) { set.fill(At<T>(KernelStart)); }

// The bound's type of a growth check: an Extended for Extended and Single, a double for Double.
template <class T> using BoundOf = std::conditional_t<std::is_same_v<T, double>, double, Extended>;

bool allAtBound = true;

void Print(InputType type, const std::string& name, double seconds)
{
    std::printf("%s %s %.6f\n", WordOf(type).data(), name.c_str(), seconds);
}

template <class T, class Candidate, class Reference>
void TimeType(InputType type, const char* referenceName, Candidate candidate, Reference reference)
{
    std::array<T, 7> set{};
    SweepResults results{};
    const auto& entries = Candidates().Of(type);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].Loaded())
            continue;
        const auto routine = Candidates().RoutineAt<T>(i);
        Print(type, entries[i].name, Seconds([&] { Fill(set); candidate(set.data(), &results, &routine); }));
        T x{};
        const T factor = At<T>(Factor);
        const BoundOf<T> bound = At<BoundOf<T>>(Bound);
        std::uint64_t agreed = 0;
        SweepEnd end = SweepDisagreed;
        const auto batch = std::make_unique<SweepBatch>();
        const double seconds = Seconds([&] {
            x = At<T>(CheckStart);
            end = SweepLeaves<T>::Growth(&x, &factor, &bound, &routine, &agreed, batch.get());
        });
        Print(type, entries[i].name + "/check", seconds);
        allAtBound = allAtBound && end == SweepAtBound && agreed > 0;
    }
    Print(type, referenceName, Seconds([&] { Fill(set); reference(set.data(), &results); }));
}

} // namespace

int main()
{
    TimeType<Extended>(InputType::Extended, "RtlTruncExtended", SweepExtendedCandidate, SweepExtendedReference);
    TimeType<double>(InputType::Double, "RtlTruncDouble", SweepDoubleCandidate, SweepDoubleReference);
    TimeType<float>(InputType::Single, "RtlTruncSingle", SweepSingleCandidate, SweepSingleReference);
    if (!allAtBound)
        std::fprintf(stderr, "placement_probe: a check stopped before its bound\n");
    return std::fflush(stdout) == 0 && allAtBound ? 0 : 1;
}
