#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Selections.h"
#include "report/Progress.h"
#include "tests/support/AllCandidates.h"
#include "tests/support/RecordedProgress.h"
#include "tests/support/SessionFixture.h"
#include "tests/validation/PlantedRoutines.h"
#include "tests/validation/SelectedSetting.h"
#include "validation/suite/Pause.h"
#include "validation/suite/ValidationChecks.h"

namespace trunc32 {

// One pause as the recording sleep saw it: how long, and what was selected and in force.
struct RecordedPause {
    std::chrono::milliseconds duration;
    SelectedSetting setting;
    std::uint16_t controlWord;
};

// A session as at start-up, with a sleep that records instead of sleeping, the progress recorded,
// the recording candidates' record emptied, and the control word put back afterwards.
class ValidationTest : public SessionTest, protected RecordedProgress {
protected:
    ValidationTest() : RecordedProgress(session) { RecordedCallCount = 0; }

    // Selects the items with these texts, as a user's clicks would.
    void Select(const SelectedSetting& setting)
    {
        SelectText(SelectionGroup::Precision, setting.precision);
        SelectText(SelectionGroup::Rounding, setting.rounding);
    }

    SelectedSetting Selected() const
    {
        return {session.SelectedText(SelectionGroup::Precision).toStdString(),
            session.SelectedText(SelectionGroup::Rounding).toStdString()};
    }


    std::vector<RecordedPause> pauses;
    const Seam<void(std::chrono::milliseconds)>::Function productionSleep = PauseSleep().Current();   // in force before the test

private:
    const Seam<void(std::chrono::milliseconds)>::Override sleep_ = PauseSleep().Replace(
        [this](std::chrono::milliseconds duration) { pauses.push_back({duration, Selected(), Get8087CW()}); });
};

// The twelve settings in the order the checks step through them, as the items name them.
inline std::vector<SelectedSetting> TwelveSelectedSettings()
{
    std::vector<SelectedSetting> settings;
    for (const Setting& setting : TwelveSettings)
        settings.push_back({std::string(PrecisionItems[static_cast<std::size_t>(setting.precision)].text),
            std::string(RoundingItems[static_cast<std::size_t>(setting.rounding)].text)});
    return settings;
}

// The PC and RC fields of a control word.
inline int PrecisionControl(std::uint16_t word) { return (word >> 8) & 3; }
inline int RoundingControl(std::uint16_t word) { return (word >> 10) & 3; }

// A recorded argument as the recording candidates keep it.
inline RecordedArgument Recorded(const Extended& x) { return {x.significand, x.signExponent}; }
inline RecordedArgument Recorded(double x) { return {std::bit_cast<std::uint64_t>(x), 0}; }
inline RecordedArgument Recorded(float x) { return {std::bit_cast<std::uint32_t>(x), 0}; }

// The value of a recorded argument of the type, as a double (exact for the values tests look at).
inline double RecordedValue(const RecordedArgument& argument, InputType type)
{
    switch (type) {
    case InputType::Extended: {
        const int exponent = static_cast<int>(argument.high & 0x7FFF) - 16383 - 63;
        const double magnitude = std::ldexp(static_cast<double>(argument.low), exponent);
        return (argument.high & 0x8000) ? -magnitude : magnitude;
    }
    case InputType::Double: return std::bit_cast<double>(argument.low);
    case InputType::Single: return std::bit_cast<float>(static_cast<std::uint32_t>(argument.low));
    }
    return 0;
}

inline bool operator==(const RecordedArgument& a, const RecordedArgument& b) { return a.low == b.low && a.high == b.high; }

// Puts the recording candidate of the type into its slot.
inline void PutRecordingCandidateInSlot(InputType type)
{
    switch (type) {
    case InputType::Extended: Trunc32ExtendedFunction = RecordingExtended; break;
    case InputType::Double: Trunc32DoubleFunction = RecordingDouble; break;
    case InputType::Single: Trunc32SingleFunction = RecordingSingle; break;
    }
}

inline void PutInSlot(const CandidateUnderTest& candidate)
{
    std::visit([](auto routine) {
        using Routine = decltype(routine);
        if constexpr (std::is_same_v<Routine, TTrunc32ExtendedFunction>)
            Trunc32ExtendedFunction = routine;
        else if constexpr (std::is_same_v<Routine, TTrunc32DoubleFunction>)
            Trunc32DoubleFunction = routine;
        else
            Trunc32SingleFunction = routine;
    }, candidate.routine);
}

} // namespace trunc32
