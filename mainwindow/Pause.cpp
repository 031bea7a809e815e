/*
 * Waits for SettingPause through a replaceable sleep function; an empty one skips the wait, and
 * each replacement returns its predecessor for restoring.
 */
#include "Pause.h"

#include <thread>

namespace {

PauseSleep& SleepInForce()
{
    static PauseSleep sleep = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); };
    return sleep;
}

} // namespace

void PauseBeforeSetting()
{
    if (SleepInForce())
        SleepInForce()(SettingPause);
}

PauseSleep SetPauseSleep(PauseSleep sleep)
{
    PauseSleep previous = std::move(SleepInForce());
    SleepInForce() = std::move(sleep);
    return previous;
}
