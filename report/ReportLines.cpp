/*
 * Joins names, words and numbers already turned to text into the report's lines. Benchmark lines
 * go through Fields and so have three fields, while a validation line has two and takes its word
 * from OutcomeWord.
 */
#include "report/ReportLines.h"

#include <cmath>

namespace trunc32 {

namespace {

QString Fields(const QString& first, const QString& second, const QString& third)
{
    return first + u'\t' + second + u'\t' + third;
}

} // namespace

QString ValidationLine(const QString& candidateName, bool passed)
{
    return candidateName + u'\t' + OutcomeWord(passed);
}

QString OutcomeWord(bool passed) { return passed ? QStringLiteral("Passed") : QStringLiteral("Failed"); }

QString CandidateBenchmarkLine(const QString& candidateName, const QString& typeWord, const QString& scoreText)
{
    return Fields(candidateName, typeWord, scoreText);
}

QString FailedBenchmarkLine(const QString& candidateName)
{
    // Failed lines share one last field, so the score ordering finds no pair of them to exchange.
    return Fields(candidateName, QStringLiteral("Failed"), QStringLiteral("999"));
}

QString ReferenceBenchmarkLine(const QString& referenceName, const QString& typeWord, const QString& scoreText)
{
    return Fields(referenceName, typeWord, scoreText);
}

// 2.5 gives "3", -2.5 gives "-3" and -0.4 gives "0".
QString ScoreText(double score)
{
    // std::round rounds halves away from zero; adding 0.0 turns a rounded -0 into 0.
    const double rounded = std::round(score) + 0.0;
    return QString::number(rounded, 'f', 0);
}

} // namespace trunc32
