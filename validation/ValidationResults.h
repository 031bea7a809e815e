#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "candidates/InputTypes.h"
#include "report/SettingNames.h"
#include "validation/Diagnosis.h"

namespace trunc32 {

// The validation commands' results as data, beside the report lines they write.

// One candidate's validation outcome.
struct ValidationResult {
    QString candidate;
    InputType type = InputType::Extended;
    SettingNames setting;
    QString outcome;           // "Passed" or "Failed"
    std::uint64_t valuesChecked = 0;
    std::optional<Diagnosis> failure = std::nullopt;
};

} // namespace trunc32
