#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trunc32 {

// What the window's "Set 8087 CW - Precision" and "Set Round Mode" items load into the control word.
struct ControlFieldItem {
    std::string_view text;
    std::uint16_t value;
};

// Precision items in their order: the index is not the PC value, and PC 1 is never loaded.
inline constexpr std::array<ControlFieldItem, 3> PrecisionItems{{
    {"Single", 0},
    {"Double", 2},
    {"Extended", 3},
}};

inline constexpr std::array<ControlFieldItem, 4> RoundingItems{{
    {"rmNearest", 0},
    {"rmDown", 1},
    {"rmUp", 2},
    {"rmTruncate", 3},
}};

// One of the twelve settings: a precision item and a rounding item, by index.
struct Setting {
    int precision;
    int rounding;
    friend constexpr bool operator==(const Setting&, const Setting&) = default;
};

// The twelve settings in the order the checks step through them: precision outer, rounding inner.
inline constexpr std::array<Setting, PrecisionItems.size() * RoundingItems.size()> TwelveSettings = [] {
    std::array<Setting, PrecisionItems.size() * RoundingItems.size()> settings{};
    std::size_t i = 0;
    for (int p = 0; p < static_cast<int>(PrecisionItems.size()); ++p)
        for (int r = 0; r < static_cast<int>(RoundingItems.size()); ++r)
            settings[i++] = Setting{p, r};
    return settings;
}();

// A setting's name as the items show it: "Extended/rmNearest".
std::string SettingName(const Setting& setting);

// The PC of a precision item; none when no item is selected (the word then stays unchanged).
std::optional<std::uint16_t> PrecisionControlFor(int itemIndex);

// The RC of a rounding item; 0 when no item is selected.
std::uint16_t RoundingControlFor(int itemIndex);

// The word of a setting: baseWord's bits with the setting's precision and rounding.
std::uint16_t SettingWord(std::uint16_t baseWord, const Setting& setting);

// Apply a precision or rounding selection to the control word, as the two click handlers do.
void ApplyPrecisionSelection(int itemIndex);
void ApplyRoundingSelection(int itemIndex);

} // namespace trunc32
