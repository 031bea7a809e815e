#pragma once

#include <QString>

#include <iosfwd>
#include <map>
#include <vector>

#include "Selections.h"

// The outcomes of a run over several settings, candidate by setting, as a grid of Passed and
// Failed: the view a run over all twelve settings ends with.
class ValidationGrid {
public:
    void Record(const QString& candidate, const Setting& setting, bool passed);
    bool IsEmpty() const { return candidates_.empty(); }

    // One row per candidate in the order first seen, one column per setting in the order of the
    // twelve; a setting the run did not cover has no column, a cell the run did not fill is "-".
    void Print(std::ostream& out) const;

private:
    std::vector<QString> candidates_;
    std::map<std::pair<QString, int>, bool> outcomes_;   // (candidate, setting's place in the twelve)
    std::vector<bool> columns_ = std::vector<bool>(TwelveSettings.size(), false);
};
