#pragma once

#include <cstddef>
#include <cstdint>

#include "Extended.h"
#include "Trunc32Types.h"

// Calls made under a word with the invalid exception masked, so that a refusal costs no fault:
// the flags are clear before each call, and the status word read after it tells a refusal.

// What one call left behind.
struct CallOutcome {
    std::int64_t value;          // the reference's 64 bits, or the candidate's result sign-extended
    std::uint16_t status;        // the status word after the call
    std::uint16_t controlWord;   // the control word after the call
    std::uint32_t noted;         // refusals the SSE thrower noted during the call
};

// The walk of a range of single bit patterns, in and out.
struct SingleWalk {
    std::uint64_t next;                  // the pattern being checked; where the walk stopped
    std::uint64_t end;                   // one past the last pattern
    TTrunc32SingleFunction candidate;
    const std::uint64_t* noted;          // the thread's count of noted refusals
    std::uint64_t refused;               // patterns that both refused, added to
    CallOutcome reference;               // at a stop: both outcomes at next
    CallOutcome result;
    std::uint16_t controlWord;           // the word every call must find and leave
};

static_assert(offsetof(SingleWalk, end) == 8 && offsetof(SingleWalk, candidate) == 16 && offsetof(SingleWalk, noted) == 24
    && offsetof(SingleWalk, refused) == 32 && offsetof(SingleWalk, reference) == 40 && offsetof(SingleWalk, result) == 56
    && offsetof(SingleWalk, controlWord) == 72 && sizeof(CallOutcome) == 16);

extern "C" {
// The reference on *x, the flags cleared first.
void MaskedReferenceExtended(CallOutcome* out, const Extended* x);
void MaskedReferenceDouble(CallOutcome* out, const double* x);
void MaskedReferenceSingle(CallOutcome* out, const float* x);

// The routine on *x through its invoker, the flags cleared first; noted is the thread's count.
void MaskedCallExtended(CallOutcome* out, TTrunc32ExtendedFunction routine, const Extended* x, const std::uint64_t* noted);
void MaskedCallDouble(CallOutcome* out, TTrunc32DoubleFunction routine, const double* x, const std::uint64_t* noted);
void MaskedCallSingle(CallOutcome* out, TTrunc32SingleFunction routine, const float* x, const std::uint64_t* noted);

// Checks walk->next up to walk->end against the reference; returns at the end, or at the first
// pattern whose outcomes differ in value, in refusal, in the control word or in the stack, with
// next there and both outcomes filled in. A fault escapes with next at the faulting pattern.
void WalkSingle(SingleWalk* walk);
}

// Masked calls by the value's type.
inline void MaskedReference(CallOutcome* out, const Extended& x) { MaskedReferenceExtended(out, &x); }
inline void MaskedReference(CallOutcome* out, const double& x) { MaskedReferenceDouble(out, &x); }
inline void MaskedReference(CallOutcome* out, const float& x) { MaskedReferenceSingle(out, &x); }
inline void MaskedCall(CallOutcome* out, TTrunc32ExtendedFunction r, const Extended& x, const std::uint64_t* n) { MaskedCallExtended(out, r, &x, n); }
inline void MaskedCall(CallOutcome* out, TTrunc32DoubleFunction r, const double& x, const std::uint64_t* n) { MaskedCallDouble(out, r, &x, n); }
inline void MaskedCall(CallOutcome* out, TTrunc32SingleFunction r, const float& x, const std::uint64_t* n) { MaskedCallSingle(out, r, &x, n); }
