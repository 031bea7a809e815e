#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "candidates/CallFrame.h"
#include "candidates/IntegerOverflow.h"
#include "candidates/Invokers.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Exception.h"
#include "fpcontrol/FaultRecovery.h"
#include "fpcontrol/StackDepth.h"
#include "validation/Judgement.h"
#include "validation/MaskedCalls.h"
#include "validation/wide/WorkerPool.h"

namespace trunc32 {

// One input at a time, for the runs that check a list of inputs, and the confirmation of the
// faulting path; the single walk uses the same judgement on the inputs where it stops.

inline constexpr std::size_t FaultPathsPerChunk = 4;

// Said after what a disagreement's first call gave when a call again on the input agrees.
inline constexpr const char* NotReproduced = ", not reproduced when called again";

// What a run of calls left changed of MXCSR's control bits and the x87 registers; empty if nothing.
inline std::string RunStateChanges(std::uint32_t mxcsr)
{
    constexpr std::uint32_t Control = 0xFFC0;
    std::string text;
    const std::uint32_t now = _mm_getcsr();
    if (((now ^ mxcsr) & Control) != 0) {
        char words[64];
        std::snprintf(words, sizeof words, "MXCSR control bits changed from 0x%04X to 0x%04X", mxcsr & Control, now & Control);
        text = words;
    }
    if (const int depth = X87StackDepth(); depth != 0)
        text += (text.empty() ? "" : "; ") + std::string("x87 registers left in use (") + std::to_string(depth) + ")";
    return text;
}

// A disagreement on x.
template <class T> Diagnosis DisagreementAt(std::uint64_t where, const T& x, const Expectation& expected, std::string got)
{
    return DiagnosisAt(where, BitsText(x), DecimalText(x), ExpectedText(expected), std::move(got));
}

// A disagreement counted and, among the first the chunk keeps, kept with what came back (got()
// says it, made only then).
template <class T, class Got>
void CountDisagreement(ChunkFindings& findings, std::uint64_t where, const T& x, const Expectation& expected, Got got)
{
    ++findings.disagreements;
    if (findings.first.size() < findings.keep)
        findings.first.push_back(DisagreementAt(where, x, expected, got()));
}

// A disagreement among the first, kept with its texts.
template <class T>
[[gnu::noinline]] void KeepDisagreement(ChunkFindings& findings, std::uint64_t where, const T& x, const Expectation& expected,
    const Observation& got, std::uint16_t word)
{
    if (findings.first.size() < findings.keep)
        findings.first.push_back(DisagreementAt(where, x, expected, GotText(expected, got, word)));
}

// Counts the verdict; a disagreement among the first is kept with its texts, made only then.
template <class T>
inline void Record(ChunkFindings& findings, Verdict verdict, std::uint64_t where, const T& x, const Expectation& expected,
    const Observation& got, std::uint16_t word)
{
    switch (verdict) {
    case Verdict::Agrees: break;
    case Verdict::BothRefused: ++findings.refused; break;
    case Verdict::AsContracted:
        ++findings.refused;
        ++findings.answeredByContract;
        break;
    case Verdict::RefusalByDesign: ++findings.refusalsByDesign; break;
    case Verdict::Disagrees:
        ++findings.disagreements;
        KeepDisagreement(findings, where, x, expected, got, word);
        break;
    }
}

// The candidate on x under the masked word, what it did; a broken frame kept by breaks is one.
template <class Call>
Observation Observe(const KeepCallFrameBreaks& breaks, Call call)
{
    Observation got;
    try {
        call(&got.outcome);
    } catch (...) {
        return Raising(std::current_exception());
    }
    if (!breaks.Broken().empty())
        return {{}, Raised::BrokenFrame, breaks.Broken()};
    return got;
}

// Judged and counted; a call that broke the unit's state is followed by a fresh unit under the word.
// byValue: the invalid flag was up before the call (JudgeByValue), and a disagreement is told by
// the value, the flag not being the call's.
template <class T>
Verdict JudgeAndRecord(ChunkFindings& findings, std::uint64_t where, const T& x, const Expectation& expected, const Observation& got,
    const WorkerControl& control, bool byValue = false)
{
    const Verdict verdict = byValue ? JudgeByValue(expected, got, control.maskedWord) : Judge(expected, got, control.maskedWord);
    if (verdict == Verdict::Disagrees)
        Reinit8087With(control.maskedWord);
    ++findings.checked;
    if (byValue && verdict == Verdict::Disagrees && got.raised == Raised::Nothing) {
        Observation told{got.outcome};
        told.outcome.status &= static_cast<std::uint16_t>(~judgement::InvalidFlag);
        Record(findings, verdict, where, x, expected, told, control.maskedWord);
    } else {
        Record(findings, verdict, where, x, expected, got, control.maskedWord);
    }
    return verdict;
}

// The candidate on x under the masked word, judged.
template <class T, class Routine>
Verdict CheckOne(ChunkFindings& findings, std::uint64_t where, const T& x, const Expectation& expected, Routine routine,
    const WorkerControl& control)
{
    Observation got;
    {
        const KeepCallFrameBreaks breaks;
        got = Observe(breaks, [&](CallOutcome* out) { MaskedCall(out, routine, x, RecordIntegerOverflows::Count()); });
    }
    return JudgeAndRecord(findings, where, x, expected, got, control);
}

// Inputs the candidate refused under the masked word, with their index and expectation.
template <class T> struct RefusedInput {
    std::uint64_t where;
    T x;
    Expectation expected;
};

// Calls the candidate on each input it refused under the unmasked word, with the throw in force:
// each must raise, as it does for the window; a crash is no refusal.
template <class T, class Routine>
void ConfirmFaultPaths(ChunkFindings& findings, const std::vector<RefusedInput<T>>& inputs, Routine routine,
    const WorkerControl& control)
{
    {
        const RecordIntegerOverflows throwing(false);
        const ThreadRecoveryWord recovery(control.unmaskedWord);
        LoadThreadControl(control.unmaskedWord, control.mxcsr);
        for (const RefusedInput<T>& input : inputs) {
            Observation got;
            try {
                got = Returned(Invoke(routine, input.x), control.unmaskedWord);
            } catch (...) {
                got = Raising(std::current_exception());
            }
            if (Judge(input.expected, got, control.unmaskedWord) != Verdict::Disagrees) {
                ++findings.faultPathsConfirmed;
                continue;
            }
            // Kept whatever the chunk holds already: the pool sorts and cuts the list.
            ++findings.disagreements;
            findings.first.push_back(DisagreementAt(input.where, input.x, input.expected,
                GotText(input.expected, got, control.unmaskedWord)
                    + (got.raised == Raised::Nothing ? ", raising nothing under the unmasked word" : "")));
        }
    }
    LoadThreadControl(control.maskedWord, control.mxcsr);
}

} // namespace trunc32
