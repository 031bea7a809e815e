#pragma once

#include <functional>
#include <string>

#include "Selections.h"

// One of the twelve precision and rounding selections.
struct Setting {
    int precisionIndex;
    int roundingIndex;
    std::string Name() const
    {
        return std::string(PrecisionItems[static_cast<std::size_t>(precisionIndex)].text) + "/"
            + std::string(RoundingItems[static_cast<std::size_t>(roundingIndex)].text);
    }
};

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
    for (int p = 0; p < static_cast<int>(PrecisionItems.size()); ++p)
        for (int r = 0; r < static_cast<int>(RoundingItems.size()); ++r) {
            ApplyPrecisionSelection(p);
            ApplyRoundingSelection(r);
            body(Setting{p, r});
        }
}
