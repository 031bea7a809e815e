// The formats CI systems show: JUnit XML valid against the XSD they read, with a case per
// validation and its verdict, and TAP that a parser reads; the catalogue in JSON and CSV.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sstream>

#include "batch/BatchOptions.h"
#include "batch/BatchRunner.h"
#include "batch/RunStatus.h"
#include "results/JunitReport.h"
#include "results/TapReport.h"
#include "tests/results/ScriptedRuns.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoadedCandidate.h"
#include "tests/validation/PlantedRoutines.h"

using namespace trunc32;

namespace {

const std::string Batch = TRUNC32_BATCH_EXECUTABLE;
const std::string Python = "/usr/bin/python3";
const std::string Xsd = TRUNC32_TEST_DATA_DIR "/junit/junit.xsd";

// A nonzero status counts as missing whatever its cause, so one probe serves for a program, as
// with xmllint, and for a python module, whose failed import ends python with a nonzero status.
bool Missing(const std::vector<std::string>& probe) { return RunChild(probe).status != 0; }

// The bytes in a file of the folder; its name.
std::string Written(const QTemporaryDir& folder, const char* name, const QByteArray& bytes)
{
    // WriteOnly truncates, so a name used twice in one folder, as run.xml is below, holds the last
    // bytes only. The file is closed when this object goes out of scope, before the caller can
    // hand the returned name to a child process.
    QFile file(folder.filePath(name));
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a string cannot do.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(bytes), bytes.size());
    return QFile::encodeName(file.fileName()).toStdString();
}

// Each testcase as "classname | name | time | verdict: message", read by python's xml.etree.
ChildResult JunitCases(const std::string& file)
{
    // The script checks as well as prints: each suite's counts must equal what its cases hold, and
    // a failed assert ends python with a nonzero status and the reason in err. A fifth column
    // follows the verdict: the text of system-out up to its first comma, or a dash where the case
    // has none.
    static const std::string script = R"py(import sys, xml.etree.ElementTree as tree
root = tree.parse(sys.argv[1]).getroot()
assert root.tag == "testsuites", root.tag
for suite in root:
    cases = suite.findall("testcase")
    assert int(suite.get("tests")) == len(cases), suite.get("name")
    for verdict in ("failure", "error", "skipped"):
        count = sum(1 for c in cases if c.find(verdict) is not None)
        assert int(suite.get(verdict + "s" if verdict != "skipped" else "skipped")) == count, (suite.get("name"), verdict)
    for c in cases:
        verdict = [e for e in c if e.tag in ("failure", "error", "skipped")]
        said = verdict[0].tag + ": " + verdict[0].get("message") if verdict else "passed"
        out = c.find("system-out")
        print(c.get("classname"), "|", c.get("name"), "|", c.get("time"), "|", said, "|", out.text.split(",")[0] if out is not None else "-")
)py";
    return RunChild({Python, "-c", script, file});
}

// The JUnit and the TAP test both start from this record, so a change to the scripted results
// changes the expected text of both.
RunRecord EveryKindWithContext()
{
    RunRecord record = EveryKindOfResult();
    record.context = GatherContext("/bin/trunc32bench-batch", std::nullopt, false);
    return record;
}

