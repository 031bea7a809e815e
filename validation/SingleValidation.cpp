// Every single bit pattern: the walk runs in an assembly leaf and returns only where the two
// outcomes differ; here each stop is judged and the walk resumes after it.

#include <bit>
#include <optional>

#include "InputChecks.h"
#include "MaskedCalls.h"
#include "WideValidation.h"
#include "WorkerPool.h"

namespace {

constexpr std::uint64_t ChunkSize = std::uint64_t{1} << 20;
constexpr std::uint64_t SampleProbes = 256;

float SingleAt(std::uint64_t pattern) { return std::bit_cast<float>(static_cast<std::uint32_t>(pattern)); }

// Up to FaultPathsPerChunk patterns of the chunk that the reference and the candidate refuse.
std::vector<RefusedInput<float>> RefusedSample(TTrunc32SingleFunction candidate, std::uint64_t begin, std::uint64_t end)
{
    std::vector<RefusedInput<float>> sample;
    // Patterns scattered over the chunk by a multiplicative hash, so that every field varies.
    for (std::uint64_t k = 0; k < SampleProbes && sample.size() < FaultPathsPerChunk; ++k) {
        const std::uint64_t pattern = begin + (k * 0x9E3779B97F4A7C15u) % (end - begin);
        const float x = SingleAt(pattern);
        CallOutcome reference;
        MaskedReference(&reference, x);
        const Expectation expected = ExpectationOf(reference);
        if (expected.value)
            continue;
        CallOutcome got;
        MaskedCall(&got, candidate, x, RecordIntegerOverflows::Count());
        if (Judge(expected, got, got.controlWord).verdict == Verdict::BothRefused)
            sample.push_back({pattern, x, expected});
    }
    return sample;
}

ChunkFindings WalkChunk(TTrunc32SingleFunction candidate, const WorkerControl& control, std::uint64_t begin, std::uint64_t end)
{
    ChunkFindings findings;
    findings.checked = end - begin;
    SingleWalk walk{};
    walk.next = begin;
    walk.end = end;
    walk.candidate = candidate;
    walk.noted = RecordIntegerOverflows::Count();
    walk.controlWord = control.maskedWord;
    while (walk.next < walk.end) {
        std::optional<std::string> raised;
        try {
            WalkSingle(&walk);
        } catch (const Exception& error) {
            raised = error.Message();
        }
        if (!raised && walk.next >= walk.end)
            break;
        const float x = SingleAt(walk.next);
        Judged judged;
        if (raised) {
            CallOutcome reference;
            MaskedReference(&reference, x);
            judged = JudgeRaised(ExpectationOf(reference), *raised);
        } else {
            judged = Judge(ExpectationOf(walk.reference), walk.result, control.maskedWord);
            Reinit8087With(control.maskedWord);
        }
        Record(findings, judged, walk.next, x);
        ++walk.next;
    }
    findings.refused += walk.refused;
    ConfirmFaultPaths(findings, RefusedSample(candidate, begin, end), candidate, control);
    return findings;
}

} // namespace

std::vector<WideResult> ValidateSingles(std::span<const NamedRoutine> candidates, std::uint64_t first, std::uint64_t last,
    const WideOptions& options)
{
    const std::uint64_t total = last - first + 1;
    return RunOnWorkers(InputType::Single, candidates, total, ChunkSize, options,
        [first](const NamedRoutine& candidate) -> ChunkWork {
            const auto routine = std::get<TTrunc32SingleFunction>(candidate.routine);
            return [routine, first](std::uint64_t begin, std::uint64_t end, const WorkerControl& control) {
                return WalkChunk(routine, control, first + begin, first + end);
            };
        });
}
