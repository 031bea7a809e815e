#pragma once

#include <chrono>

#include "fpcontrol/Seam.h"

namespace trunc32 {

// The pause before each of the twelve settings of a control-word check or all-settings sweep,
// so that the user can watch the selection move.
inline constexpr std::chrono::milliseconds SettingPause{400};

// Sleeps SettingPause through the sleep in force.
void PauseBeforeSetting();

// How the pause sleeps: the thread's own sleep by default; tests put a shorter or a recording one
// in its place, and an empty one does not sleep.
Seam<void(std::chrono::milliseconds)>& PauseSleep();

} // namespace trunc32
