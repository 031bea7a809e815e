#pragma once

#include <cstdint>

#include "candidates/Invokers.h"
#include "candidates/Trunc32Types.h"
#include "fpcontrol/Extended.h"
#include "validation/MaskedCalls.h"

namespace trunc32 {

// Masked calls for a run over a list of inputs: the invalid flag must be down before each (the
// caller clears the flags once; each call clears them after raising it), the others may be up.
// The candidate's call holds the frame but for MXCSR and the tag word: the caller reads them once
// per run of calls and checks the run again call by call when they changed.

extern "C" {
// FNCLEX.
void ListClearFlags();
void ListReferenceExtended(CallOutcome* out, const Extended* x);
void ListReferenceDouble(CallOutcome* out, const double* x);
// state: the status word and MXCSR before the call, as ReadCallerState read them; read again
// after anything that may have moved TOP or changed MXCSR (a fresh unit, a crash's recovery).
void ListCallExtended(CallOutcome* out, TTrunc32ExtendedFunction routine, const Extended* x, const std::uint64_t* noted, const CallerState* state);
void ListCallDouble(CallOutcome* out, TTrunc32DoubleFunction routine, const double* x, const std::uint64_t* noted, const CallerState* state);
void ListCallSingle(CallOutcome* out, TTrunc32SingleFunction routine, const float* x, const std::uint64_t* noted, const CallerState* state);
void ReadCallerState(CallerState* state);
// The same calls, the invalid flag left up after a refusal (--refusals sampled).
void ListCallKeepingExtended(CallOutcome* out, TTrunc32ExtendedFunction routine, const Extended* x, const std::uint64_t* noted, const CallerState* state);
void ListCallKeepingDouble(CallOutcome* out, TTrunc32DoubleFunction routine, const double* x, const std::uint64_t* noted, const CallerState* state);
void ListCallKeepingSingle(CallOutcome* out, TTrunc32SingleFunction routine, const float* x, const std::uint64_t* noted, const CallerState* state);
}

inline void ListReference(CallOutcome* out, const Extended& x) { ListReferenceExtended(out, &x); }
inline void ListReference(CallOutcome* out, const double& x) { ListReferenceDouble(out, &x); }
inline void ListCall(CallOutcome* out, TTrunc32ExtendedFunction r, const Extended& x, const std::uint64_t* n, const CallerState* s) { ListCallExtended(out, r, &x, n, s); }
inline void ListCall(CallOutcome* out, TTrunc32DoubleFunction r, const double& x, const std::uint64_t* n, const CallerState* s) { ListCallDouble(out, r, &x, n, s); }
inline void ListCall(CallOutcome* out, TTrunc32SingleFunction r, const float& x, const std::uint64_t* n, const CallerState* s) { ListCallSingle(out, r, &x, n, s); }
inline void ListCallKeeping(CallOutcome* out, TTrunc32ExtendedFunction r, const Extended& x, const std::uint64_t* n, const CallerState* s) { ListCallKeepingExtended(out, r, &x, n, s); }
inline void ListCallKeeping(CallOutcome* out, TTrunc32DoubleFunction r, const double& x, const std::uint64_t* n, const CallerState* s) { ListCallKeepingDouble(out, r, &x, n, s); }
inline void ListCallKeeping(CallOutcome* out, TTrunc32SingleFunction r, const float& x, const std::uint64_t* n, const CallerState* s) { ListCallKeepingSingle(out, r, &x, n, s); }

} // namespace trunc32
