// Every single bit pattern: the walk runs in an assembly leaf that calls only the candidate and
// passes a plain agreement with the exact truncation, block by block; it returns where the two
// differ, and with its raw calls on the patterns the reference refuses, and here each is judged
// by the one judgement and the walk resumes after it. The
// reference is walked against the exact truncation once per setting first.

#include <algorithm>
#include <array>
#include <bit>
#include <mutex>
#include <optional>
#include <span>

#include "fpcontrol/RtlTrunc.h"
#include "validation/wide/InputChecks.h"
#include "validation/MaskedCalls.h"
#include "validation/wide/SingleOracle.h"
#include "validation/wide/WideValidation.h"
#include "validation/wide/WorkerPool.h"

namespace trunc32 {

namespace {

constexpr std::uint64_t ChunkSize = WalkChunkPatterns;
constexpr std::uint64_t SampleProbes = 256;
// Patterns per block of the oracle's answers: 32 KB of truncations, which stay in the cache.
constexpr std::uint64_t OracleBlock = 8192;
// Where the reference and the oracle disagree, the candidates are judged by the reference: this
// many patterns are kept for that.
constexpr std::size_t KeptReferenceMisses = std::size_t{1} << 16;

float SingleAt(std::uint64_t pattern) { return std::bit_cast<float>(static_cast<std::uint32_t>(pattern)); }

CallOutcome ReferenceOn(SingleReference reference, float x)
{
    CallOutcome outcome;
    MaskedReferenceSingleWith(&outcome, &x, reference);
    return outcome;
}

// The oracle's answers for the block of patterns from a multiple of 64.
struct OracleAnswers {
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    std::vector<std::int32_t> truncations = std::vector<std::int32_t>(OracleBlock);
    std::vector<std::uint64_t> refused = std::vector<std::uint64_t>(OracleBlock / 64);

    // The block from the one that holds pattern from, up to limit at most.
    void Cover(std::uint64_t from, std::uint64_t limit)
    {
        first = from & ~std::uint64_t{63};
        end = std::min(limit, first + OracleBlock);
        TruncateSingles(first, end - first, truncations.data(), refused.data());
    }
    // A walk's leaf pointed at the block, to go on from pattern from.
    template <class Walk> void Hand(Walk& walk, std::uint64_t from) const
    {
        walk.oracleFirst = first;
        walk.truncations = truncations.data();
        walk.refused = refused.data();
        walk.next = from;
    }
    bool Refused(std::uint64_t pattern) const { return (refused[(pattern - first) / 64] >> ((pattern - first) % 64)) & 1; }
    std::int32_t Truncation(std::uint64_t pattern) const { return truncations[pattern - first]; }
};

// The patterns where the reference disagreed with the oracle under the setting being run, sorted
// once the reference's walk is over.
struct ReferenceMisses {
    std::mutex mutex;
    std::vector<std::uint64_t> patterns;
    std::uint64_t dropped = 0;
};

// What a candidate's chunks share under one setting.
struct SingleRun {
    TTrunc32SingleFunction candidate;
    const Contract& contract;
    SingleReference reference;
    const std::vector<std::uint64_t>& referenceMisses;
    RefusalJudging refusals;
};

// Up to FaultPathsPerChunk patterns of the chunk that the reference and the candidate refuse.
std::vector<RefusedInput<float>> RefusedSample(const SingleRun& run, std::uint64_t begin, std::uint64_t end)
{
    std::vector<RefusedInput<float>> sample;
    const Contract& contract = run.contract;
    if (!contract.RaisesOnAny())
        return sample;
    // Patterns scattered over the chunk by a multiplicative hash, so that every field varies.
    for (std::uint64_t k = 0; k < SampleProbes && sample.size() < FaultPathsPerChunk; ++k) {
        const std::uint64_t pattern = begin + (k * 0x9E3779B97F4A7C15u) % (end - begin);
        const float x = SingleAt(pattern);
        const Expectation expected = ExpectationOf(ReferenceOn(run.reference, x), x, &contract);
        if (expected.value)
            continue;
        Observation got;
        try {
            MaskedCall(&got.outcome, run.candidate, x, RecordIntegerOverflows::Count());
        } catch (...) {
            Raising(std::current_exception());
            continue;   // a broken frame, a crash or a throw: the walk has reported it
        }
        if (Judge(expected, got, got.outcome.controlWord) == Verdict::BothRefused)
            sample.push_back({pattern, x, expected});
    }
    return sample;
}

// One pattern checked by itself against the reference's own call, with clear flags before each call.
void CheckAlone(ChunkFindings& findings, const SingleRun& run, const WorkerControl& control, std::uint64_t pattern)
{
    const float x = SingleAt(pattern);
    CheckOne(findings, pattern, x, ExpectationOf(ReferenceOn(run.reference, x), x, &run.contract), run.candidate, control);
}

// What the contract promises a refused pattern, by its kind: made once, as the judgement makes it.
struct RefusedPromises {
    std::array<Expectation, 3> byKind;

