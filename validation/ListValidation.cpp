// The runs over a list of inputs, one masked call each: a sample of doubles or extendeds drawn
// from a seed, and the cases of a vector file.

#include <bit>
#include <memory>

#include "validation/InputChecks.h"
#include "validation/SampledInputs.h"
#include "validation/VectorFiles.h"
#include "validation/WideValidation.h"
#include "validation/WorkerPool.h"

namespace trunc32 {

namespace {

// 65,536 inputs to a chunk. A vector file's run also divides by it to get the number of the chunk
// to read.
constexpr std::uint64_t ChunkSize = std::uint64_t{1} << 16;

// Checks inputs begin .. end-1 (input(i) gives where, the value and what it should give), then
// confirms the faulting path on the first refused ones.
template <class T, class Routine, class Input>
ChunkFindings CheckList(Routine routine, const WorkerControl& control, std::uint64_t begin, std::uint64_t end, Input input)
{
    ChunkFindings findings;
    std::vector<RefusedInput<T>> refused;
    for (std::uint64_t i = begin; i < end; ++i) {
        const auto [where, x, expected] = input(i);
        // CheckOne stands first in the condition so that it runs for each input; with the size
        // test first, inputs would go unchecked once the list was full.
        if (CheckOne(findings, where, x, expected, routine, control) == Verdict::BothRefused && refused.size() < FaultPathsPerChunk)
            refused.push_back({where, x, expected});
    }
    ConfirmFaultPaths(findings, refused, routine, control);
    return findings;
}

// One input ready to check. CheckList unpacks it by position, so the order of the fields matters;
// where is a sample's index or a case's line.
template <class T> struct ListInput {
    std::uint64_t where;
    T x;
    Expectation expected;
};

// A sampled input brings no answer with it, so the reference is called on x with the flags
// cleared, and its value and status word become the expectation.
template <class T> Expectation ReferenceExpectation(const T& x)
{
    CallOutcome reference;
    MaskedReference(&reference, x);
    return ExpectationOf(reference);
}

// The case's bits taken as a T, with no numeric conversion that could round: for a single, low =
// 0x3F800000 gives 1.0f, and the upper 32 bits are dropped.
template <class T> T VectorValue(const VectorCase& c)
{
    if constexpr (std::is_same_v<T, Extended>)
        return ExtendedOf(c);
    else if constexpr (std::is_same_v<T, double>)
        return std::bit_cast<double>(c.low);
    else
        return std::bit_cast<float>(static_cast<std::uint32_t>(c.low));
}

} // namespace

// Inputs are asked for by index, 0 to count - 1 for the draws and from count on for the edge
// values, so a chunk needs nothing from the one before it.
std::vector<WideResult> ValidateSample(InputType type, std::span<const NamedRoutine> candidates, std::uint64_t count,
    std::uint64_t seed, const WideOptions& options)
{
    return WithValueType(type, [&]<class T>() {
        if constexpr (std::is_same_v<T, float>) {
            return std::vector<WideResult>{};   // a single is checked whole, never sampled
        } else {
            return RunOnWorkers(type, candidates, count + EdgeInputCount(), ChunkSize, options,
                [count, seed](const NamedRoutine& candidate) -> ChunkWork {
                    using Routine = RoutineOf<T>;
                    // The candidate must hold a routine for this input type; std::get throws
                    // otherwise, before a chunk of it is checked.
                    const auto routine = std::get<Routine>(candidate.routine);
                    // Captured by value, since this work is called after the lambda that made it
                    // has returned.
                    return [=](std::uint64_t begin, std::uint64_t end, const WorkerControl& control) {
                        return CheckList<T>(routine, control, begin, end, [=](std::uint64_t i) {
                            const T x = [&] {
                                if constexpr (std::is_same_v<T, Extended>)
                                    return SampledExtended(seed, count, i);
                                else
                                    return SampledDouble(seed, count, i);
                            }();
                            return ListInput<T>{i, x, ReferenceExpectation(x)};
                        });
                    };
                });
        }
    });
}

// The first case's type decides how all of them are read, so a list must hold one type only. The
// span does not own the cases, which must stay alive until the run returns.
std::vector<WideResult> ValidateVectors(std::span<const VectorCase> cases, std::span<const NamedRoutine> candidates,
    const WideOptions& options)
{
    // Tested before front(), which is undefined on an empty span.
    if (cases.empty() || candidates.empty())
        return {};
    return WithValueType(cases.front().type, [&]<class T>() {
        return RunOnWorkers(cases.front().type, candidates, cases.size(), ChunkSize, options,
            [cases](const NamedRoutine& candidate) -> ChunkWork {
                using Routine = RoutineOf<T>;
                const auto routine = std::get<Routine>(candidate.routine);
                return [=](std::uint64_t begin, std::uint64_t end, const WorkerControl& control) {
                    return CheckList<T>(routine, control, begin, end, [&](std::uint64_t i) {
                        const VectorCase& c = cases[i];
                        // The expectation comes from the case itself, not from a call of the
                        // reference.
                        return ListInput<T>{c.line, VectorValue<T>(c), ExpectationOf(c.result, c.invalid)};
                    });
                };
            });
    });
}

} // namespace trunc32

namespace trunc32 {

std::vector<WideResult> ValidateVectors(const VectorFile& file, std::span<const NamedRoutine> candidates, const WideOptions& options)
{
    if (file.Count() == 0 || candidates.empty())
        return {};
    static_assert(VectorChunkCases == ChunkSize);
    return WithValueType(file.Type(), [&]<class T>() {
        return RunOnWorkers(file.Type(), candidates, file.Count(), ChunkSize, options,
            [&file](const NamedRoutine& candidate) -> ChunkWork {
                using Routine = RoutineOf<T>;
                const auto routine = std::get<Routine>(candidate.routine);
                // A pass of its own for each candidate and setting: the cases are read again, never held.
                const auto pass = std::make_shared<VectorFile::Pass>(file);
                return [=](std::uint64_t begin, std::uint64_t end, const WorkerControl& control) {
                    // Holds this chunk's cases only, so begin must be a multiple of ChunkSize:
                    // 131072 / 65536 reads chunk 2.
                    const std::vector<VectorCase> cases = pass->Chunk(begin / ChunkSize);
                    return CheckList<T>(routine, control, begin, end, [&](std::uint64_t i) {
                        // i counts over the whole file, cases from the chunk's start: with begin
                        // 131072, input 131075 is cases[3].
                        const VectorCase& c = cases[i - begin];
                        return ListInput<T>{c.line, VectorValue<T>(c), ExpectationOf(c.result, c.invalid)};
                    });
                };
            });
    });
}

} // namespace trunc32
