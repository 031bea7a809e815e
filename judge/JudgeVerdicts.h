#pragma once

// The words of a judge's verdicts: how the child ended, and the input in flight as the
// diagnoses write it.

#include <cstdint>
#include <string>

#include "fpcontrol/InFlight.h"
#include "judge/Judge.h"

namespace trunc32 {

// "ended the judge with exit status 3", "killed by SIGABRT": the end waitpid reported.
std::string EndCause(int waitStatus);

// "ran out of memory under the judge's limit of 512 MiB"
std::string OutOfMemoryCause(std::uint64_t limitBytes);

// The slot's input, by its type, into the verdict: its type, bits and decimal.
void NameInput(JudgeVerdict& verdict, const InFlight& slot);

// The verdict as one sentence: the cause, the input, and "while loading".
std::string VerdictSentence(const JudgeVerdict& verdict);

} // namespace trunc32