    explicit RefusedPromises(const Contract& contract)
    {
        const float positive = std::bit_cast<float>(0x7F800000u), negative = std::bit_cast<float>(0xFF800000u);
        const float nan = std::bit_cast<float>(0x7FC00000u);
        for (const float x : {positive, negative, nan})
            byKind[static_cast<std::size_t>(RefusalOf(x))] = OutOfRangeExpectation(x, &contract);
    }
    // A NaN by its exponent and fraction, an overflow by its sign.
    const Expectation& Of(std::uint32_t pattern) const
    {
        const bool nan = (pattern & 0x7F800000u) == 0x7F800000u && (pattern & 0x7FFFFFu) != 0;
        return byKind[static_cast<std::size_t>(nan ? Refusal::NotANumber : pattern >> 31 ? Refusal::NegativeOverflow : Refusal::PositiveOverflow)];
    }
};

// The walk's calls on the refused kind, judged; a disagreement's expectation is said as the
// reference says it (the reference and the oracle agree wherever the walk runs). Where the walk
// keeps a raised flag up, a call right after one that left it up is judged by its value: the walk
// cleared the flags before its first call and before any pattern in range between two calls.
void JudgeWalkedCalls(const SingleWalk& walk, ChunkFindings& findings, const SingleRun& run, const OracleAnswers& oracle,
    const RefusedPromises& promises)
{
    Observation got{{0, 0, walk.controlWord, 0}};
    Expectation wrapped;
    const WalkedCall* before = nullptr;
    for (const WalkedCall& call : std::span(walk.calls, walk.called)) {
        const bool flagUpBefore = walk.keepRaised && before && (before->status & 1) != 0 && before->pattern + 1 == call.pattern;
        before = &call;
        const Expectation* expected = &wrapped;
        if (!oracle.Refused(call.pattern)) {
            wrapped = InRange(oracle.Truncation(call.pattern), &run.contract);
        } else {
            expected = &promises.Of(call.pattern);
            if (expected->rule == PromiseRule::Wrap) {
                wrapped = *expected;
                wrapped.promised = WrappedTruncation(SingleAt(call.pattern));
                expected = &wrapped;
            }
        }
        // TOP and the word: the walk held them as it found them.
        got.outcome = {call.result, static_cast<std::uint16_t>(call.status & ~0x3800), walk.controlWord, call.noted};
        const Verdict verdict = flagUpBefore ? JudgeByValue(*expected, got, walk.controlWord) : Judge(*expected, got, walk.controlWord);
        if (flagUpBefore && verdict == Verdict::Disagrees)
            got.outcome.status &= ~1;   // told by its value: the flag was not its own
        const float x = SingleAt(call.pattern);
        if (verdict != Verdict::Disagrees)
            Record(findings, verdict, call.pattern, x, *expected, got, walk.controlWord);
        else
            Record(findings, verdict, call.pattern, x, ExpectationOf(ReferenceOn(run.reference, x), x, &run.contract), got, walk.controlWord);
    }
}

// The pattern the walk stopped at, judged by the call the walk made; a disagreement is called
// again only to say whether it shows again.
void JudgeStop(ChunkFindings& findings, const SingleRun& run, const WorkerControl& control, const SingleWalk& walk)
{
    const float x = SingleAt(walk.next);
    const Expectation expected = ExpectationOf(ReferenceOn(run.reference, x), x, &run.contract);
    // TOP and the word: the walk held them as it found them.
    const Observation first{{walk.result, static_cast<std::uint16_t>(walk.status & ~0x3800), control.maskedWord, walk.notedDuring}};
    const Verdict verdict = Judge(expected, first, control.maskedWord);
    ++findings.checked;
    if (verdict != Verdict::Disagrees) {
        Record(findings, verdict, walk.next, x, expected, first, control.maskedWord);
        return;
    }
    CountDisagreement(findings, walk.next, x, expected, [&] {
        ChunkFindings again;
        const bool shown = CheckOne(again, walk.next, x, expected, run.candidate, control) == Verdict::Disagrees;
        return GotText(expected, first, control.maskedWord) + (shown ? "" : NotReproduced);
    });
}

// A segment whose MXCSR or x87 registers came back changed where no call of it, called again one
// by one, changes them: a disagreement at its first pattern that names the segment.
void NoteUnreproduced(ChunkFindings& findings, const SingleRun& run, std::uint64_t first, std::uint64_t end, const std::string& left)
{
    const float x = SingleAt(first);
    const Expectation expected = ExpectationOf(ReferenceOn(run.reference, x), x, &run.contract);
    CountDisagreement(findings, first, x, expected, [&] {
        return left + " by a call on the patterns " + BitsText(x) + " to " + BitsText(SingleAt(end - 1)) + NotReproduced;
    });
}

// The walk from walk.next to walk.end, each stop judged by itself.
void WalkTo(SingleWalk& walk, ChunkFindings& findings, const SingleRun& run, const WorkerControl& control, const OracleAnswers& oracle,
    const RefusedPromises& promises)
{
    while (walk.next < walk.end) {
        std::optional<Observation> raised;
        walk.called = 0;
        try {
            WalkSingle(&walk);
        } catch (...) {
            raised = Raising(std::current_exception());
        }
        if (!raised && walk.stop != SingleWalk::CheckOneByOne)
            JudgeWalkedCalls(walk, findings, run, oracle, promises);
        if (!raised && walk.stop == SingleWalk::AtEnd)
            break;
        if (!raised && walk.stop == SingleWalk::JudgeCalls)
            continue;
        // What the segment left, read before the setting is put back.
        const std::string left = walk.stop == SingleWalk::CheckOneByOne && !raised ? RunStateChanges(control.mxcsr) : std::string();
        // A routine may have left MXCSR's rounding or masks changed: the rest starts from the setting.
        LoadThreadControl(control.maskedWord, control.mxcsr);
        if (raised || walk.stop == SingleWalk::CheckOneByOne) {
            const std::uint64_t before = findings.disagreements;
            for (std::uint64_t pattern = walk.unverified; pattern < walk.next; ++pattern)
                CheckAlone(findings, run, control, pattern);
            // Seen once, it fails the routine even where no call again shows it.
            if (!left.empty() && findings.disagreements == before)
                NoteUnreproduced(findings, run, walk.unverified, walk.next, left);
        }
        if (raised) {
            const float x = SingleAt(walk.next);
            JudgeAndRecord(findings, walk.next, x, ExpectationOf(ReferenceOn(run.reference, x), x, &run.contract), *raised, control);
            ++walk.next;
        } else if (walk.stop == SingleWalk::AtNext) {
            JudgeStop(findings, run, control, walk);
            ++walk.next;
        }
    }
}

ChunkFindings WalkChunk(const SingleRun& run, const WorkerControl& control, std::uint64_t begin, std::uint64_t end, SingleWalkMode mode)
{
    ChunkFindings findings;
    findings.keep = control.keep;
    if (mode == SingleWalkMode::OneByOne) {
        for (std::uint64_t pattern = begin; pattern < end; ++pattern)
            CheckAlone(findings, run, control, pattern);
    } else {
        std::array<WalkedCall, WalkSegment> calls;
        SingleWalk walk{};
        walk.candidate = run.candidate;
        walk.noted = RecordIntegerOverflows::Count();
        walk.controlWord = control.maskedWord;
        walk.mxcsr = control.mxcsr;
        walk.calls = calls.data();
        walk.keepRaised = run.refusals == RefusalJudging::Sampled;
        const RefusedPromises promises(run.contract);
        OracleAnswers oracle;
        auto miss = std::lower_bound(run.referenceMisses.begin(), run.referenceMisses.end(), begin);
        for (std::uint64_t from = begin; from < end; from = oracle.end) {
            oracle.Cover(from, end);
            oracle.Hand(walk, from);
            while (walk.next < oracle.end) {
                // Where the reference disagrees with the oracle, the reference judges.
                const bool stopsAtMiss = miss != run.referenceMisses.end() && *miss < oracle.end;
                walk.end = stopsAtMiss ? *miss : oracle.end;
                WalkTo(walk, findings, run, control, oracle, promises);
                if (stopsAtMiss) {
                    CheckAlone(findings, run, control, *miss);
                    walk.next = *miss + 1;
                    ++miss;
                }
            }
        }
    }
    findings.checked = end - begin;
    ConfirmFaultPaths(findings, RefusedSample(run, begin, end), run.candidate, control);
    return findings;
}

std::string OracleText(const OracleAnswers& oracle, std::uint64_t pattern)
{
    return oracle.Refused(pattern) ? std::string("refused") : std::to_string(oracle.Truncation(pattern));
}

std::string ReferenceText(const CallOutcome& outcome)
{
    if ((outcome.status & 1) != 0)
        return "refused (invalid operation), returning " + std::to_string(outcome.value);
    if (outcome.value != static_cast<std::int32_t>(outcome.value))
        return "refused (beyond 32 bits: " + std::to_string(outcome.value) + ")";
    return std::to_string(outcome.value);
}

// The reference's walk over a chunk: every pattern where it and the oracle disagree is counted,
// kept in misses, and among the first told with both values.
ChunkFindings WalkReferenceChunk(SingleReference reference, std::uint64_t begin, std::uint64_t end, ReferenceMisses& misses)
{
    ChunkFindings findings;
    std::vector<std::uint64_t> found;
    OracleAnswers oracle;
    ReferenceWalk walk{};
    walk.reference = reference;
    for (std::uint64_t from = begin; from < end; from = oracle.end) {
        oracle.Cover(from, end);
        oracle.Hand(walk, from);
        walk.end = oracle.end;
        for (ReferenceWalkSingle(&walk); walk.next < walk.end; ReferenceWalkSingle(&walk)) {
            const std::uint64_t pattern = walk.next++;
            const float x = SingleAt(pattern);
            ++findings.disagreements;
            found.push_back(pattern);
            if (findings.first.size() < ReportedDisagreements)
                findings.first.push_back(DiagnosisAt(pattern, BitsText(x), DecimalText(x), OracleText(oracle, pattern) + " (the exact truncation)",
                    ReferenceText(ReferenceOn(reference, x)) + " (the reference)"));
        }
    }
    findings.checked = end - begin;
    const std::lock_guard lock(misses.mutex);
    const std::size_t room = KeptReferenceMisses - std::min(KeptReferenceMisses, misses.patterns.size());
    const std::size_t kept = std::min(room, found.size());
    misses.patterns.insert(misses.patterns.end(), found.begin(), found.begin() + static_cast<std::ptrdiff_t>(kept));
    misses.dropped += found.size() - kept;
    return findings;
}

std::string ReferenceName() { return std::string(InputTypeRow<float>::ReferenceName); }

} // namespace

Seam<SingleReference()>& SingleReferenceChoice()
{
    static Seam<SingleReference()> choice([] { return SingleReference{RtlTruncSingle}; });
    return choice;
}

Seam<SingleWalkMode()>& SingleWalkModeChoice()
{
    static Seam<SingleWalkMode()> choice([] { return SingleWalkMode::Oracle; });
    return choice;
}

std::vector<ValidationResult> ValidateSingles(std::span<const NamedRoutine> candidates, std::uint64_t first, std::uint64_t last,
    const WideOptions& options)
{
    const std::uint64_t total = last - first + 1;
    const SingleReference reference = SingleReferenceChoice().Current()();
    const SingleWalkMode mode = SingleWalkModeChoice().Current()();
    std::vector<ValidationResult> referenceResults;
    std::vector<std::vector<ValidationResult>> bySetting;
    for (const Setting& setting : options.settings) {
        WideOptions one = options;
        one.settings = {setting};
        ReferenceMisses misses;
        if (mode == SingleWalkMode::Oracle) {
            // Every pattern, whatever the maximum: the candidates need all of them.
            WideOptions whole = one;
            whole.maxDisagreements = 0;
            const NamedRoutine named{ReferenceName(), TTrunc32SingleFunction{}, RaiseContract()};
            std::vector<ValidationResult> walked = RunOnWorkers(ValidationMode::Exhaustive, InputType::Single, std::span(&named, 1), total, ChunkSize, whole,
                [&](const NamedRoutine&) -> ChunkWork {
                    return [&](std::uint64_t begin, std::uint64_t end, const WorkerControl&) {
                        return WalkReferenceChunk(reference, first + begin, first + end, misses);
                    };
                });
            std::sort(misses.patterns.begin(), misses.patterns.end());
            ValidationResult& result = walked.at(0);
            result.contract.clear();
            if (result.disagreements != 0 && result.error.empty())
                result.error = "the reference " + ReferenceName() + " disagrees with the exact truncation on "
                    + std::to_string(result.disagreements) + (result.disagreements == 1 ? " pattern" : " patterns");
            result.outcome = WideOutcome(result);
            if (!result.error.empty())
                referenceResults.push_back(std::move(result));
        }
        std::vector<ValidationResult> results = RunOnWorkers(ValidationMode::Exhaustive, InputType::Single, candidates, total, ChunkSize, one,
            [&](const NamedRoutine& candidate) -> ChunkWork {
                const SingleRun run{std::get<TTrunc32SingleFunction>(candidate.routine), candidate.contract, reference, misses.patterns,
                    options.refusals};
                return [run, first, mode](std::uint64_t begin, std::uint64_t end, const WorkerControl& control) {
                    return WalkChunk(run, control, first + begin, first + end, mode);
                };
            });
        if (misses.dropped != 0)
            for (ValidationResult& result : results)
                if (result.error.empty()) {
                    result.error = "judged against the exact truncation, not the reference, on "
                        + std::to_string(misses.dropped) + " patterns where the two disagree";
                    result.outcome = WideOutcome(result);
                }
        bySetting.push_back(std::move(results));
    }
    // The candidates in order, each under every setting.
    std::vector<ValidationResult> results = std::move(referenceResults);
    for (std::size_t c = 0; c < candidates.size(); ++c)
        for (std::vector<ValidationResult>& setting : bySetting)
            results.push_back(std::move(setting.at(c)));
    return results;
}

} // namespace trunc32
