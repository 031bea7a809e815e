#pragma once

#include <QString>

#include <iosfwd>
#include <map>
#include <vector>

#include "fpcontrol/Selections.h"
#include "validation/ValidationResult.h"

namespace trunc32 {

// The outcomes of a run over several settings, candidate by setting, as a grid of Passed and
// Failed: the view a run over all twelve settings ends with.
class ValidationGrid {
public:
    void Record(const QString& candidate, const Setting& setting, Outcome outcome);
    bool IsEmpty() const { return candidates_.empty(); }

    // One row per candidate in the order first seen, one column per setting in the order of the
    // twelve; a setting the run did not cover has no column, a cell the run did not fill is "-".
    // A failure by design is "Failed*", explained under the grid.
    void Print(std::ostream& out) const;

private:
    std::vector<QString> candidates_;
    std::map<std::pair<QString, int>, Outcome> outcomes_;   // (candidate, setting's place in the twelve)
    std::vector<bool> columns_ = std::vector<bool>(TwelveSettings.size(), false);
};

} // namespace trunc32
