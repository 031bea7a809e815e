/*
 * Writes the run record as JUnit-style XML, with one testsuite per group of cases under a single
 * root. TestCasesOf flattens the record into cases, and the code here groups, counts and writes
 * them. The counts are attributes, which the stream writer takes only right after an element is
 * opened, so they are added up before any case is written.
 */
#include "results/JunitReport.h"

#include <QXmlStreamWriter>

#include <algorithm>

#include "results/TestCases.h"

namespace trunc32 {

namespace {

using Verdict = TestCase::Verdict;

struct Counts {
    int tests = 0, failures = 0, errors = 0, skipped = 0;
    double seconds = 0;
    void Add(const TestCase& c)
    {
        // Each comparison adds 0 or 1. A case with none of the three verdicts raises only tests,
        // so the passes are tests minus the other three.
        ++tests;
        failures += c.verdict == Verdict::Failed;
        errors += c.verdict == Verdict::Error;
        skipped += c.verdict == Verdict::Skipped;
        seconds += c.seconds;
    }
};

// Fixed notation with six decimals: 0.5 gives 0.500000, and a tiny time shows as zeros instead of
// an exponent.
QString Seconds(double seconds) { return QString::number(seconds, 'f', 6); }

void WriteCounts(QXmlStreamWriter& xml, const Counts& counts)
{
    xml.writeAttribute("tests", QString::number(counts.tests));
    xml.writeAttribute("failures", QString::number(counts.failures));
    xml.writeAttribute("errors", QString::number(counts.errors));
    xml.writeAttribute("skipped", QString::number(counts.skipped));
    xml.writeAttribute("time", Seconds(counts.seconds));
}

void WriteCase(QXmlStreamWriter& xml, const TestCase& c)
{
    xml.writeStartElement("testcase");
    xml.writeAttribute("name", c.name);
    xml.writeAttribute("classname", c.className);
    xml.writeAttribute("time", Seconds(c.seconds));
    // Indexed by the verdict's numeric value, so the order must match the enum's. The null entry
    // is for the verdict that gets no child element.
    static const char* const elements[] = {nullptr, "failure", "error", "skipped"};
    if (const char* element = elements[static_cast<int>(c.verdict)]) {
        xml.writeStartElement(element);
        xml.writeAttribute("message", c.message);
        // A skipped case carries its message alone, without a type or details.
        if (c.verdict != Verdict::Skipped) {
            xml.writeAttribute("type", c.group);
            QString body;
            for (const auto& [key, value] : c.details)
                body += key + ": " + value + u'\n';
            xml.writeCharacters(body);
        }
        xml.writeEndElement();
    }
    if (!c.output.isEmpty())
        xml.writeTextElement("system-out", c.output);
    xml.writeEndElement();
}

} // namespace

QByteArray JunitReport(const RunRecord& record)
{
    const std::vector<TestCase> cases = TestCasesOf(record);
    std::vector<QString> groups;
    Counts all;
    for (const TestCase& c : cases) {
        // Keeps the groups in order of first appearance: cases from A, B and A give A, B.
        if (std::find(groups.begin(), groups.end(), c.group) == groups.end())
            groups.push_back(c.group);
        all.Add(c);
    }
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("testsuites");
    xml.writeAttribute("name", "trunc32bench-batch");
    WriteCounts(xml, all);
    for (const QString& group : groups) {
        // A group's cases need not stand together, so the whole list is scanned twice per group,
        // once to count and once to write.
        Counts counts;
        for (const TestCase& c : cases)
            if (c.group == group)
                counts.Add(c);
        xml.writeStartElement("testsuite");
        xml.writeAttribute("name", group);
        WriteCounts(xml, counts);
        xml.writeAttribute("timestamp", record.context.date);
        xml.writeAttribute("hostname", record.context.hostName);
        for (const TestCase& c : cases)
            if (c.group == group)
                WriteCase(xml, c);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

} // namespace trunc32
