#pragma once

#include <ostream>
#include <string>

namespace trunc32 {

// A setting as the user sees it: the texts of the two selected items.
struct SelectedSetting {
    std::string precision;
    std::string rounding;
    friend bool operator==(const SelectedSetting&, const SelectedSetting&) = default;
};

inline void PrintTo(const SelectedSetting& setting, std::ostream* os) { *os << setting.precision << '/' << setting.rounding; }

inline const SelectedSetting StartUpSetting{"Extended", "rmNearest"};

} // namespace trunc32
