// Every single bit pattern: the walk runs in an assembly leaf that calls only the candidate and
// compares it with the exact truncation, block by block; it returns only where the two differ,
// and here each stop is judged against the reference and the walk resumes after it. The
// reference is walked against the exact truncation once per setting first.

#include <algorithm>
#include <bit>
#include <mutex>
#include <optional>

#include "fpcontrol/RtlTrunc.h"
#include "validation/wide/InputChecks.h"
#include "validation/MaskedCalls.h"
#include "validation/wide/SingleOracle.h"
#include "validation/wide/WideValidation.h"
#include "validation/wide/WorkerPool.h"

namespace trunc32 {

namespace {

constexpr std::uint64_t ChunkSize = std::uint64_t{1} << 20;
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
        CallOutcome got;
        try {
            MaskedCall(&got, run.candidate, x, RecordIntegerOverflows::Count());
        } catch (const Exception&) {
            continue;   // a broken frame or a crash: the walk has reported it
        }
        if (Judge(expected, got, got.controlWord) == Verdict::BothRefused)
            sample.push_back({pattern, x, expected});
    }
    return sample;
}

// Which outcome of the contract a pattern of the refused kind asks for, from its bits.
Refusal RefusalOfPattern(std::uint64_t pattern)
{
    if (((pattern >> 23) & 0xFF) == 0xFF && (pattern & 0x7FFFFF) != 0)
        return Refusal::NotANumber;
    return (pattern >> 31) & 1 ? Refusal::NegativeOverflow : Refusal::PositiveOverflow;
}

// Patterns of the refused kind: all of them, and those whose outcome the contract answers without
// a raise.
struct RefusedKindCount {
    std::uint64_t refused = 0;
    std::uint64_t answered = 0;
};

// The count over [begin, end), by whole exponent blocks (an infinity goes by its sign, the rest of
// its block is NaN).
RefusedKindCount RefusedKindIn(std::uint64_t begin, std::uint64_t end, const Contract& contract)
{
    constexpr std::uint64_t Block = std::uint64_t{1} << 23;
    RefusedKindCount count;
    for (std::uint64_t block = begin / Block; block * Block < end; ++block) {
        const std::uint64_t first = block * Block;
        if (!RefusedKind(first))
            continue;
        const std::uint64_t lo = std::max(begin, first), hi = std::min(end, first + Block);
        count.refused += hi - lo;
        const bool bySign = !contract.Raises(RefusalOfPattern(first));
        if (((first >> 23) & 0xFF) != 0xFF) {
            count.answered += bySign ? hi - lo : 0;
            continue;
        }
        const std::uint64_t infinity = lo == first ? 1 : 0;
        count.answered += (bySign ? infinity : 0) + (contract.Raises(Refusal::NotANumber) ? 0 : hi - lo - infinity);
    }
    return count;
}

// The patterns judged one by one, which the counts of the walk's bulk leave out.
struct JudgedAlone {
    RefusedKindCount count;

    void Add(std::uint64_t pattern, const Contract& contract)
    {
        if (!RefusedKind(pattern))
            return;
        ++count.refused;
        count.answered += !contract.Raises(RefusalOfPattern(pattern));
    }
};

// One pattern checked by itself against the reference's own call, with clear flags before each call.
void CheckAlone(ChunkFindings& findings, const SingleRun& run, const WorkerControl& control, std::uint64_t pattern,
    JudgedAlone& alone)
{
    const float x = SingleAt(pattern);
    CheckOne(findings, pattern, x, ExpectationOf(ReferenceOn(run.reference, x), x, &run.contract), run.candidate, control);
    alone.Add(pattern, run.contract);
}

// The pattern the walk stopped at, judged by the call the walk made; a disagreement is called
// again only to say whether it shows again.
void JudgeStop(ChunkFindings& findings, const SingleRun& run, const WorkerControl& control, const SingleWalk& walk,
    JudgedAlone& alone)
{
    const float x = SingleAt(walk.next);
    const Expectation expected = ExpectationOf(ReferenceOn(run.reference, x), x, &run.contract);
    const CallOutcome first{walk.result, walk.status, control.maskedWord, walk.notedDuring};
    const Verdict verdict = Judge(expected, first, control.maskedWord);
    ++findings.checked;
    Record(findings, verdict, walk.next, x, expected, [&] {
        ChunkFindings again;
        const bool shown = CheckOne(again, walk.next, x, expected, run.candidate, control) == Verdict::Disagrees;
        return GotText(first, control.maskedWord) + (shown ? "" : NotReproduced);
    });
    alone.Add(walk.next, run.contract);
}

