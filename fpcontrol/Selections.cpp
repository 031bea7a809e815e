/*
 * Turns indices into the precision and rounding lists into control-word bits, and applies or names
 * them. For the lookups an index outside its list means no selection: precision then keeps what
 * the word has, while rounding falls back to 0.
 */
#include "fpcontrol/Selections.h"

#include "fpcontrol/ControlWord.h"

namespace trunc32 {

std::optional<std::uint16_t> PrecisionControlFor(int itemIndex)
{
    if (itemIndex < 0 || itemIndex >= static_cast<int>(PrecisionItems.size()))
        return std::nullopt;
    return PrecisionItems[static_cast<std::size_t>(itemIndex)].value;
}

std::uint16_t RoundingControlFor(int itemIndex)
{
    if (itemIndex < 0 || itemIndex >= static_cast<int>(RoundingItems.size()))
        return 0;
    return RoundingItems[static_cast<std::size_t>(itemIndex)].value;
}

std::uint16_t SettingWord(std::uint16_t baseWord, const Setting& setting)
{
    const std::uint16_t pc = PrecisionControlFor(setting.precision).value_or((baseWord >> 8) & 3);
    const std::uint16_t rc = RoundingControlFor(setting.rounding);
    // 0xF0FF clears bits 8 to 11, PC in 8-9 and RC in 10-11: base 0x1332 with Double (2) and
    // rmTruncate (3) gives 0x1032 | 0x0200 | 0x0C00 = 0x1E32.
    return static_cast<std::uint16_t>((baseWord & 0xF0FF) | (pc << 8) | (rc << 10));
}

void ApplyPrecisionSelection(int itemIndex)
{
    if (const auto pc = PrecisionControlFor(itemIndex))
        SetPrecisionMode(*pc);
}

void ApplyRoundingSelection(int itemIndex)
{
    SetRoundMode(RoundingControlFor(itemIndex));
}

std::string SettingName(const Setting& setting)
{
    // Both indices must be valid here: -1, no selection, has no name.
    return std::string(PrecisionItems[static_cast<std::size_t>(setting.precision)].text) + "/"
        + std::string(RoundingItems[static_cast<std::size_t>(setting.rounding)].text);
}

} // namespace trunc32
