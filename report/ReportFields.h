#pragma once

#include <QChar>
#include <QString>

namespace trunc32 {

// Reading the fields of a report line, as the two ordering passes do.

// The 1-based position of the n-th occurrence of ch in line, or -1: an occurrence on the line's
// last character ends the scan with -1, and so does a line with fewer than n occurrences.
int NthCharPos(const QString& line, QChar ch, int n);

// The text between the first and the second tab; empty when the positions give no such text
// (one tab only, or the second tab on the last character).
QString SecondField(const QString& line);

// The text after the last tab; a line without a tab is its own last field.
QString LastField(const QString& line);

} // namespace trunc32
