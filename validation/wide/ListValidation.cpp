// The runs over a list of inputs, one masked call each: a sample of doubles or extendeds drawn
// from a seed, and the cases of a vector file.

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "fpcontrol/RtlTrunc.h"
#include "fpcontrol/StackDepth.h"
#include "validation/wide/InputChecks.h"
#include "validation/wide/ListCalls.h"
#include "validation/wide/SampledInputs.h"
#include "validation/wide/VectorFiles.h"
#include "validation/wide/WideValidation.h"
#include "validation/wide/WorkerPool.h"

namespace trunc32 {

namespace {

constexpr std::uint64_t ChunkSize = ListChunkInputs;

// MXCSR's control bits and the tag word are read once per segment of this many calls.
constexpr std::uint64_t Segment = 256;

void MergeSegment(ChunkFindings& findings, ChunkFindings& segment)
{
    findings.checked += segment.checked;
    findings.refused += segment.refused;
    findings.answeredByContract += segment.answeredByContract;
    findings.refusalsByDesign += segment.refusalsByDesign;
    findings.disagreements += segment.disagreements;
    for (Diagnosis& d : segment.first)
        if (findings.first.size() < findings.keep)
            findings.first.push_back(std::move(d));
}

// The candidate on x under the masked word, judged as CheckOne judges it, for a run that holds
// the scope keeping frame breaks itself: a scope per call costs as much as the verdict. With
// Keeping (--refusals sampled) the call leaves a refusal's invalid flag up, flagUp says whether it
// is up after the call, and a call it was up before is judged by its value.
template <class T, bool Keeping = false, class Routine>
Verdict CheckListed(ChunkFindings& findings, const KeepCallFrameBreaks& breaks, std::uint64_t where, const T& x,
    const Expectation& expected, Routine routine, const WorkerControl& control, CallerState& state, bool* flagUp = nullptr)
{
    const bool byValue = Keeping && *flagUp;
    const Observation got = Observe(breaks, [&](CallOutcome* out) {
        if constexpr (Keeping)
            ListCallKeeping(out, routine, x, RecordIntegerOverflows::Count(), &state);
        else
            ListCall(out, routine, x, RecordIntegerOverflows::Count(), &state);
    });
    // The common case here: the value expected, no refusal, the word and an empty stack kept.
    if (got.raised == Raised::Nothing && expected.value && static_cast<std::int32_t>(got.outcome.value) == *expected.value
        && (got.outcome.status & 0x3801) == 0 && got.outcome.noted == 0 && got.outcome.controlWord == control.maskedWord) {
        ++findings.checked;
        return Verdict::Agrees;
    }
    if (got.raised == Raised::BrokenFrame)
        const KeepCallFrameBreaks forget;   // the next call's break must be its own
    else if (got.raised != Raised::Nothing)
        ListClearFlags();   // the next call must find the invalid flag down
    const Verdict verdict = JudgeAndRecord(findings, where, x, expected, got, control, byValue);
    // Down after a fresh unit or a clear; else as the call left it.
    if constexpr (Keeping)
        *flagUp = got.raised == Raised::Nothing && verdict != Verdict::Disagrees && (got.outcome.status & judgement::InvalidFlag) != 0;
    ReadCallerState(&state);   // a fresh unit or a crash's recovery may have moved TOP
    return verdict;
}

// Takes back what Record counted for a verdict other than a disagreement.
void Uncount(ChunkFindings& findings, Verdict verdict)
{
    switch (verdict) {
    case Verdict::Agrees:
    case Verdict::Disagrees: break;
    case Verdict::BothRefused: --findings.refused; break;
    case Verdict::AsContracted:
        --findings.refused;
        --findings.answeredByContract;
        break;
    case Verdict::RefusalByDesign: --findings.refusalsByDesign; break;
    }
}

// The first pass's diagnosis of the input at where, if it kept one.
Diagnosis* KeptAt(ChunkFindings& findings, std::uint64_t where)
{
    for (Diagnosis& d : findings.first)
        if (d.where == where)
            return &d;
    return nullptr;
}

// How an input's reference is called: in a list run (the flags cleared after its refusal); fresh
// (cleared before it); or by its value, the flags left as they are (--refusals sampled): the
// 64-bit truncation's refusal is a result of -2^63 for any input but -2^63 itself.
enum class ReferenceCall { InList, Fresh, ByValue };

template <class T> struct ListInput {
    std::uint64_t where;
    T x;
    Expectation expected;
};

// The segment's inputs first .. last-1 in a run that leaves a refusal's flag up: every reference
// first, by value; then the candidate on the inputs in range, each with the flag down before it;
// then on the refused, the first after the flags are cleared judged whole, the rest by their value
// where a refusal left the flag up. The flags are down again at the end.
template <class T, class Routine, class Input>
void CheckSampledSegment(ChunkFindings& segment, std::array<Verdict, Segment>& seen, std::vector<RefusedInput<T>>& refused, Routine routine,
    const WorkerControl& control, std::uint64_t first, std::uint64_t last, Input& input)
{
    std::array<ListInput<T>, Segment> held;
    for (std::uint64_t i = first; i < last; ++i)
        held[i - first] = input(i, ReferenceCall::ByValue);
    ListClearFlags();
    const KeepCallFrameBreaks breaks;
    CallerState state;
    ReadCallerState(&state);
    for (std::uint64_t i = first; i < last; ++i)
        if (const ListInput<T>& in = held[i - first]; in.expected.value)
            seen[i - first] = CheckListed<T>(segment, breaks, in.where, in.x, in.expected, routine, control, state);
    bool flagUp = false;
    for (std::uint64_t i = first; i < last; ++i)
        if (const ListInput<T>& in = held[i - first]; !in.expected.value) {
            const Verdict verdict = CheckListed<T, true>(segment, breaks, in.where, in.x, in.expected, routine, control, state, &flagUp);
            seen[i - first] = verdict;
            if (verdict == Verdict::BothRefused && refused.size() < FaultPathsPerChunk)
                refused.push_back({in.where, in.x, in.expected});
        }
    ListClearFlags();
}

// Checks inputs begin .. end-1 (input(i, call) gives where, the value and what it should give,
// the reference, if called, called as call says), then confirms the faulting path on the first
// refused ones. A segment in which a call disagreed, or after which MXCSR or the tag word is not
// as it was, is put back and checked again, each call by itself with the full frame, so that a
// call that left the unit broken is named rather than the next one it failed. What the first pass
// saw still counts: a disagreement the second pass does not show, and that no earlier call's
// broken state explains, stays, said not reproduced.
template <class T, class Routine, class Input>
ChunkFindings CheckList(Routine routine, const WorkerControl& control, std::uint64_t begin, std::uint64_t end, RefusalJudging refusals,
    Input input)
{
    ChunkFindings findings;
    findings.keep = control.keep;
    std::vector<RefusedInput<T>> refused;
    std::array<Verdict, Segment> seen;
    ListClearFlags();   // the flags down once: each call puts the invalid one down again
    for (std::uint64_t first = begin; first < end; first += Segment) {
        const std::uint64_t last = std::min(end, first + Segment);
        const std::size_t refusedBefore = refused.size();
        ChunkFindings segment;
        segment.keep = control.keep;
        if (refusals == RefusalJudging::Sampled) {
            CheckSampledSegment<T>(segment, seen, refused, routine, control, first, last, input);
        } else {
            const KeepCallFrameBreaks breaks;
            CallerState state;
            ReadCallerState(&state);
            for (std::uint64_t i = first; i < last; ++i) {
                const auto [where, x, expected] = input(i, ReferenceCall::InList);
                const Verdict verdict = CheckListed<T>(segment, breaks, where, x, expected, routine, control, state);
                seen[i - first] = verdict;
                if (verdict == Verdict::BothRefused && refused.size() < FaultPathsPerChunk)
                    refused.push_back({where, x, expected});
            }
        }
        const std::string left = RunStateChanges(control.mxcsr);
        if (!left.empty() || segment.disagreements != 0) {
            LoadThreadControl(control.maskedWord, control.mxcsr);
            refused.resize(refusedBefore);
            ChunkFindings again;
            again.keep = control.keep;
            bool explained = false;   // a call before has disagreed again: what follows may be its doing
            for (std::uint64_t i = first; i < last; ++i) {
                const auto [where, x, expected] = input(i, ReferenceCall::Fresh);
                const Verdict verdict = CheckOne(again, where, x, expected, routine, control);
                if (verdict == Verdict::BothRefused && refused.size() < FaultPathsPerChunk)
                    refused.push_back({where, x, expected});
                LoadThreadControl(control.maskedWord, control.mxcsr);
                if (seen[i - first] == Verdict::Disagrees && verdict != Verdict::Disagrees && !explained) {
                    Uncount(again, verdict);
                    ++again.disagreements;
                    if (Diagnosis* d = KeptAt(segment, where); d && again.first.size() < again.keep) {
                        d->got += NotReproduced;
                        again.first.push_back(std::move(*d));
                    }
                }
                explained = explained || verdict == Verdict::Disagrees;
            }
            if (again.disagreements == 0) {
                // Seen once, it fails the routine even where no call again shows it.
                const auto [where, x, expected] = input(first, ReferenceCall::Fresh);
                const auto [lastWhere, lastX, lastExpected] = input(last - 1, ReferenceCall::Fresh);
                ++again.disagreements;
                again.first.push_back(DisagreementAt(where, x, expected,
                    left + " by one of the calls from " + std::to_string(where) + " to " + std::to_string(lastWhere) + NotReproduced));
            }
            segment = std::move(again);
        }
        MergeSegment(findings, segment);
    }
    ConfirmFaultPaths(findings, refused, routine, control);
    return findings;
}

bool IsMinus2To63(const Extended& x) { return x.signExponent == 0xC03E && x.significand == std::uint64_t{1} << 63; }
bool IsMinus2To63(double x) { return std::bit_cast<std::uint64_t>(x) == 0xC3E0000000000000u; }

template <class T> Expectation ReferenceExpectation(const T& x, ReferenceCall call, const Contract* contract)
{
    CallOutcome reference{};
    if (call == ReferenceCall::Fresh) {
        MaskedReference(&reference, x);
    } else if (call == ReferenceCall::InList) {
        ListReference(&reference, x);
    } else {
        reference.value = RtlTrunc(x);
        const bool refused = reference.value == INT64_MIN && !IsMinus2To63(x);
        reference.status = refused ? judgement::InvalidFlag : 0;
    }
    // The common case here, the rest as the judgement's own rule says.
    if ((reference.status & 1) == 0 && reference.value == static_cast<std::int32_t>(reference.value))
        return InRange(static_cast<std::int32_t>(reference.value), contract);
    return ExpectationOf(reference, x, contract);
}

// The file's expectation: the common case here, the rest as the judgement's own rule says.
template <class T> Expectation VectorExpectation(const VectorCase& c, const T& x, const Contract* contract)
{
    if (!c.invalid)
        return InRange(static_cast<std::int32_t>(c.result), contract);
    return ExpectationOf(c.result, c.invalid, x, contract);
}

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

std::vector<ValidationResult> ValidateSample(InputType type, std::span<const NamedRoutine> candidates, std::uint64_t count,
    std::uint64_t seed, const WideOptions& options)
{
    return WithValueType(type, [&]<class T>() {
        if constexpr (std::is_same_v<T, float>) {
            return std::vector<ValidationResult>{};   // a single is checked whole, never sampled
        } else if (count > MaxSampleCount) {
            throw std::length_error("a sample of " + std::to_string(count) + " inputs is more than the largest, " + std::to_string(MaxSampleCount));
        } else {
            return RunOnWorkers(ValidationMode::Sample, type, candidates, count + EdgeInputCount(type), ChunkSize, options,
                [count, seed, refusals = options.refusals](const NamedRoutine& candidate) -> ChunkWork {
                    using Routine = RoutineOf<T>;
                    const auto routine = std::get<Routine>(candidate.routine);
                    return [=, contract = candidate.contract](std::uint64_t begin, std::uint64_t end, const WorkerControl& control) {
                        return CheckList<T>(routine, control, begin, end, refusals, [=, &contract](std::uint64_t i, ReferenceCall call) {
                            const T x = [&] {
                                if constexpr (std::is_same_v<T, Extended>)
                                    return SampledExtended(seed, count, i);
                                else
                                    return SampledDouble(seed, count, i);
                            }();
                            return ListInput<T>{i, x, ReferenceExpectation(x, call, &contract)};
                        });
                    };
                });
        }
    });
}

std::vector<ValidationResult> ValidateVectors(std::span<const VectorCase> cases, std::span<const NamedRoutine> candidates,
    const WideOptions& options)
{
    if (cases.empty() || candidates.empty())
        return {};
    return WithValueType(cases.front().type, [&]<class T>() {
        return RunOnWorkers(ValidationMode::Vectors, cases.front().type, candidates, cases.size(), ChunkSize, options,
            [cases, refusals = options.refusals](const NamedRoutine& candidate) -> ChunkWork {
                using Routine = RoutineOf<T>;
                const auto routine = std::get<Routine>(candidate.routine);
                return [=, contract = candidate.contract](std::uint64_t begin, std::uint64_t end, const WorkerControl& control) {
                    return CheckList<T>(routine, control, begin, end, refusals, [&](std::uint64_t i, ReferenceCall) {
                        const VectorCase& c = cases[i];
                        const T x = VectorValue<T>(c);
                        return ListInput<T>{c.line, x, VectorExpectation(c, x, &contract)};
                    });
                };
            });
    });
}

} // namespace trunc32

namespace trunc32 {

std::vector<ValidationResult> ValidateVectors(const VectorFile& file, std::span<const NamedRoutine> candidates, const WideOptions& options)
{
    if (file.Count() == 0 || candidates.empty())
        return {};
    static_assert(VectorChunkCases == ChunkSize);
    return WithValueType(file.Type(), [&]<class T>() {
        return RunOnWorkers(ValidationMode::Vectors, file.Type(), candidates, file.Count(), ChunkSize, options,
            [&file, &options, refusals = options.refusals](const NamedRoutine& candidate) -> ChunkWork {
                using Routine = RoutineOf<T>;
                const auto routine = std::get<Routine>(candidate.routine);
                // A pass of its own for each candidate and setting: the cases are read again, never held.
                const auto pass = std::make_shared<VectorFile::Pass>(file, options.partBegin / ChunkSize);
                return [=, contract = candidate.contract](std::uint64_t begin, std::uint64_t end, const WorkerControl& control) {
                    // The chunk's cases a segment at a time, the segment held while it may be checked again.
                    VectorFile::ChunkCases chunk = pass->Cases(begin / ChunkSize);
                    std::array<VectorCase, Segment> cases;
                    std::uint64_t first = begin, taken = 0;
                    ChunkFindings findings = CheckList<T>(routine, control, begin, end, refusals, [&](std::uint64_t i, ReferenceCall) {
                        if (i >= first + taken) {
                            first += taken;
                            taken = chunk.Take(cases.data(), cases.size());
                        }
                        const VectorCase& c = cases.at(i - first);
                        const T x = VectorValue<T>(c);
                        return ListInput<T>{c.line, x, VectorExpectation(c, x, &contract)};
                    });
                    chunk.End();
                    return findings;
                };
            });
    });
}

} // namespace trunc32
