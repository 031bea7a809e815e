#pragma once

#include "candidates/Trunc32Types.h"
#include "fpcontrol/Extended.h"

namespace trunc32 {

// The one way compiled code calls a candidate: the value by address (so that an Extended is only
// copied as bytes), the routine called through the pointer it is given, and an FWAIT after the
// call, so that an exception a faulty routine left pending fires inside the invoker and not in
// compiled code. The call runs inside the calling convention's frame (CallFrame.h): a routine that
// broke it raises CallFrameBroken, with the caller's state already put back. To assembly callers
// each also returns in edx the status word as the routine left it (read after its FWAIT).
extern "C" {
std::int32_t InvokeExtended(TTrunc32ExtendedFunction routine, const Extended* x);
std::int32_t InvokeDouble(TTrunc32DoubleFunction routine, const double* x);
std::int32_t InvokeSingle(TTrunc32SingleFunction routine, const float* x);
// The same, leaving MXCSR and the tag word to the caller (the sweep and walk leaves read them once).
std::int32_t InvokeFastExtended(TTrunc32ExtendedFunction routine, const Extended* x);
std::int32_t InvokeFastDouble(TTrunc32DoubleFunction routine, const double* x);
std::int32_t InvokeFastSingle(TTrunc32SingleFunction routine, const float* x);
}

// The caller's status word, control word and MXCSR, read once by a caller that makes many calls
// under them and handed to the WithState invokers (InvokeFastDoubleWithState(routine, x, state)
// and so on, called from assembly only), which then need neither FNSTSW, FNSTCW nor STMXCSR before
// the call.
struct CallerState {
    std::uint16_t status;
    std::uint16_t word;
    std::uint32_t mxcsr;
};
static_assert(sizeof(CallerState) == 8);

inline std::int32_t Invoke(TTrunc32ExtendedFunction routine, const Extended& x) { return InvokeExtended(routine, &x); }
inline std::int32_t Invoke(TTrunc32DoubleFunction routine, const double& x) { return InvokeDouble(routine, &x); }
inline std::int32_t Invoke(TTrunc32SingleFunction routine, const float& x) { return InvokeSingle(routine, &x); }

} // namespace trunc32
