/*
 * Sleeps a fixed time through a replaceable function that PauseSleep holds for the whole program
 * and PauseBeforeSetting looks up at each call.
 */
#include "validation/suite/Pause.h"

#include <thread>

namespace trunc32 {

Seam<void(std::chrono::milliseconds)>& PauseSleep()
{
    static Seam<void(std::chrono::milliseconds)> sleep(
        [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); });
    return sleep;
}

void PauseBeforeSetting()
{
    if (const auto& sleep = PauseSleep().Current())
        sleep(SettingPause);
}

} // namespace trunc32
