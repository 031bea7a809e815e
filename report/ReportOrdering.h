#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace trunc32 {

// The report's lines as the ordering passes see them, numbered from 0. Each pass reads every line
// once, works out its exchanges in memory, and hands them over at once.
class ReportLineList {
public:
    virtual int Count() const = 0;
    virtual QString Line(int index) const = 0;
    virtual void Exchange(int i, int j) = 0;
    // Every line in order; by default line by line.
    virtual QStringList Lines() const;
    // Exchanges lines i and i + 1 for each i of upper, in that order; by default one Exchange
    // each. A list whose exchanges cost more than its moves may make the whole reordering at once.
    virtual void ExchangeAdjacent(const std::vector<int>& upper);

protected:
    ~ReportLineList() = default;
};

// Exchanges adjacent lines whose second fields stand the wrong way round by type (Extended,
// Double, Single, "Failed" last) until a pass exchanges none.
void SortReportByType(ReportLineList& report);

// Exchanges adjacent lines of the same second field whose last fields, as numbers, stand the wrong
// way round, until a pass exchanges none. A line whose last field is not a number is never
// exchanged and raises nothing.
void SortReportByScore(ReportLineList& report);

} // namespace trunc32
