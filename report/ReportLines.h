#pragma once

#include <QString>

namespace trunc32 {

// The four kinds of report line, fields separated by single tabs. Nothing else formats a line.

// name TAB "Passed" or "Failed"
QString ValidationLine(const QString& candidateName, bool passed);

// "Passed" or "Failed", as the line says it; the documents and the progress say it the same.
QString OutcomeWord(bool passed);

// name TAB type word TAB score text
QString CandidateBenchmarkLine(const QString& candidateName, const QString& typeWord, const QString& scoreText);

// name TAB "Failed" TAB "999"
QString FailedBenchmarkLine(const QString& candidateName);

// "TruncExtendedRTL" (and so on) TAB type word TAB score text
QString ReferenceBenchmarkLine(const QString& referenceName, const QString& typeWord, const QString& scoreText);

// The score as a whole number, halves rounded away from zero, a minus sign only when negative.
QString ScoreText(double score);

} // namespace trunc32
