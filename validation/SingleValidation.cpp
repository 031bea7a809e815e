// Every single bit pattern: the walk runs in an assembly leaf and returns only where the two
// outcomes differ; here each stop is judged and the walk resumes after it.

#include <algorithm>
#include <bit>
#include <optional>

#include "validation/InputChecks.h"
#include "validation/MaskedCalls.h"
#include "validation/WideValidation.h"
#include "validation/WorkerPool.h"

namespace trunc32 {

namespace {

constexpr std::uint64_t ChunkSize = std::uint64_t{1} << 20;
constexpr std::uint64_t SampleProbes = 256;

float SingleAt(std::uint64_t pattern) { return std::bit_cast<float>(static_cast<std::uint32_t>(pattern)); }

// Up to FaultPathsPerChunk patterns of the chunk that the reference and the candidate refuse.
std::vector<RefusedInput<float>> RefusedSample(TTrunc32SingleFunction candidate, const Contract& contract, std::uint64_t begin,
    std::uint64_t end)
{
    std::vector<RefusedInput<float>> sample;
    if (contract.positiveOverflow.rule != OutcomeRule::Raise && contract.negativeOverflow.rule != OutcomeRule::Raise
        && contract.notANumber.rule != OutcomeRule::Raise)
        return sample;
    // Patterns scattered over the chunk by a multiplicative hash, so that every field varies.
    for (std::uint64_t k = 0; k < SampleProbes && sample.size() < FaultPathsPerChunk; ++k) {
        const std::uint64_t pattern = begin + (k * 0x9E3779B97F4A7C15u) % (end - begin);
        const float x = SingleAt(pattern);
        CallOutcome reference;
        MaskedReference(&reference, x);
        const Expectation expected = ExpectationOf(reference, x, &contract);
        if (expected.value)
            continue;
        CallOutcome got;
        try {
            MaskedCall(&got, candidate, x, RecordIntegerOverflows::Count());
        } catch (const Exception&) {
            continue;   // a broken frame or a crash: the walk has reported it
        }
        if (Judge(expected, got, got.controlWord) == Verdict::BothRefused)
            sample.push_back({pattern, x, expected});
    }
    return sample;
}

// How many patterns of [begin, end) the walk expects refused, by whole exponent blocks.
std::uint64_t RefusedKindIn(std::uint64_t begin, std::uint64_t end)
{
    constexpr std::uint64_t Block = std::uint64_t{1} << 23;
    std::uint64_t count = 0;
    for (std::uint64_t block = begin / Block; block * Block < end; ++block)
        if (RefusedKind(block * Block))
            count += std::min(end, (block + 1) * Block) - std::max(begin, block * Block);
    return count;
}

// One pattern checked by itself, with clear flags before each call.
void CheckAlone(ChunkFindings& findings, TTrunc32SingleFunction candidate, const Contract& contract, const WorkerControl& control,
    std::uint64_t pattern, std::uint64_t& refusedKindAlone)
{
    const float x = SingleAt(pattern);
    CallOutcome reference;
    MaskedReference(&reference, x);
    CheckOne(findings, pattern, x, ExpectationOf(reference, x, &contract), candidate, control);
    refusedKindAlone += RefusedKind(pattern);
}

ChunkFindings WalkChunk(TTrunc32SingleFunction candidate, const Contract& contract, const WorkerControl& control, std::uint64_t begin,
    std::uint64_t end)
{
    ChunkFindings findings;
    std::uint64_t refusedKindAlone = 0;   // patterns of the refused kind judged here, not by the walk
    SingleWalk walk{};
    walk.next = begin;
    walk.end = end;
    walk.candidate = candidate;
    walk.noted = RecordIntegerOverflows::Count();
    walk.controlWord = control.maskedWord;
    walk.mxcsr = control.mxcsr;
    for (const Refusal refusal : {Refusal::PositiveOverflow, Refusal::NegativeOverflow, Refusal::NotANumber}) {
        const Outcome& outcome = contract.For(refusal);
        walk.outcomes[static_cast<std::size_t>(refusal)] = {static_cast<std::uint32_t>(outcome.rule), outcome.value};
    }
    while (walk.next < walk.end) {
        std::optional<std::string> raised;
        bool broken = false;
        bool crashed = false;
        try {
            WalkSingle(&walk);
        } catch (const CallFrameBroken& error) {
            raised = error.Message();
            broken = true;
        } catch (const Exception& error) {
            raised = error.Message();
            crashed = Crashed(error);
        }
        if (!raised && walk.stop == SingleWalk::AtEnd)
            break;
        // A routine may have left MXCSR's rounding or masks changed: the rest starts from the setting.
        LoadThreadControl(control.maskedWord, control.mxcsr);
        if (raised || walk.stop == SingleWalk::CheckOneByOne)
            for (std::uint64_t pattern = walk.unverified; pattern < walk.next; ++pattern)
                CheckAlone(findings, candidate, contract, control, pattern, refusedKindAlone);
        if (raised) {
            const float x = SingleAt(walk.next);
            CallOutcome reference;
            MaskedReference(&reference, x);
            const Expectation expected = ExpectationOf(reference, x, &contract);
            ++findings.checked;
            Record(findings, broken ? Verdict::Disagrees : JudgeRaised(expected, crashed), walk.next, x, expected,
                [&] { return broken ? *raised : RaisedText(*raised, crashed); });
            refusedKindAlone += RefusedKind(walk.next);
            ++walk.next;
        } else if (walk.stop == SingleWalk::AtNext) {
            CheckAlone(findings, candidate, contract, control, walk.next, refusedKindAlone);
            ++walk.next;
        }
    }
    // The walk accepted every pattern of the refused kind it did not hand back as refused.
    findings.refused += RefusedKindIn(begin, end) - refusedKindAlone;
    findings.checked = end - begin;
    ConfirmFaultPaths(findings, RefusedSample(candidate, contract, begin, end), candidate, control);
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
            return [routine, contract = candidate.contract, first](std::uint64_t begin, std::uint64_t end, const WorkerControl& control) {
                return WalkChunk(routine, contract, control, first + begin, first + end);
            };
        });
}

} // namespace trunc32
