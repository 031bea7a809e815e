// The runner's results as files: its JSON read by Google Benchmark's own compare.py, and the
// comparison of two files with its verdicts and exit status.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "report/ReportFile.h"
#include "results/JsonReport.h"
#include "tests/results/ScriptedRuns.h"

using namespace trunc32;

namespace {

const QString ComparePy = QStringLiteral("/usr/share/benchmark/compare.py");
const QString Python = QStringLiteral("/usr/bin/python3");

struct Ran {
    int status;
    QString out;
    QString err;
};

// A program that cannot start or runs past two minutes is recorded as a failure of the calling
// test, but EXPECT does not stop it, so callers still check the status they need.
Ran Execute(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// The file check comes first, so Python is started only when the script is there; importing scipy
// in a separate process shows whether that interpreter has it.
bool ComparePyUsable()
{
    return QFile::exists(ComparePy) && Execute(Python, {"-c", "import scipy"}).status == 0;
}

TEST(BatchResults, GoogleBenchmarksComparePyReadsTheRunnersJson)
{
    if (!ComparePyUsable()) {
        // Under CI a missing tool fails the test, so this check cannot drop out unnoticed;
        // elsewhere it only skips.
        if (qgetenv("CI") == "true")
            FAIL() << "compare.py (libbenchmark-tools) or python3-scipy is missing";
        GTEST_SKIP() << "compare.py (libbenchmark-tools) or python3-scipy is missing";
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString json = folder.filePath("run.json");
    const Ran runner = Execute(QStringLiteral(TRUNC32_BATCH_EXECUTABLE), {"--single", "Trunc32SingleGYB1SSE3", "--validate", "single",
        "--benchmark", "single", "--repeat", "2", "--format", "json", "--output", json, "--quiet"});
    ASSERT_EQ(runner.status, 0) << runner.err.toStdString();

    QFile file(json);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonArray benchmarks = root["benchmarks"].toArray();
    // Two timed rounds from --repeat 2, then four aggregates over them, the _median looked up
    // below among them. A warm-up round leaking into the file would raise the count.
    ASSERT_EQ(benchmarks.size(), 2 + 4);
    for (const QJsonValue& entry : benchmarks) {
        // A prefix match, because the aggregates add a suffix such as _median to the name.
        EXPECT_TRUE(entry["name"].toString().startsWith("Trunc32SingleGYB1SSE3/Extended/rmNearest"));
        EXPECT_GT(entry["real_time"].toDouble(), 0);
    }
    // The product, 239,796,725, is exact in a double, so plain equality holds.
    EXPECT_EQ(benchmarks[0]["iterations"].toDouble(), 7 * 34'256'675.0) << "steps of a Single sweep";
    EXPECT_EQ(root["validations"].toArray().size(), 1) << "the validation runs once";
    EXPECT_EQ(root["validations"][0]["outcome"].toString(), "Passed");
    // The run has no --cpu. The key must still be written, as null: a missing one would read as
    // undefined, for which isNull() is false.
    EXPECT_TRUE(root["context"]["pinned_cpu"].isNull());

    // The file is compared with itself, so only the reading and the row names are under test, not
    // any difference in time.
    const Ran compare = Execute(Python, {ComparePy, "benchmarks", json, json});
    EXPECT_EQ(compare.status, 0) << compare.err.toStdString();
    EXPECT_TRUE(compare.out.contains("Trunc32SingleGYB1SSE3/Extended/rmNearest_median")) << compare.out.toStdString();
    EXPECT_TRUE(compare.out.contains("OVERALL_GEOMEAN")) << compare.out.toStdString();
}

TEST(BatchResults, CompareGivesVerdictsOnFilesWithKnownMediansAndFailsOnARegressionBeyondTheThreshold)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto write = [&](const char* name, const std::vector<ScriptedCandidate>& candidates) {
        const QString path = folder.filePath(name);
        WriteFileBytes(QFile::encodeName(path), JsonReport(ScriptedRecord(candidates)));
        return path;
    };
    // Medians 10 and 11 (slower by 10 %), 10 and 8 (faster), 10 and 10 with overlapping spreads.
    const QString before = write("before.json", {{"TruncDoubleRTL", InputType::Double, true, {10, 10.2, 9.8, 10.1, 9.9}},
        {"Trunc32DoubleRVN1", InputType::Double, false, {10, 10.2, 9.8, 10.1, 9.9}},
        {"Trunc32DoubleMWT", InputType::Double, false, {10, 11, 9, 10.5, 9.5}}});
    // The last candidate's values are out of order on purpose of the median: sorted they are 9.2,
    // 9.7, 10, 10.4, 10.9, so it is 10 again, and they interleave with the earlier 9 to 11.
    const QString after = write("after.json", {{"TruncDoubleRTL", InputType::Double, true, {11, 11.2, 10.8, 11.1, 10.9}},
        {"Trunc32DoubleRVN1", InputType::Double, false, {8, 8.2, 7.8, 8.1, 7.9}},
        {"Trunc32DoubleMWT", InputType::Double, false, {10.4, 9.2, 10.9, 9.7, 10}}});
    const QString batch = QStringLiteral(TRUNC32_BATCH_EXECUTABLE);

    // Without --threshold a slower row is reported but leaves the status at 0.
    const Ran plain = Execute(batch, {"--compare", before, after});
    EXPECT_EQ(plain.status, 0) << plain.err.toStdString();
    const QStringList lines = plain.out.split(u'\n');
    // The slash ends the candidate's name, so a longer name with the same start does not match.
    // With no such row value(0) gives an empty string, and the expectation fails instead of the
    // test crashing.
    const auto rowOf = [&](const char* name) { return lines.filter(QRegularExpression(QStringLiteral("^%1/").arg(name))).value(0); };
    // In these patterns " +" means one or more spaces, not a sign. The ratio is 11 / 10 = 1.100.
    // The two sets of five do not overlap (10.2 against 10.8), for which an exact two-sided rank
    // test gives 2 / 252 = 0.0079.
    EXPECT_TRUE(rowOf("TruncDoubleRTL").contains(QRegularExpression("10.0 +1.000 +baseline +11.0 +1.100 +slower \\(p=0.0079\\)")))
        << plain.out.toStdString();
    // 0.800 is 8 over the earlier file's 10; over the later file's own reference, 11, it would be
    // 0.727.
    EXPECT_TRUE(rowOf("Trunc32DoubleRVN1").contains(QRegularExpression("8.00 +0.800 +faster"))) << plain.out.toStdString();
    EXPECT_TRUE(rowOf("Trunc32DoubleMWT").contains("same within noise")) << plain.out.toStdString();

    EXPECT_EQ(Execute(batch, {"--compare", before, after, "--threshold", "5"}).status, 1) << "10 % slower, the test agreeing";
    // The same 10 % lies within 15, so the verdict "slower" alone does not fail the run.
    EXPECT_EQ(Execute(batch, {"--compare", before, after, "--threshold", "15"}).status, 0);
    // An unreadable file has its own status, 3, so a script can tell it from a regression, which
    // is 1.
    const Ran missing = Execute(batch, {"--compare", before, folder.filePath("none.json")});
    EXPECT_EQ(missing.status, 3);
    EXPECT_TRUE(missing.err.contains("none.json")) << missing.err.toStdString();
}

} // namespace
