/*
 * Turns the control word, a Setting or an input type into report words. SettingInForce searches
 * the item tables by field value, whereas SettingNamesOf indexes them by enumerator, so their
 * order must follow the enumerators.
 */
#include "report/SettingNames.h"

#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Selections.h"

namespace trunc32 {

namespace {

// A string_view need not end in a null, so its length is passed too.
QString Latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

template <std::size_t N> QString ItemNamed(const std::array<ControlFieldItem, N>& items, std::uint16_t value, const char* field)
{
    for (const ControlFieldItem& item : items)
        if (item.value == value)
            return Latin1(item.text);
    return QString::fromLatin1(field) + QString::number(value);
}

} // namespace

QString TypeText(InputType type)
{
    return Latin1(WordOf(type));
}

SettingNames SettingInForce()
{
    const std::uint16_t word = Get8087CW();
    // For example, 0x027F gives precision field 2 and rounding field 0.
    return {ItemNamed(PrecisionItems, (word >> 8) & 3, "PC"), ItemNamed(RoundingItems, (word >> 10) & 3, "RC")};
}

SettingNames SettingNamesOf(const Setting& setting)
{
    return {Latin1(PrecisionItems[static_cast<std::size_t>(setting.precision)].text), Latin1(RoundingItems[static_cast<std::size_t>(setting.rounding)].text)};
}

} // namespace trunc32
