#pragma once

#include <QString>

#include "candidates/InputTypes.h"
#include "fpcontrol/Selections.h"

namespace trunc32 {

// The precision and rounding in force, as their items name them ("Extended", "rmNearest").
struct SettingNames {
    QString precision;
    QString rounding;
};

// The setting of the control word in force; a field no item loads is named by its value ("PC1").
SettingNames SettingInForce();

// One of the twelve settings as its items name it.
SettingNames SettingNamesOf(const Setting& setting);

// The type's word as the reports write it ("Extended", "Double", "Single").
QString TypeText(InputType type);

} // namespace trunc32