TEST(JunitReport, ValidatesAgainstTheXsdWithACasePerValidationItsTimeAndItsVerdict)
{
    if (Missing({"xmllint", "--version"})) {
        // Where CI is exactly "true" a missing validator fails the test, as a skip there could
        // pass unnoticed; elsewhere the test is skipped.
        if (qgetenv("CI") == "true")
            FAIL() << "xmllint (libxml2-utils) is missing";
        GTEST_SKIP() << "xmllint (libxml2-utils) is missing";
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    RunRecord record = EveryKindWithContext();
    const QByteArray junit = JunitReport(record);
    const ChildResult valid = RunChild({"xmllint", "--noout", "--schema", Xsd, Written(folder, "run.xml", junit)});
    EXPECT_EQ(valid.status, 0) << valid.err << junit.toStdString();
    // The validator is a real one: a case without its class name is not JUnit.
    QByteArray broken = junit;
    // replace changes every occurrence in the copy and returns it, while junit keeps its bytes for
    // the cases read next. If the report had no classname= to replace, the file would stay valid
    // and the check below would fail.
    const ChildResult invalid = RunChild({"xmllint", "--noout", "--schema", Xsd, Written(folder, "broken.xml", broken.replace("classname=", "class="))});
    EXPECT_NE(invalid.status, 0) << "xmllint took a case without classname";

    const ChildResult cases = JunitCases(Written(folder, "run.xml", junit));
    ASSERT_EQ(cases.status, 0) << cases.err;
    // Both benchmark times come from one step count: 0.959187 s at 4 ns is about 239.8 million
    // steps, and the same steps at 6 ns take 1.438780 s. At 30 per second the scores are 28.7756
    // and 43.1634. Without strict, the failure by design is a skip whose message is its reason.
    EXPECT_EQ(cases.out,
        "suite.Double | Trunc32DoubleMWT/Extended/rmUp | 0.750000 | skipped: every correct routine fails here | -\n"
        "sample.Double | Trunc32DoubleRVN1/Extended/rmNearest | 2.500000 | failure: 1 of 1070 inputs disagree with the reference | -\n"
        // 4 and 6 ns per step over the scripted steps, the score 30 per second.
        "benchmark.Double | TruncDoubleRTL/Extended/rmNearest | 0.959187 | passed | score 28.7756\n"
        "benchmark.Double | Trunc32DoubleRVN1/Extended/rmNearest | 1.438780 | passed | score 43.1634\n"
        "benchmark.Double | Trunc32DoubleBroken | 0.000000 | error: the routine raised a segmentation fault | -\n");

    // Under --strict a failure by design is a failure, with its diagnosis.
    record.strict = true;
    const ChildResult strict = JunitCases(Written(folder, "strict.xml", JunitReport(record)));
    // Only the start of the diagnosis is matched. The verdict follows the record's strict flag, as
    // nothing else in the record was changed.
    EXPECT_NE(strict.out.find("suite.Double | Trunc32DoubleMWT/Extended/rmUp | 0.750000 | failure: CheckDoubleOverflowLow"), std::string::npos)
        << strict.out << strict.err;
}

// The TAP as a parser reads it: the version, the plan, the points numbered in order, a SKIP
// directive, and each YAML block loaded by a YAML reader.
ChildResult TapPoints(const std::string& file)
{
    // The points end at the first empty line, and their number must equal the plan's. A YAML block
    // is optional: its lines lose their two spaces of indent before loading, and a point without
    // one prints None, None and an empty list. Of each data entry only the first key is printed.
    static const std::string script = R"py(import re, sys, yaml
lines = open(sys.argv[1]).read().split("\n")
assert lines[0] == "TAP version 13", lines[0]
plan = re.fullmatch(r"1\.\.(\d+)", lines[1])
assert plan, lines[1]
points, i = [], 2
while i < len(lines) and lines[i]:
    point = re.fullmatch(r"(ok|not ok) (\d+) - ([^#]*?)(?: # SKIP (.*))?", lines[i])
    assert point, lines[i]
    assert int(point.group(2)) == len(points) + 1, lines[i]
    i += 1
    block = {}
    if i < len(lines) and lines[i] == "  ---":
        end = lines.index("  ...", i)
        block = yaml.safe_load("\n".join(line[2:] for line in lines[i + 1:end]))
        i = end + 1
    points.append(point)
    print(point.group(1), point.group(3), "| skip:", point.group(4), "|", block.get("message"), "|", block.get("severity"),
          "|", [list(d)[0] for d in block.get("data", [])])
assert len(points) == int(plan.group(1)), (len(points), plan.group(1))
)py";
    return RunChild({Python, "-c", script, file});
}

TEST(TapReport, APointPerValidationAndRunWithTheDiagnosisInYaml)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const ChildResult points = TapPoints(Written(folder, "run.tap", TapReport(EveryKindWithContext())));
    ASSERT_EQ(points.status, 0) << points.err;
    // A disagreement and a crash are both "not ok"; the severity, fail or error, tells them apart.
    // The skipped point is "ok" and carries its reason in the directive instead of a YAML block.
    EXPECT_EQ(points.out,
        "ok suite Trunc32DoubleMWT/Extended/rmUp | skip: every correct routine fails here | None | None | []\n"
        "not ok sample Trunc32DoubleRVN1/Extended/rmNearest | skip: None | 1 of 1070 inputs disagree with the reference | fail"
        " | ['values_checked', 'disagreements', 'disagreement']\n"
        "ok benchmark TruncDoubleRTL/Extended/rmNearest | skip: None | None | None | []\n"
        "ok benchmark Trunc32DoubleRVN1/Extended/rmNearest | skip: None | None | None | []\n"
        "not ok benchmark Trunc32DoubleBroken | skip: None | the routine raised a segmentation fault | error | []\n");
}

