#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "fpcontrol/Selections.h"

namespace trunc32 {

// A setting as the user sees it: the texts of the two selected items.
struct SelectedSetting {
    std::string precision;
    std::string rounding;
    friend bool operator==(const SelectedSetting&, const SelectedSetting&) = default;
};

inline void PrintTo(const SelectedSetting& setting, std::ostream* os) { *os << setting.precision << '/' << setting.rounding; }

inline const SelectedSetting StartUpSetting{"Extended", "rmNearest"};

// The setting whose two items have these texts.
inline Setting SettingNamed(std::string_view precision, std::string_view rounding)
{
    Setting setting{};
    for (std::size_t i = 0; i < PrecisionItems.size(); ++i)
        if (PrecisionItems[i].text == precision)
            setting.precision = static_cast<int>(i);
    for (std::size_t i = 0; i < RoundingItems.size(); ++i)
        if (RoundingItems[i].text == rounding)
            setting.rounding = static_cast<int>(i);
    return setting;
}

} // namespace trunc32
