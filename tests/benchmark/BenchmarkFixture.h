#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "benchmark/SweepSteps.h"
#include "benchmark/TimeOfDay.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Exception.h"
#include "report/Progress.h"
#include "tests/benchmark/SweepRoutines.h"
#include "tests/support/RecordedProgress.h"
#include "tests/support/SessionFixture.h"

namespace trunc32 {

// Calls of one kernel run: seven sweeps of steps each, two calls a step.
constexpr std::uint64_t CallsOfRun(std::int64_t steps) { return static_cast<std::uint64_t>(SweepsOfRun * 2 * steps); }

// A time of day as the clock reads it.
constexpr double Reading(int hours, int minutes, int seconds, int milliseconds)
{
    return (hours * 3'600'000 + minutes * 60'000 + seconds * 1'000 + milliseconds) / 86'400'000.0;
}

// A session as at start-up, the progress recorded, the counter emptied, the clock and the control
// word put back afterwards.
class BenchmarkTest : public SessionTest, protected RecordedProgress {
protected:
    BenchmarkTest() : RecordedProgress(session) { CountedCalls = 0; }

    // Selects the precision and rounding items with these texts, as a user's clicks would.
    void Select(const std::string& precision, const std::string& rounding)
    {
        SelectText(SelectionGroup::Precision, precision);
        SelectText(SelectionGroup::Rounding, rounding);
    }

    // The kernels read this clock until the test ends.
    void UseClock(std::function<double()> clock)
    {
        clock_.reset();
        clock_.emplace(TimeOfDayClock(), std::move(clock));
    }

    // The clock reads these times of day in turn; a read beyond them fails the test.
    void ScriptClock(std::vector<double> readings)
    {
        UseClock([this, readings, next = std::size_t{0}]() mutable {
            resultFieldAtReadings.append(recorded.resultField);
            if (next < readings.size())
                return readings[next++];
            ADD_FAILURE() << "the clock was read more than " << readings.size() << " times";
            return readings.back();
        });
    }

    // Every reading of the clock raises, as a failing run would.
    void BreakClock()
    {
        UseClock([]() -> double { throw Exception("The clock has stopped"); });
    }

    // recorded.resultTexts holds every text IEdit takes from now on.
    void RecordResultField() { recorded.resultTexts.clear(); }


    QStringList resultFieldAtReadings;   // IEdit's text at each reading of a scripted clock

private:
    std::optional<Seam<double()>::Override> clock_;
};

} // namespace trunc32
