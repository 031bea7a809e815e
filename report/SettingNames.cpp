#include "report/SettingNames.h"

#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Selections.h"

namespace trunc32 {

namespace {

template <std::size_t N> QString ItemNamed(const std::array<ControlFieldItem, N>& items, std::uint16_t value, const char* field)
{
    for (const ControlFieldItem& item : items)
        if (item.value == value)
            return QString::fromLatin1(item.text.data(), static_cast<qsizetype>(item.text.size()));
    return QString::fromLatin1(field) + QString::number(value);
}

} // namespace

QString TypeText(InputType type)
{
    const std::string_view word = WordOf(type);
    return QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
}

SettingNames SettingInForce()
{
    const std::uint16_t word = Get8087CW();
    return {ItemNamed(PrecisionItems, (word >> 8) & 3, "PC"), ItemNamed(RoundingItems, (word >> 10) & 3, "RC")};
}

} // namespace trunc32
