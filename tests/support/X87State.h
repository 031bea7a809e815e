#pragma once

#include <cstdint>

extern "C" {
// The number of occupied x87 registers, read from the tag word by FXSAVE, which neither waits
// nor changes the unit's state.
int X87StackDepth();

// A Double routine of the tests' own that leaves an invalid-operation exception pending (and a
// register occupied) when it returns, as a faulty candidate might.
std::int32_t LeavesInvalidPending(double x);
}
