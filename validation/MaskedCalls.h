#pragma once

#include <cstddef>
#include <cstdint>

#include "candidates/Trunc32Types.h"
#include "fpcontrol/Extended.h"

namespace trunc32 {

// Calls made under a word with the invalid exception masked, so that a refusal costs no fault:
// the flags are clear before each call, and the status word read after it tells a refusal.

// What one call left behind.
struct CallOutcome {
    std::int64_t value;          // the reference's 64 bits, or the candidate's result sign-extended
    std::uint16_t status;        // the status word after the call
    std::uint16_t controlWord;   // the control word after the call
    std::uint32_t noted;         // refusals the SSE thrower noted during the call
};

// Patterns the walk calls between two checks of MXCSR and the tag word.
inline constexpr std::size_t WalkSegment = 256;

// One call of the walk on a pattern of the refused kind, raw: the walk judges none of them.
struct WalkedCall {
    std::uint32_t pattern;
    std::int32_t result;
    std::uint32_t noted;    // refusals the thrower noted during the call
    std::uint16_t status;   // the status word after the call
    std::uint16_t unused;
};

// The walk of a range of single bit patterns, in and out.
struct SingleWalk {
    enum Stop : std::uint32_t { AtEnd = 0, AtNext = 1, CheckOneByOne = 2, JudgeCalls = 3 };
    std::uint64_t next;                  // the pattern being checked; where the walk stopped
    std::uint64_t end;                   // one past the last pattern
    TTrunc32SingleFunction candidate;
    const std::uint64_t* noted;          // the thread's count of noted refusals
    std::uint64_t unverified;            // the first pattern whose flags are not verified yet
    std::uint32_t stop;
    std::uint16_t controlWord;           // the word every call must find and leave
    std::uint32_t mxcsr;                 // the MXCSR whose control bits every call must leave
    std::uint32_t called;                // entries of calls filled, from 0 at each WalkSingle
    WalkedCall* calls;                   // room for WalkSegment
    // The exact truncation of next .. end-1, from the oracle: truncations[p - oracleFirst] and bit
    // (p - oracleFirst) % 64 of refused[(p - oracleFirst) / 64]; oracleFirst a multiple of 64.
    std::uint64_t oracleFirst;
    const std::int32_t* truncations;
    const std::uint64_t* refused;
    // At AtNext, what the call on next gave: judged as it came, whatever a call again gives.
    std::int32_t result;
    std::uint16_t status;
    std::uint32_t notedDuring;
    // Nonzero: a refused call's invalid flag is left up for the calls after it (a flag raised from
    // clear is the walk's dearest step), so their status words do not tell whether they raised it;
    // the flag is cleared again at each WalkSingle and before the patterns in range.
    std::uint32_t keepRaised;
};

static_assert(offsetof(SingleWalk, end) == 8 && offsetof(SingleWalk, candidate) == 16 && offsetof(SingleWalk, noted) == 24
    && offsetof(SingleWalk, unverified) == 32 && offsetof(SingleWalk, stop) == 40 && offsetof(SingleWalk, controlWord) == 44
    && offsetof(SingleWalk, mxcsr) == 48 && offsetof(SingleWalk, called) == 52 && offsetof(SingleWalk, calls) == 56
    && sizeof(WalkedCall) == 16 && offsetof(WalkedCall, noted) == 8 && offsetof(WalkedCall, status) == 12
    && offsetof(SingleWalk, oracleFirst) == 64 && offsetof(SingleWalk, truncations) == 72 && offsetof(SingleWalk, refused) == 80
    && offsetof(SingleWalk, result) == 88 && offsetof(SingleWalk, status) == 92 && offsetof(SingleWalk, notedDuring) == 96
    && offsetof(SingleWalk, keepRaised) == 100);

// A single's reference: its 64-bit truncation, refused by the invalid flag or a value beyond 32 bits.
using SingleReference = std::int64_t (*)(float);

// The reference's walk over the same oracle chunk: where it stops, the reference and the oracle
// disagree (or next == end).
struct ReferenceWalk {
    std::uint64_t next;
    std::uint64_t end;
    SingleReference reference;
    std::uint64_t oracleFirst;           // as in SingleWalk
    const std::int32_t* truncations;
    const std::uint64_t* refused;
};

static_assert(offsetof(ReferenceWalk, reference) == 16 && offsetof(ReferenceWalk, oracleFirst) == 24
    && offsetof(ReferenceWalk, truncations) == 32 && offsetof(ReferenceWalk, refused) == 40);

extern "C" {
// The reference on *x, the flags cleared first.
void MaskedReferenceExtended(CallOutcome* out, const Extended* x);
void MaskedReferenceDouble(CallOutcome* out, const double* x);
void MaskedReferenceSingle(CallOutcome* out, const float* x);
// The same through a reference given by its address.
void MaskedReferenceSingleWith(CallOutcome* out, const float* x, SingleReference reference);

// The routine on *x through its invoker, the flags cleared first; noted is the thread's count.
void MaskedCallExtended(CallOutcome* out, TTrunc32ExtendedFunction routine, const Extended* x, const std::uint64_t* noted);
void MaskedCallDouble(CallOutcome* out, TTrunc32DoubleFunction routine, const double* x, const std::uint64_t* noted);
void MaskedCallSingle(CallOutcome* out, TTrunc32SingleFunction routine, const float* x, const std::uint64_t* noted);

// Checks walk->next up to walk->end against the oracle's chunk, calling the candidate alone, each
// call inside the frame: an in-range pattern passes only as a plain agreement (the oracle's value,
// no flag), and a pattern from 2^31 up is only called, its raw outcome put in walk->calls; MXCSR
// and the tag word once per segment. Returns at the end (AtEnd), at a pattern to be judged by its
// call's outcome (AtNext, every earlier one verified), at a verified segment's end with calls to be judged
// (JudgeCalls), or with unverified .. next-1 to be checked one by one (CheckOneByOne, the calls
// among them unverified too). A fault or a broken frame escapes with next at the pattern and
// unverified .. next-1 unverified.
void WalkSingle(SingleWalk* walk);

// Calls walk->reference on walk->next up to walk->end under the word in force and stops at the
// first pattern where it and the oracle differ: a value other than the truncation, or a refusal
// (the invalid flag, or 64 bits beyond 32) where the oracle has none, or the reverse.
void ReferenceWalkSingle(ReferenceWalk* walk);
}

// Masked calls by the value's type.
inline void MaskedReference(CallOutcome* out, const Extended& x) { MaskedReferenceExtended(out, &x); }
inline void MaskedReference(CallOutcome* out, const double& x) { MaskedReferenceDouble(out, &x); }
inline void MaskedReference(CallOutcome* out, const float& x) { MaskedReferenceSingle(out, &x); }
inline void MaskedCall(CallOutcome* out, TTrunc32ExtendedFunction r, const Extended& x, const std::uint64_t* n) { MaskedCallExtended(out, r, &x, n); }
inline void MaskedCall(CallOutcome* out, TTrunc32DoubleFunction r, const double& x, const std::uint64_t* n) { MaskedCallDouble(out, r, &x, n); }
inline void MaskedCall(CallOutcome* out, TTrunc32SingleFunction r, const float& x, const std::uint64_t* n) { MaskedCallSingle(out, r, &x, n); }

} // namespace trunc32
