/*
 * Writes the record's test cases as TAP text, numbered from 1 in the order TestCasesOf gives them.
 * All cases are gathered first, since the plan line at the top states their count. Passed and
 * skipped cases are "ok"; a failed case, or one with output, also gets an indented YAML block.
 */
#include "results/TapReport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "results/TestCases.h"

namespace trunc32 {

namespace {

using Verdict = TestCase::Verdict;

// A YAML scalar in double quotes: a JSON string is one.
QString Quoted(const QString& text)
{
    // QJsonDocument takes an array but no bare string, so the text is wrapped as ["a"] and the
    // brackets cut off. Line breaks come out escaped, which keeps the scalar on one line.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// A description holds no '#', which would start a directive.
QString Description(const TestCase& c) { return QString(c.group + u' ' + c.name).replace(u'#', u'_'); }

} // namespace

QByteArray TapReport(const RunRecord& record)
{
    const std::vector<TestCase> cases = TestCasesOf(record);
    QString text = QStringLiteral("TAP version 13\n1..%1\n").arg(cases.size());
    int number = 0;
    for (const TestCase& c : cases) {
        const bool ok = c.verdict == Verdict::Passed || c.verdict == Verdict::Skipped;
        // The description goes in last, so a "%1" within it is not taken for a placeholder.
        text += QStringLiteral("%1 %2 - %3").arg(ok ? "ok" : "not ok").arg(++number).arg(Description(c));
        if (c.verdict == Verdict::Skipped)
            text += " # SKIP " + QString(c.message).replace(u'\n', u' ');
        text += u'\n';
        if (ok && c.output.isEmpty())
            continue;
        text += "  ---\n";
        if (!ok)
            text += "  message: " + Quoted(c.message) + u'\n' + "  severity: " + (c.verdict == Verdict::Error ? "error" : "fail") + u'\n';
        text += "  duration_ms: " + QString::number(c.seconds * 1000, 'f', 3) + u'\n';
        if (!c.output.isEmpty())
            text += "  output: " + Quoted(c.output) + u'\n';
        if (!ok && !c.details.empty()) {
            text += "  data:\n";
            for (const auto& [key, value] : c.details)
                text += "    - " + key + ": " + Quoted(value) + u'\n';
        }
        text += "  ...\n";
    }
    return text.toUtf8();
}

} // namespace trunc32
