#pragma once

#include <utility>
#include <vector>

#include "candidates/CallFrame.h"
#include "candidates/IntegerOverflow.h"
#include "candidates/Invokers.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Exception.h"
#include "fpcontrol/FaultRecovery.h"
#include "validation/Judgement.h"
#include "validation/WorkerPool.h"

namespace trunc32 {

// One input at a time, for the runs that check a list of inputs, and the confirmation of the
// faulting path; the single walk uses the same judgement on the inputs where it stops.

inline constexpr std::size_t FaultPathsPerChunk = 4;

template <class T> void Record(ChunkFindings& findings, const Judged& judged, std::uint64_t where, const T& x)
{
    switch (judged.verdict) {
    case Verdict::Agrees: break;
    case Verdict::BothRefused: ++findings.refused; break;
    case Verdict::RefusalByDesign: ++findings.refusalsByDesign; break;
    case Verdict::Disagrees:
        ++findings.disagreements;
        if (findings.first.size() < ReportedDisagreements)
            findings.first.push_back({where, BitsText(x), DecimalText(x), judged.expected, judged.got});
        break;
    }
}

// The candidate on x under the masked word, judged; a call that broke the unit's state is
// followed by a fresh unit under the word.
template <class T, class Routine>
Verdict CheckOne(ChunkFindings& findings, std::uint64_t where, const T& x, const Expectation& expected, Routine routine,
    const WorkerControl& control)
{
    Judged judged;
    try {
        const KeepCallFrameBreaks breaks;
        CallOutcome got;
        MaskedCall(&got, routine, x, RecordIntegerOverflows::Count());
        judged = breaks.Broken().empty() ? Judge(expected, got, control.maskedWord) : JudgeBroken(expected, breaks.Broken());
    } catch (const Exception& error) {
        judged = JudgeRaised(expected, error.Message());
    }
    if (judged.verdict == Verdict::Disagrees)
        Reinit8087With(control.maskedWord);
    ++findings.checked;
    Record(findings, judged, where, x);
    return judged.verdict;
}

// Inputs the candidate refused under the masked word, with their index and expectation.
template <class T> struct RefusedInput {
    std::uint64_t where;
    T x;
    Expectation expected;
};

// Calls the candidate on each refused input under the unmasked word, with the throw in force:
// each must raise, as it does for the window.
template <class T, class Routine>
void ConfirmFaultPaths(ChunkFindings& findings, const std::vector<RefusedInput<T>>& inputs, Routine routine,
    const WorkerControl& control)
{
    {
        const RecordIntegerOverflows throwing(false);
        const ThreadRecoveryWord recovery(control.unmaskedWord);
        LoadThreadControl(control.unmaskedWord, control.mxcsr);
        for (const RefusedInput<T>& input : inputs) {
            try {
                const std::int32_t result = Invoke(routine, input.x);
                // Kept whatever the chunk holds already: the pool sorts and cuts the list.
                ++findings.disagreements;
                findings.first.push_back({input.where, BitsText(input.x), DecimalText(input.x), ExpectedText(input.expected),
                    std::to_string(result) + ", raising nothing under the unmasked word"});
            } catch (const CallFrameBroken& error) {
                ++findings.disagreements;
                findings.first.push_back({input.where, BitsText(input.x), DecimalText(input.x), ExpectedText(input.expected),
                    error.Message()});
            } catch (const Exception&) {
                ++findings.faultPathsConfirmed;
            }
        }
    }
    LoadThreadControl(control.maskedWord, control.mxcsr);
}

} // namespace trunc32
