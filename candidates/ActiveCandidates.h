#pragma once

#include "Trunc32Types.h"

// The active candidate of each input type. Callers read a slot afresh at every call.
extern TTrunc32ExtendedFunction Trunc32ExtendedFunction;
extern TTrunc32DoubleFunction Trunc32DoubleFunction;
extern TTrunc32SingleFunction Trunc32SingleFunction;
