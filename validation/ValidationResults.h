#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "Diagnosis.h"
#include "InputTypes.h"
#include "Seam.h"
#include "SettingNames.h"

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

// Where results go: nowhere by default.
Seam<void(const ValidationResult&)>& ValidationResultSink();

void ReportValidationResult(const ValidationResult& result);
