#pragma once

#include <QString>

namespace trunc32 {

// The report's lines as the ordering passes see them, numbered from 0. Each pass reads every line
// once, before its first exchange, and then only exchanges.
class ReportLineList {
public:
    virtual int Count() const = 0;
    virtual QString Line(int index) const = 0;
    virtual void Exchange(int i, int j) = 0;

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
