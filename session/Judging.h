#pragma once

#include <string>
#include <vector>

#include "candidates/CandidateRegistry.h"
#include "judge/Judge.h"
#include "validation/JudgedInput.h"
#include "validation/Diagnosis.h"
#include "validation/ValidationResult.h"
#include "validation/wide/WideModes.h"

namespace trunc32 {

// How the session hands a loaded routine's work to a judge process and takes back what came of it.

// The candidate judged in a judge process that holds the routine, or none (a built-in's, one
// the registry lacks, or one whose code the process holds itself).
const Candidate* LoadedCandidate(const AnyRoutine& routine);

// The candidate judged in a judge process in the type's cell, or none.
const Candidate* LoadedInCell(const RoutineCells& cells, InputType type);

// A loaded candidate as a judge process opens it.
JudgedRoutine JudgedRoutineOf(const Candidate& candidate);

// What a job starts from: the selection, the word and MXCSR in force, the loaded routines it
// needs, and the active candidate of each type they or the built-ins stand for.
JudgeStart StartOfJob(const Setting& selection, const RoutineCells& cells, const std::vector<const Candidate*>& routines);

// A verdict as a suite's diagnosis: the check it reached, the input in flight, the cause as what
// the routine gave.
Diagnosis DiagnosisOf(const JudgeVerdict& verdict, const Setting& setting, const std::string& contract);

// A wide run of one loaded candidate that the judge could not bring back: failed, with the cause.
ValidationResult FailedWideRun(const WideMode& mode, const Candidate& candidate, const Setting& setting, const RoutineFailed& failure);

// One input on the routine in the type's cell, judged as JudgeInput judges it under the word in
// force: in a judge process started from the selection when the routine is a loaded one.
template <class T> JudgedInput JudgeInCell(const RoutineCells& cells, const Setting& selection, const T& x, const Contract& contract);

// What a routine wrote on its descriptors, on standard error, each line marked as the routine's.
void ShowRoutineOutput(const std::string& routine, const std::string& text);

} // namespace trunc32
