#pragma once

#include "Extended.h"
#include "Trunc32Types.h"

// The one way compiled code calls a candidate: the value by address (so that an Extended is only
// copied as bytes), the routine called through the pointer it is given, and an FWAIT after the
// call, so that an exception a faulty routine left pending fires inside the invoker and not in
// compiled code.
extern "C" {
std::int32_t InvokeExtended(TTrunc32ExtendedFunction routine, const Extended* x);
std::int32_t InvokeDouble(TTrunc32DoubleFunction routine, const double* x);
std::int32_t InvokeSingle(TTrunc32SingleFunction routine, const float* x);
}

inline std::int32_t Invoke(TTrunc32ExtendedFunction routine, const Extended& x) { return InvokeExtended(routine, &x); }
inline std::int32_t Invoke(TTrunc32DoubleFunction routine, const double& x) { return InvokeDouble(routine, &x); }
inline std::int32_t Invoke(TTrunc32SingleFunction routine, const float& x) { return InvokeSingle(routine, &x); }
