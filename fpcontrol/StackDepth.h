#pragma once

namespace trunc32 {

extern "C" {
// The number of occupied x87 registers, read from the tag word by FXSAVE, which neither waits
// nor changes the unit's state.
int X87StackDepth();
}

} // namespace trunc32
