#pragma once

#include <cstdint>

#include "fpcontrol/StackDepth.h"

namespace trunc32 {

extern "C" {

// A Double routine of the tests' own that leaves an invalid-operation exception pending (and a
// register occupied) when it returns, as a faulty candidate might.
std::int32_t LeavesInvalidPending(double x);
}

} // namespace trunc32
