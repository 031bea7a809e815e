#pragma once

// The parent's side of one job: a fresh child started, its records read and its events passed
// on, its output captured, its calls watched, and a verdict whenever it does not bring the job
// back.

#include "judge/Judge.h"
#include "judge/JudgeProtocol.h"

namespace trunc32 {

// Runs the job in a child and returns its final record. Raises RoutineFailed when the child
// ends without one, stops making progress inside a call or runs out of memory under its limit;
// CommandStopped when the events ask for it; and an Exception with the job's own message for an
// error the job raised (suite, when given, then holds what the checks noted before it). The
// child is killed and reaped, and every descriptor closed, however this ends.
FinalRecord Supervise(const JudgeJob& job, const JudgeEvents& events, SuiteRecord* suite = nullptr);

// The routine a job judges on the type: the loaded one its start makes active there; none for a built-in.
const JudgedRoutine* ActiveRoutine(const JudgeStart& start, InputType type);

} // namespace trunc32
