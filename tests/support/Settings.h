#pragma once

#include <functional>

#include "fpcontrol/Selections.h"

namespace trunc32 {

// Runs body under each of the twelve selections, in the window's order, then puts the start-up
// selection ("Extended", "rmNearest") back.
inline void ForEachSetting(const std::function<void(const Setting&)>& body)
{
    struct RestoreStartUpSelection {
        ~RestoreStartUpSelection()
        {
            ApplyPrecisionSelection(2);
            ApplyRoundingSelection(0);
        }
    } restore;
    for (const Setting& setting : TwelveSettings) {
        ApplyPrecisionSelection(setting.precision);
        ApplyRoundingSelection(setting.rounding);
        body(setting);
    }
}

} // namespace trunc32