// The runner itself: every rounding of the Single suite, two of them by design, in either format.
TEST(TestReports, TheRunnersJunitValidatesAndItsTapParsesWithTheFailuresByDesignSkipped)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // --format stands last because each copy of the list has its value appended.
    const std::vector<std::string> run{Batch, "--round", "all", "--validate", "single", "--quiet", "--format"};
    std::vector<std::string> tap = run;
    tap.push_back("tap");
    const ChildResult tapRun = RunChild(tap);
    // Status 0 is part of what is tested: roundings that fail by design must not fail the run.
    EXPECT_EQ(tapRun.status, 0) << tapRun.err;
    const ChildResult points = TapPoints(Written(folder, "run.tap", QByteArray::fromStdString(tapRun.out)));
    ASSERT_EQ(points.status, 0) << points.err << tapRun.out;
    // TapPoints prints one line per point, so four lines are the four roundings.
    EXPECT_EQ(std::count(points.out.begin(), points.out.end(), '\n'), 4) << points.out;
    EXPECT_NE(points.out.find("ok suite Trunc32SingleRVN1/Extended/rmUp | skip: the probe value is in range"), std::string::npos) << points.out;

    // A plain return, not a skip: the TAP half has been checked by now and its result stands.
    if (Missing({"xmllint", "--version"}))
        return;
    std::vector<std::string> junit = run;
    junit.push_back("junit");
    const ChildResult junitRun = RunChild(junit);
    EXPECT_EQ(junitRun.status, 0) << junitRun.err;
    const std::string file = Written(folder, "run.xml", QByteArray::fromStdString(junitRun.out));
    const ChildResult valid = RunChild({"xmllint", "--noout", "--schema", Xsd, file});
    EXPECT_EQ(valid.status, 0) << valid.err << junitRun.out;
    const ChildResult cases = JunitCases(file);
    EXPECT_EQ(cases.status, 0) << cases.err;
    EXPECT_NE(cases.out.find("suite.Single | Trunc32SingleRVN1/Extended/rmTruncate | "), std::string::npos) << cases.out;
    EXPECT_EQ(cases.out.find(" | 0.000000 | "), std::string::npos) << "every suite has its time: " << cases.out;
}

// --list in JSON (valid against its schema) and CSV, a loaded routine with its origin; in a
// format without a catalogue a usage error, not text.
TEST(TestReports, TheListHonoursTheFormat)
{
    const LoadedCandidate loaded("my_cast", RecordingDouble, "examples/cast.c", "indefinite");
    // The parser has to accept every format passed here, junit and tap too, so the usage error
    // expected for those two comes from ListCatalogue. Each call overwrites out and err, so
    // nothing is left from the call before.
    const auto list = [](const char* format, std::string& out, std::string& err) {
        const auto parsed = ParseBatchOptions({"--list", "--format", format});
        EXPECT_TRUE(std::holds_alternative<BatchOptions>(parsed)) << format;
        std::ostringstream o, e;
        const int status = ListCatalogue(std::get<BatchOptions>(parsed), o, e);
        out = o.str();
        err = e.str();
        return status;
    };
    std::string out, err;
    for (const char* format : {"junit", "tap"}) {
        EXPECT_EQ(list(format, out, err), ExitUsage) << format;
        EXPECT_TRUE(out.empty()) << format << out;
        EXPECT_NE(err.find("--list takes --format text, json or csv"), std::string::npos) << err;
    }

    ASSERT_EQ(list("csv", out, err), ExitPassed) << err;
    const auto begin = reinterpret_cast<std::uintptr_t>(RecordingDouble);
    // The address is known only at run time, so the range is built here in lower-case hex: a
    // routine at 0x401000 would give 0x401000-0x401040.
    const std::string code = QStringLiteral("0x%1-0x%2").arg(begin, 0, 16).arg(begin + 0x40, 0, 16).toStdString();
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), "type,name,origin,file,symbol,contract,code\n");
    // The leading newline ties the match to whole rows, and the two rows must be adjacent, the
    // loaded routine right after the built-in one. A built-in routine leaves file, symbol and code
    // empty.
    EXPECT_NE(out.find("\nDouble,Trunc32DoubleGYBSSE3,built-in,,,raise,\nDouble,my_cast,loaded,examples/cast.c,my_cast,indefinite," + code + "\n"),
        std::string::npos) << out;

    ASSERT_EQ(list("json", out, err), ExitPassed) << err;
    if (Missing({Python, "-c", "import jsonschema"}))
        return;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A document that breaks the schema raises an exception, and so does a list without my_cast,
    // at the [0]; either gives a nonzero status.
    static const std::string script = R"py(import json, sys, jsonschema
schema, document = json.load(open(sys.argv[1])), json.load(open(sys.argv[2]))
jsonschema.Draft202012Validator(schema).validate(document)
mine = [c for c in document["candidates"] if c["name"] == "my_cast"][0]
print(mine["type"], mine["origin"], mine["file"], mine["symbol"], mine["contract"], mine["code"][0]["begin"], mine["code"][0]["end"])
)py";
    const ChildResult valid = RunChild({Python, "-c", script, TRUNC32_SOURCE_DIR "/docs/trunc32bench-list.schema.json",
        Written(folder, "list.json", QByteArray::fromStdString(out))});
    EXPECT_EQ(valid.status, 0) << valid.err;
    // The same range as in the CSV, cut at its one dash into begin and end.
    EXPECT_EQ(valid.out, "Double loaded examples/cast.c my_cast indefinite " + code.substr(0, code.find('-')) + ' ' + code.substr(code.find('-') + 1) + '\n');
}

} // namespace