// A segment whose MXCSR or x87 registers came back changed where no call of it, called again one
// by one, changes them: a disagreement at its first pattern that names the segment.
void NoteUnreproduced(ChunkFindings& findings, const SingleRun& run, std::uint64_t first, std::uint64_t end, const std::string& left)
{
    const float x = SingleAt(first);
    const Expectation expected = ExpectationOf(ReferenceOn(run.reference, x), x, &run.contract);
    Record(findings, Verdict::Disagrees, first, x, expected, [&] {
        return left + " by a call on the patterns " + BitsText(x) + " to " + BitsText(SingleAt(end - 1)) + NotReproduced;
    });
}

// The walk from walk.next to walk.end, each stop judged by itself.
void WalkTo(SingleWalk& walk, ChunkFindings& findings, const SingleRun& run, const WorkerControl& control,
    JudgedAlone& alone)
{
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
        // What the segment left, read before the setting is put back.
        const std::string left = walk.stop == SingleWalk::CheckOneByOne && !raised ? RunStateChanges(control.mxcsr) : std::string();
        // A routine may have left MXCSR's rounding or masks changed: the rest starts from the setting.
        LoadThreadControl(control.maskedWord, control.mxcsr);
        if (raised || walk.stop == SingleWalk::CheckOneByOne) {
            const std::uint64_t before = findings.disagreements;
            for (std::uint64_t pattern = walk.unverified; pattern < walk.next; ++pattern)
                CheckAlone(findings, run, control, pattern, alone);
            // Seen once, it fails the routine even where no call again shows it.
            if (!left.empty() && findings.disagreements == before)
                NoteUnreproduced(findings, run, walk.unverified, walk.next, left);
        }
        if (raised) {
            const float x = SingleAt(walk.next);
            const Expectation expected = ExpectationOf(ReferenceOn(run.reference, x), x, &run.contract);
            ++findings.checked;
            Record(findings, broken ? Verdict::Disagrees : JudgeRaised(expected, crashed), walk.next, x, expected,
                [&] { return broken ? *raised : RaisedText(*raised, crashed); });
            alone.Add(walk.next, run.contract);
            ++walk.next;
        } else if (walk.stop == SingleWalk::AtNext) {
            JudgeStop(findings, run, control, walk, alone);
            ++walk.next;
        }
    }
}

ChunkFindings WalkChunk(const SingleRun& run, const WorkerControl& control, std::uint64_t begin, std::uint64_t end, SingleWalkMode mode)
{
    ChunkFindings findings;
    findings.keep = control.keep;
    JudgedAlone alone;
    if (mode == SingleWalkMode::OneByOne) {
        for (std::uint64_t pattern = begin; pattern < end; ++pattern)
            CheckAlone(findings, run, control, pattern, alone);
    } else {
        SingleWalk walk{};
        walk.candidate = run.candidate;
        walk.noted = RecordIntegerOverflows::Count();
        walk.controlWord = control.maskedWord;
        walk.mxcsr = control.mxcsr;
        for (const Refusal refusal : Refusals) {
            const Promise& outcome = run.contract.For(refusal);
            walk.outcomes[static_cast<std::size_t>(refusal)] = {static_cast<std::uint32_t>(outcome.rule), outcome.value};
        }
        OracleAnswers oracle;
        auto miss = std::lower_bound(run.referenceMisses.begin(), run.referenceMisses.end(), begin);
        for (std::uint64_t from = begin; from < end; from = oracle.end) {
            oracle.Cover(from, end);
            oracle.Hand(walk, from);
            while (walk.next < oracle.end) {
                // Where the reference disagrees with the oracle, the reference judges.
                const bool stopsAtMiss = miss != run.referenceMisses.end() && *miss < oracle.end;
                walk.end = stopsAtMiss ? *miss : oracle.end;
                WalkTo(walk, findings, run, control, alone);
                if (stopsAtMiss) {
                    CheckAlone(findings, run, control, *miss, alone);
                    walk.next = *miss + 1;
                    ++miss;
                }
            }
        }
    }
    // The walk accepted every pattern of the refused kind it did not hand back as refused.
    const RefusedKindCount bulk = RefusedKindIn(begin, end, run.contract);
    findings.refused += bulk.refused - alone.count.refused;
    findings.answeredByContract += bulk.answered - alone.count.answered;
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
                const SingleRun run{std::get<TTrunc32SingleFunction>(candidate.routine), candidate.contract, reference, misses.patterns};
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
