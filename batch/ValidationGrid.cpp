/*
 * Collects one outcome per candidate and setting and lays them out as fixed-width text. Recording
 * files an outcome under the candidate and the setting's index in TwelveSettings and marks that
 * column as used. Printing walks the same indices for the two header lines and for each row, so
 * headers and cells stay aligned.
 */
#include "batch/ValidationGrid.h"

#include <algorithm>
#include <iomanip>
#include <ostream>

namespace trunc32 {

namespace {

constexpr int NameWidth = 26;
constexpr int CellWidth = 11;

// The setting must be one of TwelveSettings: for any other the search ends at size(), an index
// columns_ does not have.
int PlaceOf(const Setting& setting)
{
    return static_cast<int>(std::find(TwelveSettings.begin(), TwelveSettings.end(), setting) - TwelveSettings.begin());
}

std::string Cell(std::string_view text)
{
    std::string cell(text);
    // Cuts as well as pads: text of 11 characters or more leaves no gap before the next cell.
    cell.resize(CellWidth, ' ');
    return cell;
}

} // namespace

void ValidationGrid::Record(const QString& candidate, const Setting& setting, Outcome outcome)
{
    // The list keeps the order of arrival, which the map, sorted by its keys, would lose.
    if (std::find(candidates_.begin(), candidates_.end(), candidate) == candidates_.end())
        candidates_.push_back(candidate);
    const int place = PlaceOf(setting);
    // A later outcome for the same candidate and setting replaces the earlier one.
    outcomes_[{candidate, place}] = outcome;
    columns_[static_cast<std::size_t>(place)] = true;
}

void ValidationGrid::Print(std::ostream& out) const
{
    std::string precisions(NameWidth, ' ');
    std::string roundings(NameWidth, ' ');
    for (std::size_t place = 0; place < TwelveSettings.size(); ++place) {
        if (!columns_[place])
            continue;
        const Setting& setting = TwelveSettings[place];
        precisions += Cell(PrecisionItems[static_cast<std::size_t>(setting.precision)].text);
        roundings += Cell(RoundingItems[static_cast<std::size_t>(setting.rounding)].text);
    }
    for (std::string* header : {&precisions, &roundings}) {
        while (!header->empty() && header->back() == ' ')
            header->pop_back();
        out << *header << '\n';
    }
    for (const QString& candidate : candidates_) {
        std::string row = candidate.toStdString();
        // A name of 26 characters or more still gets one space, which shifts its cells right: 30
        // characters make a first column of 31.
        row.resize(std::max<std::size_t>(row.size() + 1, NameWidth), ' ');
        for (std::size_t place = 0; place < TwelveSettings.size(); ++place) {
            if (!columns_[place])
                continue;
            const auto outcome = outcomes_.find({candidate, static_cast<int>(place)});
            row += Cell(outcome == outcomes_.end()           ? "-"
                    : outcome->second == Outcome::Passed       ? "Passed"
                    : outcome->second == Outcome::Failed       ? "Failed"
                                                               : "Failed*");
        }
        while (!row.empty() && row.back() == ' ')
            row.pop_back();
        out << row << '\n';
    }
    const bool byDesign = std::any_of(outcomes_.begin(), outcomes_.end(), [](const auto& cell) { return cell.second == Outcome::FailedByDesign; });
    if (byDesign)
        out << "* fails by the design of the checks: every correct routine fails there (see the diagnosis);\n"
               "  not counted in the exit status unless --strict\n";
}

} // namespace trunc32
