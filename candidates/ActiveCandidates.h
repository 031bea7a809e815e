#pragma once

#include "candidates/InputTypes.h"
#include "candidates/Trunc32Types.h"

namespace trunc32 {

// The active candidate of each input type: the window's selection. Callers read a slot afresh at
// every call; assembly loops read them by name.
extern "C" {
extern TTrunc32ExtendedFunction Trunc32ExtendedFunction;
extern TTrunc32DoubleFunction Trunc32DoubleFunction;
extern TTrunc32SingleFunction Trunc32SingleFunction;
}

// The three slots as cells.
inline RoutineCells SlotCells() { return {&Trunc32ExtendedFunction, &Trunc32DoubleFunction, &Trunc32SingleFunction}; }

} // namespace trunc32
