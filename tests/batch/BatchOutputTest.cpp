// The runner's output as a script meets it: a write that did not happen is status 3 with the
// stream and the reason; with --format json or csv standard output is the document alone, valid
// against the schema; the progress fits where it goes; the thread count follows the affinity mask.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>

#include <fcntl.h>
#include <sched.h>
#include <map>
#include <optional>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

#include "batch/BatchRunner.h"
#include "batch/ProgressLine.h"
#include "report/ReportFile.h"
#include "results/JsonReport.h"
#include "tests/results/ScriptedRuns.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoadedCandidate.h"
#include "tests/support/SessionFixture.h"
#include "tests/validation/PlantedRoutines.h"

using namespace trunc32;

namespace {

const std::string Batch = TRUNC32_BATCH_EXECUTABLE;
const std::string Python = "/usr/bin/python3";

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Where the child's standard output goes.
enum class Sink { DevFull, ClosedPipe, FileOverSizeLimit };

struct Ran {
    int status;
    std::string err;
};

// Runs the runner with its standard output on the sink and its standard error read; a file
// size limit of 20 bytes makes a longer output a short write, then EFBIG.
Ran RunInto(Sink sink, std::vector<std::string> arguments, const std::string& file)
{
    int errPipe[2];
    int outPipe[2] = {-1, -1};
    if (pipe(errPipe) != 0 || (sink == Sink::ClosedPipe && pipe(outPipe) != 0))
        return {-1, "pipe failed"};
    if (sink == Sink::ClosedPipe)
        close(outPipe[0]);   // no reader, before the child starts
    arguments.insert(arguments.begin(), Batch);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        int out = sink == Sink::DevFull ? open("/dev/full", O_WRONLY)
            : sink == Sink::ClosedPipe  ? outPipe[1]
                                        : open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (sink == Sink::FileOverSizeLimit) {
            const rlimit limit{20, 20};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        dup2(out, STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        close(errPipe[0]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(errPipe[1]);
    if (sink == Sink::ClosedPipe)
        close(outPipe[1]);
    std::string err;
    char buffer[4096];
    for (ssize_t got; (got = read(errPipe[0], buffer, sizeof buffer)) != 0;)
        if (got > 0)
            err.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), err};
}

TEST(BatchWrites, AFailedOrShortWriteToStandardOutputIsStatusThreeWithTheReason)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string file = QFile::encodeName(folder.filePath("out")).toStdString();
    const std::vector<std::vector<std::string>> commands = {
        {"--list"}, {"--help"}, {"--version"}, {"--develop", "1.5"}, {"--develop", "1.5", "--format", "json"},
        {"--develop", "1.5", "--format", "csv", "--output", "-"}, {"--validate", "single", "--quiet"}};
    const struct {
        Sink sink;
        const char* reason;
    } sinks[] = {{Sink::DevFull, "No space left on device"}, {Sink::ClosedPipe, "Broken pipe"}, {Sink::FileOverSizeLimit, "File too large"}};
    for (const auto& sink : sinks) {
        for (const auto& command : commands) {
            std::string words;
            for (const std::string& word : command)
                words += word + ' ';
            // The result alone fits the size limit.
            if (sink.sink == Sink::FileOverSizeLimit && command.size() == 2 && command[0] == "--develop")
                continue;
            const Ran run = RunInto(sink.sink, command, file);
            EXPECT_EQ(run.status, 3) << words << sink.reason << '\n' << run.err;
            EXPECT_TRUE(Holds(run.err, std::string("trunc32bench-batch: standard output: ") + sink.reason + '\n')) << words << run.err;
        }
    }
}

TEST(BatchWrites, AReportFileOverTheSizeLimitIsStatusThreeWithTheReason)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string report = QFile::encodeName(folder.filePath("report.json")).toStdString();
    const Ran run = RunInto(Sink::FileOverSizeLimit, {"--develop", "1.5", "--format", "json", "--output", report},
        QFile::encodeName(folder.filePath("out")).toStdString());
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_TRUE(Holds(run.err, "trunc32bench-batch: ")) << run.err;
    EXPECT_TRUE(Holds(run.err, report)) << run.err;
    EXPECT_TRUE(Holds(run.err, "File too large")) << run.err;
}

// Validates the document against a schema in docs/, or says why not; exit 77 without the module.
ChildResult ValidateAgainstSchema(const std::string& documentFile, const std::string& schema = "trunc32bench-results.schema.json")
{
    static const std::string script = R"(import json, sys
try:
    import jsonschema
except ImportError:
    sys.exit(77)
with open(sys.argv[1]) as f:
    schema = json.load(f)
jsonschema.Draft202012Validator.check_schema(schema)
with open(sys.argv[2]) as f:
    document = json.load(f)
errors = sorted(jsonschema.Draft202012Validator(schema).iter_errors(document), key=str)
for error in errors[:5]:
    print(list(error.absolute_path), error.message)
sys.exit(1 if errors else 0)
)";
    return RunChild({Python, "-c", script, TRUNC32_SOURCE_DIR "/docs/" + schema, documentFile});
}

// The same for a document's text, written to a file of the folder first.
ChildResult ValidateTextAgainstSchema(const QTemporaryDir& folder, const std::string& text)
{
    QFile document(folder.filePath("document.json"));
    if (!document.open(QIODevice::WriteOnly | QIODevice::Truncate) || document.write(text.data(), qint64(text.size())) != qint64(text.size()))
        return {1, {}, "cannot write " + document.fileName().toStdString()};
    document.close();
    return ValidateAgainstSchema(QFile::encodeName(document.fileName()).toStdString());
}

bool SchemaCheckerMissing()
{
    return RunChild({Python, "-c", "import jsonschema"}).status != 0;
}

struct DocumentCase {
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> modes;   // the validations' modes, in order
    int develops;
    int probes = 0;
};

std::string Words(const std::vector<std::string>& arguments)
{
    std::string words;
    for (const std::string& word : arguments)
        words += word + ' ';
    return words;
}

TEST(BatchDocument, EveryCommandsJsonIsTheWholeStandardOutputAndValidatesAgainstTheSchema)
{
    if (SchemaCheckerMissing()) {
        if (qgetenv("CI") == "true")
            FAIL() << "python3-jsonschema is missing";
        GTEST_SKIP() << "python3-jsonschema is missing";
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string vectors = TRUNC32_TEST_DATA_DIR "/testfloat/f32_to_i32_minMag_level2.txt";
    const DocumentCase cases[] = {
        {{"--develop", "2.5", "--develop", "-7.9"}, 0, {}, 2},
        {{"--validate", "single", "--quiet"}, 0, {"suite"}, 0},
        // Under rmUp the Single probe fails by design: marked, and status 0.
        {{"--round", "all", "--validate", "single", "--quiet"}, 0, {"suite", "suite", "suite", "suite"}, 0},
        {{"--exhaustive", "single", "--range", "CEFFFF00:CF0000FF"}, 0, {"exhaustive"}, 0},
        {{"--sample", "double", "1000", "--seed", "18446744073709551615"}, 0, {"sample"}, 0},
        {{"--vectors", vectors, "--repeat", "2"}, 0, {"vectors"}, 0},   // validations run once
        {{"--single", "Trunc32SingleGYB1SSE3", "--benchmark", "single", "--quiet"}, 0, {}, 0},
        {{"--develop", "3", "--output", "-"}, 0, {}, 1},
        {{"--timing", "extended", "--timing-seed", "4"}, 0, {}, 0},
        {{"--probe", "double", "0x7FF8000000000001", "--probe", "extended", "-2.5", "--single", "Trunc32SingleRVNSSE_2", "--probe",
             "single", "-2147483648", "--quiet"}, 0, {}, 0, 3},
    };
    for (const DocumentCase& c : cases) {
        std::vector<std::string> arguments{Batch};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        arguments.insert(arguments.end(), {"--format", "json"});
        const ChildResult run = RunChild(arguments);
        const std::string words = Words(c.arguments);
        EXPECT_EQ(run.status, c.status) << words << run.err;
        QJsonParseError parseError;
        const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &parseError).object();
        ASSERT_EQ(parseError.error, QJsonParseError::NoError) << words << "standard output is the document alone:\n" << run.out.substr(0, 300);

        const QString file = folder.filePath("run.json");
        QFile document(file);
        ASSERT_TRUE(document.open(QIODevice::WriteOnly));
        ASSERT_EQ(document.write(run.out.data(), static_cast<qint64>(run.out.size())), static_cast<qint64>(run.out.size()));
        document.close();
        const ChildResult valid = ValidateAgainstSchema(QFile::encodeName(file).toStdString());
        EXPECT_EQ(valid.status, 0) << words << valid.out << valid.err;

        std::vector<std::string> modes;
        for (const QJsonValue& entry : root["validations"].toArray())
            modes.push_back(entry["mode"].toString().toStdString());
        EXPECT_EQ(modes, c.modes) << words;
        EXPECT_EQ(root["develop"].toArray().size(), c.develops) << words;
        EXPECT_EQ(root["probes"].toArray().size(), c.probes) << words;
    }

    // What no command here makes: a failed benchmark, beside a sample and a suite with their times.
    RunRecord record = EveryKindOfResult();
    record.context = GatherContext("/bin/trunc32bench-batch", std::nullopt, false);
    const QByteArray bytes = JsonReport(record);
    QFile document(folder.filePath("every-kind.json"));
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    ASSERT_EQ(document.write(bytes), bytes.size());
    document.close();
    const ChildResult valid = ValidateAgainstSchema(QFile::encodeName(document.fileName()).toStdString());
    EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
}

// A loaded routine beside a built-in, run in-process as the runner does after loading: each of
// its entries names its file, symbol and contract, and the document stays valid.
TEST(BatchDocument, ALoadedRoutinesEntriesNameItsOriginAndTheDocumentValidatesAgainstTheSchema)
{
    if (SchemaCheckerMissing()) {
        if (qgetenv("CI") == "true")
            FAIL() << "python3-jsonschema is missing";
        GTEST_SKIP() << "python3-jsonschema is missing";
    }
    // The recording routine raises where the reference refuses, as its contract says.
    const LoadedCandidate loaded("my_cast", RecordingDouble, "examples/cast.c", "raise");
    RecordedSession runner;
    const auto parsed = ParseBatchOptions({"--double", "my_cast", "--validate", "double", "--sample", "double", "1000", "--seed", "1",
        "--benchmark", "double", "--single", "Trunc32SingleMWT", "--validate", "single", "--quiet", "--format", "json"});
    ASSERT_TRUE(std::holds_alternative<BatchOptions>(parsed)) << std::get<UsageError>(parsed).message;
    std::ostringstream out, err;
    EXPECT_EQ(RunBatch(runner.session, std::get<BatchOptions>(parsed), out, err), ExitPassed) << err.str();

    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object();
    QStringList seen;
    for (const char* list : {"benchmarks", "validations"})
        for (const QJsonValue& entry : root[QLatin1String(list)].toArray())
            seen.append(QStringLiteral("%1 %2 %3").arg(entry["candidate"].toString(), entry["mode"].toString(entry["run_type"].toString()),
                entry["routine"].isObject() ? entry["routine"]["file"].toString() + ' ' + entry["routine"]["symbol"].toString() + ' '
                        + entry["routine"]["contract"].toString()
                                            : QStringLiteral("-")));
    EXPECT_EQ(seen, QStringList({"my_cast iteration examples/cast.c my_cast raise", "my_cast suite examples/cast.c my_cast raise",
        "Trunc32SingleMWT suite -", "my_cast sample examples/cast.c my_cast raise"}));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile document(folder.filePath("run.json"));
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    ASSERT_EQ(document.write(QByteArray::fromStdString(out.str())), static_cast<qint64>(out.str().size()));
    document.close();
    const ChildResult valid = ValidateAgainstSchema(QFile::encodeName(document.fileName()).toStdString());
    EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
}

// A routine wrong on one call fails the checks with its diagnosis, whichever check made that call:
// the entry has what the schema asks of a failure.
TEST(BatchDocument, ARoutineWrongOnceFailsTheChecksWithADiagnosisAndTheDocumentValidatesAgainstTheSchema)
{
    if (SchemaCheckerMissing()) {
        if (qgetenv("CI") == "true")
            FAIL() << "python3-jsonschema is missing";
        GTEST_SKIP() << "python3-jsonschema is missing";
    }
    const LoadedCandidate loaded("once", PlantedDoubleWrongOnce, "once.c", "raise");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const std::int64_t call : {3, 5000, 250000}) {
        SCOPED_TRACE(call);
        PlantedCallsLeft = call;
        RecordedSession runner;
        const auto parsed = ParseBatchOptions({"--double", "once", "--validate", "double", "--quiet", "--format", "json"});
        ASSERT_TRUE(std::holds_alternative<BatchOptions>(parsed));
        std::ostringstream out, err;
        EXPECT_EQ(RunBatch(runner.session, std::get<BatchOptions>(parsed), out, err), ExitFailed) << err.str();
        const QJsonArray validations = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object()["validations"].toArray();
        ASSERT_EQ(validations.size(), 1) << out.str();
        EXPECT_EQ(validations[0]["outcome"], "Failed");
        EXPECT_TRUE(validations[0]["got"].toString().endsWith(", not reproduced when called again")) << out.str();

        const ChildResult valid = ValidateTextAgainstSchema(folder, out.str());
        EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
    }
}

// --compare in JSON and CSV: one entry per run and file under the same names, the JSON valid
// against its schema, by time and by ratio alike; with --output the file holds it, not standard output.
TEST(BatchDocument, ACompareInJsonOrCsvIsOneEntryPerRunAndFileAndTheJsonValidatesAgainstItsSchema)
{
    const bool checkSchema = !SchemaCheckerMissing();
    if (!checkSchema && qgetenv("CI") == "true")
        FAIL() << "python3-jsonschema is missing";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto write = [&](const char* leaf, const std::vector<ScriptedCandidate>& run) {
        const std::string path = QFile::encodeName(folder.filePath(leaf)).toStdString();
        WriteFileBytes(QByteArray::fromStdString(path), JsonReport(ScriptedRecord(run)));
        return path;
    };
    const std::vector<double> times{5, 5.1, 4.9, 5.05};
    const std::string old = write("old.json", {{"TruncSingleRTL", InputType::Single, true, times}, {"Slower", InputType::Single, false, times},
        {"Gone", InputType::Single, false, times}});
    const std::string now = write("new.json", {{"TruncSingleRTL", InputType::Single, true, times},
        {"Slower", InputType::Single, false, {10, 10.2, 9.8, 10.1}}, {"New", InputType::Single, false, times}});

    // Run, file index: verdict, whether it trips the gate, its rounds.
    const std::map<std::pair<QString, int>, std::tuple<QString, bool, int>> expected{
        {{"TruncSingleRTL", 1}, {"baseline", false, 4}}, {{"TruncSingleRTL", 2}, {"same", false, 4}},
        {{"Slower", 1}, {"baseline", false, 4}}, {{"Slower", 2}, {"slower", true, 4}},
        {{"Gone", 1}, {"baseline", false, 4}}, {{"Gone", 2}, {"missing", true, 0}},
        {{"New", 1}, {"missing", false, 0}}, {{"New", 2}, {"new", false, 4}}};
    const ChildResult json = RunChild({Batch, "--compare", old, now, "--threshold", "5", "--format", "json"});
    EXPECT_EQ(json.status, 1) << json.err;
    QJsonParseError parseError;
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(json.out), &parseError).object();
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << "standard output is the document alone:\n" << json.out.substr(0, 300);
    const QJsonArray entries = root["entries"].toArray();
    std::map<std::pair<QString, int>, std::tuple<QString, bool, int>> seen;
    for (const QJsonValue& entry : entries)
        seen[{entry["run_name"].toString().section(u'/', 0, 0), entry["file_index"].toInt()}] = {
            entry["verdict"].toString(), entry["trips_gate"].toBool(), entry["rounds"].toInt()};
    EXPECT_EQ(seen, expected) << json.out;
    EXPECT_EQ(root["comparison"]["threshold_percent"].toDouble(), 5);
    const QJsonObject slower = entries[3].toObject();
    ASSERT_EQ(slower["run_name"], "Slower/Extended/rmNearest");
    EXPECT_NEAR(slower["ratio"].toDouble(), 2, 1e-12);
    EXPECT_NEAR(slower["p"].toDouble(), 2.0 / 70, 1e-4) << "the exact U test on four rounds against four, fully apart";
    EXPECT_TRUE(entries[2]["p"].isNull()) << "no test on the baseline";

    // The CSV: the JSON's keys as its header, a row per entry, the same cells.
    const ChildResult csv = RunChild({Batch, "--compare", old, now, "--threshold", "5", "--format", "csv"});
    EXPECT_EQ(csv.status, 1) << csv.err;
    const QStringList rows = QString::fromStdString(csv.out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 1 + entries.size()) << csv.out;
    const QStringList header = rows[0].split(u',');
    const QStringList keys = slower.keys();
    EXPECT_EQ(QSet<QString>(header.begin(), header.end()), QSet<QString>(keys.begin(), keys.end())) << csv.out;
    const QStringList cells = rows[4].split(u',');
    QJsonObject fromCsv;
    for (qsizetype k = 0; k < header.size(); ++k)
        fromCsv[header[k]] = cells.value(k);
    EXPECT_EQ(fromCsv["run_name"], "Slower/Extended/rmNearest");
    EXPECT_EQ(fromCsv["verdict"], "slower");
    EXPECT_EQ(fromCsv["trips_gate"], "true");
    EXPECT_EQ(fromCsv["ratio"].toString().toDouble(), slower["ratio"].toDouble());
    EXPECT_EQ(rows[3].split(u',').value(header.indexOf("p")), "") << "null is an empty field: " << rows[3].toStdString();

    // By ratio, and into a file: the same schema holds; nothing on standard output.
    const std::string file = QFile::encodeName(folder.filePath("comparison.json")).toStdString();
    const ChildResult relative = RunChild({Batch, "--compare", old, now, "--relative", "--format", "json", "--output", file});
    EXPECT_EQ(relative.status, 0) << "no gate without --threshold: " << relative.err;
    EXPECT_EQ(relative.out, "");
    QFile written(QString::fromStdString(file));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QJsonObject byRatio = QJsonDocument::fromJson(written.readAll()).object();
    EXPECT_EQ(byRatio["comparison"]["measure"], "ratio_to_reference");
    EXPECT_EQ(byRatio["entries"].toArray().size(), 6) << "the reference is the yardstick, not a row";
    if (!checkSchema)
        return;
    const std::string jsonFile = QFile::encodeName(folder.filePath("by-time.json")).toStdString();
    WriteFileBytes(QByteArray::fromStdString(jsonFile), QByteArray::fromStdString(json.out));
    for (const std::string& document : {jsonFile, file}) {
        const ChildResult valid = ValidateAgainstSchema(document, "trunc32bench-comparison.schema.json");
        EXPECT_EQ(valid.status, 0) << document << '\n' << valid.out << valid.err;
    }
}

// Runs kept with --results in one folder, one of them copied as if timed on another processor
// (its context edited, its candidate twice as fast beside the same reference), and a file that is
// no results document: --compare of the folder is one table by processor in every format, the
// JSON valid against its schema, and --plot draws it.
TEST(BatchDocument, AResultsFolderFromTwoProcessorsComparesAsOneTableByProcessorAndItsJsonValidates)
{
    const bool checkSchema = !SchemaCheckerMissing();
    if (!checkSchema && qgetenv("CI") == "true")
        FAIL() << "python3-jsonschema is missing";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string results = QFile::encodeName(folder.filePath("results")).toStdString();
    const ChildResult timed = RunChild({Batch, "--single", "Trunc32SingleGYB1SSE3", "--benchmark", "single", "--bench-rtl", "single",
        "--repeat", "2", "--quiet", "--results", results});
    ASSERT_EQ(timed.status, 0) << timed.err;
    const ChildResult untimed = RunChild({Batch, "--develop", "1.5", "--results", results});
    ASSERT_EQ(untimed.status, 0) << untimed.err;
    EXPECT_TRUE(Holds(untimed.err, "trunc32bench-batch: the run's document is " + results + "/")) << untimed.err;
    const QStringList kept = QDir(folder.filePath("results")).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(kept.size(), 2) << kept.join(' ').toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9.-]+_[0-9]+-[0-9]+_[0-9]{8}T[0-9]{6}Z(-[0-9]+)?\\.json$").match(name).hasMatch()) << name.toStdString();

    // The timed one is the document with benchmarks; its copy comes from a Xeon.
    QJsonObject document;
    for (const QString& name : kept) {
        QFile file(folder.filePath("results/" + name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        if (!root["benchmarks"].toArray().isEmpty())
            document = root;
    }
    ASSERT_FALSE(document.isEmpty());
    const QJsonObject context = document["context"].toObject();
    EXPECT_FALSE(context["cpu_vendor"].toString().isEmpty());
    QJsonObject xeonContext = context;
    xeonContext["cpu_vendor"] = "GenuineIntel";
    xeonContext["cpu_family"] = 6;
    xeonContext["cpu_model_number"] = 85;
    xeonContext["cpu_model"] = "Intel(R) Xeon(R) Gold 6148";
    QJsonArray xeonRuns;
    for (QJsonValue entry : document["benchmarks"].toArray()) {
        QJsonObject run = entry.toObject();
        if (!run["reference"].toBool())
            run["real_time"] = run["real_time"].toDouble() / 2;
        xeonRuns.append(run);
    }
    QJsonObject xeon = document;
    xeon["context"] = xeonContext;
    xeon["benchmarks"] = xeonRuns;
    WriteFileBytes(QFile::encodeName(folder.filePath("results/xeon.json")), QJsonDocument(xeon).toJson());
    WriteFileBytes(QFile::encodeName(folder.filePath("results/notes.json")), "not a results document\n");

    const ChildResult json = RunChild({Batch, "--compare", results, "--format", "json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_TRUE(Holds(json.err, "trunc32bench-batch: '" + results + "/notes.json' holds no benchmark results")) << json.err;
    EXPECT_TRUE(Holds(json.err, "holds no usable benchmark results: skipped\n")) << "the --develop run's: " << json.err;
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    const QJsonArray processors = root["comparison"]["processors"].toArray();
    ASSERT_EQ(processors.size(), 2) << json.out;
    EXPECT_EQ(processors[0]["name"], context["cpu_model"]);
    EXPECT_EQ(processors[1]["documents"].toArray(), QJsonArray{QString::fromStdString(results + "/xeon.json")});
    std::map<std::pair<QString, int>, double> ratios;
    for (const QJsonValue& entry : root["entries"].toArray())
        ratios[{entry["run_name"].toString(), entry["processor_index"].toInt()}] = entry["ratio"].toDouble();
    const QString candidate = "Trunc32SingleGYB1SSE3/Extended/rmNearest";
    const double onEpyc = ratios[{candidate, 1}];
    const double onXeon = ratios[{candidate, 2}];
    EXPECT_NEAR(onXeon, onEpyc / 2, 1e-9 * onEpyc) << json.out;
    EXPECT_EQ((ratios[{"TruncSingleRTL/Extended/rmNearest", 2}]), 1);

    const ChildResult markdown = RunChild({Batch, "--compare", results, "--format", "markdown", "--plot", folder.filePath("p.svg").toStdString()});
    EXPECT_EQ(markdown.status, 0) << markdown.err;
    EXPECT_TRUE(Holds(markdown.out, " | [2] Intel(R) Xeon(R) Gold 6148 (GenuineIntel, family 6, model 85) |\n|---|---:|---:|\n")) << markdown.out;
    EXPECT_TRUE(Holds(markdown.out, "| " + candidate.toStdString() + " | ")) << markdown.out;
    QFile svg(folder.filePath("p.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QByteArray picture = svg.readAll();
    EXPECT_TRUE(picture.contains("<svg") && picture.contains("Gold 6148") && picture.contains("Trunc32SingleGYB1SSE3")) << picture.left(400).toStdString();
    EXPECT_FALSE(picture.contains("TruncSingleRTL")) << "the reference is the line at 1, not a group of bars";
    const std::string png = QFile::encodeName(folder.filePath("p.png")).toStdString();
    const ChildResult drawn = RunChild({Batch, "--compare", results, "--plot", png, "--output", folder.filePath("t.txt").toStdString()});
    EXPECT_EQ(drawn.status, 0) << drawn.err;
    QFile pngFile(QString::fromStdString(png));
    ASSERT_TRUE(pngFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pngFile.read(8) == QByteArray("\x89PNG\r\n\x1a\n", 8));
    if (!checkSchema)
        return;
    const std::string jsonFile = QFile::encodeName(folder.filePath("by-processor.json")).toStdString();
    WriteFileBytes(QByteArray::fromStdString(jsonFile), QByteArray::fromStdString(json.out));
    const ChildResult valid = ValidateAgainstSchema(jsonFile, "trunc32bench-processors.schema.json");
    EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
    for (const QString& name : kept) {
        const ChildResult keptValid = ValidateAgainstSchema(QFile::encodeName(folder.filePath("results/" + name)).toStdString());
        EXPECT_EQ(keptValid.status, 0) << name.toStdString() << '\n' << keptValid.out << keptValid.err;
    }
}

// Beside the refused count, those a routine answered as its contract says: every refused one for a
// routine that answers them all, none for one that raises, in the list modes and the walk alike,
// and only the NaNs under a contract that answers those alone. Each document stays valid.
TEST(BatchDocument, AWideCheckCountsTheRefusedInputsAnsweredByContractAndTheDocumentValidates)
{
    const bool checkSchema = !SchemaCheckerMissing();
    if (!checkSchema && qgetenv("CI") == "true")
        FAIL() << "python3-jsonschema is missing";
    const std::string vectors = TRUNC32_TEST_DATA_DIR "/testfloat/f32_to_i32_minMag_level2.txt";
    const struct {
        const char* contract;
        TTrunc32SingleFunction routine;
        std::vector<std::string> check;
        std::optional<qint64> answered;   // none: every refused one
    } cases[] = {
        {"raise", RecordingSingle, {"--vectors", vectors}, 0},
        {"indefinite", PlantedSingleSilentIndefinite, {"--vectors", vectors}, std::nullopt},
        {"raise/raise/raise", RecordingSingle, {"--exhaustive", "single", "--range", "CEFFFF00:CF0000FF"}, 0},
        {"indefinite", PlantedSingleSilentIndefinite, {"--exhaustive", "single", "--range", "CEFFFF00:CF0000FF"}, std::nullopt},
        // +inf, then 255 NaNs: the contract answers only the NaNs, the infinity raises
        {"raise/raise/-2147483648", PlantedSingleSilentIndefiniteOnNaN, {"--exhaustive", "single", "--range", "7F800000:7F8000FF"}, 255},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.contract) + ' ' + c.check.front());
        const LoadedCandidate loaded("my_trunc", c.routine, "my_trunc.c", c.contract);
        std::vector<std::string> arguments{"--single", "my_trunc", "--quiet", "--format", "json"};
        arguments.insert(arguments.end(), c.check.begin(), c.check.end());
        const auto parsed = ParseBatchOptions(arguments);
        ASSERT_TRUE(std::holds_alternative<BatchOptions>(parsed)) << std::get<UsageError>(parsed).message;
        RecordedSession runner;
        std::ostringstream out, err;
        EXPECT_EQ(RunBatch(runner.session, std::get<BatchOptions>(parsed), out, err), ExitPassed) << err.str();

        const QJsonArray validations = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object()["validations"].toArray();
        ASSERT_EQ(validations.size(), 1) << out.str();
        const QJsonObject check = validations[0].toObject();
        const qint64 refused = check["refused"].toInteger(-1);
        EXPECT_GT(refused, 0);
        EXPECT_EQ(check["answered_by_contract"].toInteger(-1), c.answered.value_or(refused));

        if (!checkSchema)
            continue;
        QFile document(folder.filePath("run.json"));
        ASSERT_TRUE(document.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(document.write(QByteArray::fromStdString(out.str())), static_cast<qint64>(out.str().size()));
        document.close();
        const ChildResult valid = ValidateAgainstSchema(QFile::encodeName(document.fileName()).toStdString());
        EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
    }
}

TEST(BatchDocument, RoundsAndFailuresByDesignAreMarkedInTheJsonAndTheCsv)
{
    const ChildResult json = RunChild({Batch, "--round", "all", "--validate", "single", "--repeat", "2", "--quiet", "--format", "json"});
    EXPECT_EQ(json.status, 0) << json.err;
    const QJsonArray validations = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object()["validations"].toArray();
    ASSERT_EQ(validations.size(), 4) << "the suite runs once whatever --repeat says";
    QStringList seen;
    for (const QJsonValue& v : validations)
        seen.append(QStringLiteral("%1 %2 %3 %4").arg(v["rounding"].toString()).arg(v["round"].toInt()).arg(v["outcome"].toString())
                        .arg(v["by_design"].isString() ? "by design" : v["by_design"].isBool() ? "real" : "-"));
    EXPECT_EQ(seen, QStringList({"rmNearest 1 Passed -", "rmDown 1 Passed -", "rmUp 1 Failed by design", "rmTruncate 1 Failed by design"}));
    EXPECT_TRUE(Holds(json.err, "Failed*")) << "the grid goes to standard error: " << json.err;

    const ChildResult csv = RunChild({Batch, "--round", "rmUp", "--validate", "single", "--repeat", "2", "--quiet", "--format", "csv"});
    EXPECT_EQ(csv.status, 0) << csv.err;
    const QStringList rows = QString::fromStdString(csv.out).split(u'\n', Qt::SkipEmptyParts).filter(QRegularExpression("^(?!context,|warning,)"));
    ASSERT_EQ(rows.size(), 2) << csv.out;
    const QStringList header = rows[0].split(u',');
    {
        const QStringList row = rows[1].split(u',');
        ASSERT_EQ(row.size(), header.size()) << rows[1].toStdString();
        const auto field = [&](const char* name) { return row.value(static_cast<int>(header.indexOf(QLatin1String(name)))); };
        EXPECT_EQ(field("round"), "1");
        EXPECT_EQ(field("outcome"), "Failed");
        EXPECT_EQ(field("check"), "CheckSingleOverflowLow");
        EXPECT_EQ(field("input_bits"), "0xCF000000");
        EXPECT_EQ(field("got"), "-2147483648");
        EXPECT_EQ(field("by_design"), "true");
    }
}

// "-" is standard output: for the report, and for the picture when the report goes to a file.
TEST(BatchDocument, AMinusIsStandardOutputForTheReportAndThePlot)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const ChildResult report = RunChild({Batch, "--develop", "2.5", "--output", "-"});
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_EQ(report.out, "2\n");
    EXPECT_FALSE(QFile::exists(QStringLiteral("-")));

    const std::string file = QFile::encodeName(folder.filePath("report.txt")).toStdString();
    const ChildResult plot = RunChild({Batch, "--benchmark", "single", "--quiet", "--output", file, "--plot", "-"});
    EXPECT_EQ(plot.status, 0) << plot.err;
    EXPECT_TRUE(plot.out.starts_with("<?xml")) << plot.out.substr(0, 100);
    EXPECT_TRUE(Holds(plot.out, "</svg>")) << "the whole picture";
    EXPECT_TRUE(Holds(plot.out, "Trunc32SingleRVN1")) << "its bar";

    // Both on standard output would mix them.
    for (const std::vector<std::string>& words : {std::vector<std::string>{Batch, "--develop", "2.5", "--plot", "-"},
             std::vector<std::string>{Batch, "--develop", "2.5", "--output", "-", "--plot", "-"}}) {
        const ChildResult both = RunChild(words);
        EXPECT_EQ(both.status, 2) << both.err;
        EXPECT_TRUE(Holds(both.err, "--plot -")) << both.err;
        EXPECT_EQ(both.out, "");
    }
}

// The plot's format is its name's: PNG for .png, SVG for .svg, both of one size; another name is
// refused before any command runs, and a run that timed nothing has nothing to draw.
TEST(BatchDocument, ThePlotIsAPngOrAnSvgByItsNameAndIsRefusedOtherwiseOrWithNothingToDraw)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string png = QFile::encodeName(folder.filePath("plot.PNG")).toStdString();
    const ChildResult drawn = RunChild({Batch, "--benchmark", "single", "--quiet", "--plot", png});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    QFile file(QString::fromStdString(png));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), 24);
    EXPECT_EQ(bytes.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    const auto bigEndian = [&](int at) { return qFromBigEndian<quint32>(bytes.constData() + at); };
    EXPECT_EQ(bytes.mid(12, 4), "IHDR");
    // One panel of one bar: the SVG's view box of the same run.
    const std::string svg = QFile::encodeName(folder.filePath("plot.svg")).toStdString();
    ASSERT_EQ(RunChild({Batch, "--benchmark", "single", "--quiet", "--plot", svg}).status, 0);
    QFile svgFile(QString::fromStdString(svg));
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    const QByteArray text = svgFile.readAll();
    EXPECT_TRUE(text.startsWith("<?xml")) << text.left(100).toStdString();
    const QRegularExpressionMatch box = QRegularExpression(QStringLiteral("viewBox=\"0 0 (\\d+) (\\d+)\"")).match(QString::fromUtf8(text));
    ASSERT_TRUE(box.hasMatch()) << text.left(400).toStdString();
    EXPECT_EQ(bigEndian(16), 900u);
    EXPECT_EQ(bigEndian(16), box.captured(1).toUInt());
    EXPECT_EQ(bigEndian(20), box.captured(2).toUInt());

    const struct {
        std::vector<std::string> words;
        int status;
        const char* said;
    } refused[] = {
        {{"--develop", "2.5", "--plot", "plot.pdf"}, 2, "--plot draws a .png or a .svg file (or - for SVG on standard output), not 'plot.pdf'"},
        {{"--develop", "2.5", "--plot", "plot"}, 2, "not 'plot'"},
        {{"--develop", "2.5", "--plot", png + ".svg.gz"}, 2, ".svg.gz'"},
        {{"--develop", "2.5", "--plot", svg + ".png"}, 3, "--plot has nothing to draw: the run timed nothing"},
    };
    for (const auto& c : refused) {
        std::vector<std::string> words{Batch};
        words.insert(words.end(), c.words.begin(), c.words.end());
        const ChildResult run = RunChild(words);
        EXPECT_EQ(run.status, c.status) << Words(c.words) << run.err;
        EXPECT_TRUE(Holds(run.err, c.said)) << Words(c.words) << run.err;
        EXPECT_EQ(run.out, c.status == 2 ? "" : "2\n") << "a refusal runs no command";
        EXPECT_FALSE(QFile::exists(QString::fromStdString(c.words.back()))) << "nothing written";
    }
}

// The README's grid: every failure of the built-ins under the twelve settings is by design, so
// the run passes (and --strict fails it, as the in-process tests show on one such cell). One
// precision a case, so that the three run side by side.
struct GridCase {
    const char* precision;
    int byDesign;   // of its 4 x 11 cells
};

class GridOfTheBuiltIns : public testing::TestWithParam<GridCase> {};

TEST_P(GridOfTheBuiltIns, UnderEveryRoundingExitsWithZeroAndEveryFailureIsByDesign)
{
    const GridCase& c = GetParam();
    const ChildResult run = RunChild({Batch, "--precision", c.precision, "--round", "all", "--validate", "all", "--quiet", "--format", "json"});
    EXPECT_EQ(run.status, 0) << run.err;
    int byDesign = 0, passed = 0, other = 0;
    for (const QJsonValue& v : QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object()["validations"].toArray())
        (v["outcome"] == "Passed" ? passed : v["by_design"].isString() ? byDesign : other) += 1;
    EXPECT_EQ(byDesign, c.byDesign);
    EXPECT_EQ(passed, 44 - c.byDesign);
    EXPECT_EQ(other, 0);
}

// 36 by design in all, as the README's grid shows them.
INSTANTIATE_TEST_SUITE_P(BatchDocument, GridOfTheBuiltIns,
    testing::Values(GridCase{"Single", 24}, GridCase{"Double", 6}, GridCase{"Extended", 6}),
    [](const testing::TestParamInfo<GridCase>& info) { return std::string(info.param.precision); });

// The progress line against a clock the test moves: each case shows states at the seconds
// given, then finishes.
TEST(BatchProgress, TheLineTakesAStateAtMostEveryFiveSecondsInAFileAndEveryStateOnATerminal)
{
    const struct {
        bool terminal;
        std::vector<int> seconds;
        std::string written;
    } cases[] = {
        {false, {0, 1, 4, 5, 6, 11}, "s0\ns5\ns11\n"},           // the last state taken already
        {false, {0, 1, 2}, "s0\ns2\n"},                            // the last state at the finish
        {false, {}, ""},
        {true, {0, 1, 2}, "\rs0\x1b[K\rs1\x1b[K\rs2\x1b[K\r\x1b[K"},   // erased at the finish
    };
    for (const auto& c : cases) {
        std::ostringstream err;
        std::chrono::steady_clock::time_point now{};
        ProgressLine line(err, c.terminal, [&now] { return now; });
        for (const int second : c.seconds) {
            now = std::chrono::steady_clock::time_point{} + std::chrono::seconds(second);
            line.Show(QStringLiteral("s%1").arg(second).toStdString());
        }
        line.Finish();
        EXPECT_EQ(err.str(), c.written) << (c.terminal ? "terminal" : "file") << ' ' << c.seconds.size();
    }
}

// A state is cut to the terminal's columns less one, counted in characters, not bytes.
TEST(BatchProgress, OnATerminalAStateIsCutToTheWidthByCharacters)
{
    std::ostringstream err;
    ProgressLine line(err, true, std::chrono::steady_clock::now, [] { return 6; });
    line.Show("\xc3\xa4\xc3\xb6" "bcdefgh");   // two letters of two bytes each
    line.Show("abc");
    EXPECT_EQ(err.str(), "\r\xc3\xa4\xc3\xb6" "bcd\x1b[K\rabc\x1b[K");
}

// What a terminal of the given width showed of the runner's standard error: the lines that
// stayed, and every state drawn over another (the escapes taken out).
struct Terminal {
    std::string raw;
    QStringList stayed;
    QStringList drawn;
};

Terminal OnTerminal(int columns, const std::string& arguments)
{
    // script gives the runner a pseudo-terminal for its standard error and copies what it wrote;
    // the terminal shows each line end as CR LF.
    const std::string command = "stty cols " + std::to_string(columns) + "; " + Batch + ' ' + arguments + " >/dev/null";
    const ChildResult run = RunChild({"script", "-qec", command, "/dev/null"});
    EXPECT_EQ(run.status, 0) << arguments << '\n' << run.err;
    Terminal shown{run.out, {}, {}};
    const QStringList lines = QString::fromStdString(run.out).remove(QStringLiteral("\x1b[K")).split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringList states = lines[i].split(u'\r');
        if (i + 1 < lines.size())
            shown.stayed.append(states.takeLast());   // a line's end keeps what was written last
        shown.drawn.append(states.filter(QRegularExpression(QStringLiteral("."))));
    }
    return shown;
}

// On a terminal one line redrawn in place, for the wide checks and the suites and timings alike,
// never wider than the terminal and erased when its command ends; what must stay (a failure and
// its reason) prints on lines of its own.
TEST(BatchProgress, OnATerminalOneLineIsRedrawnInPlaceCutToTheWidthAndErasedAtTheEnd)
{
    const Terminal wide = OnTerminal(200, "--exhaustive single --range 0:3FFFFFFF --threads 2");
    EXPECT_EQ(wide.stayed, QStringList()) << wide.raw;
    EXPECT_TRUE(wide.raw.ends_with("\r\x1b[K")) << "the last line erased: " << wide.raw;
    // One subject after the other (the reference's walk against the exact truncation, then the
    // candidate), each drawn over and over up to its last state.
    const QStringList reference = wide.drawn.filter(QStringLiteral("TruncSingleRTL Extended/rmNearest: "));
    const QStringList candidate = wide.drawn.filter(QStringLiteral("Trunc32SingleRVN1 Extended/rmNearest: "));
    ASSERT_FALSE(reference.isEmpty()) << wide.raw;
    ASSERT_GE(candidate.size(), 2) << wide.raw;
    EXPECT_EQ(reference.size() + candidate.size(), wide.drawn.size()) << wide.raw;
    const QRegularExpression last(QStringLiteral("100\\.0%, \\d+ inputs/s, 0:00 left$"));
    EXPECT_TRUE(reference.last().contains(last)) << wide.raw;
    EXPECT_TRUE(candidate.last().contains(last)) << wide.raw;

    // Under rmUp the suite fails (by design), then the timing runs.
    const Terminal narrow = OnTerminal(40, "--round rmUp --validate single --benchmark single --exhaustive single --range 0:FFFFFF");
    for (const QString& state : narrow.drawn)
        EXPECT_LE(state.toUcs4().size(), 40) << state.toStdString();
    EXPECT_TRUE(narrow.raw.ends_with("\r\x1b[K")) << narrow.raw;
    ASSERT_EQ(narrow.stayed.size(), 3) << narrow.raw;
    EXPECT_TRUE(narrow.stayed[0].contains(QRegularExpression(QStringLiteral("^Trunc32SingleRVN1: Failed \\(\\d+\\.\\d s\\)$")))) << narrow.raw;
    EXPECT_TRUE(narrow.stayed[1].startsWith(QStringLiteral("  CheckSingleOverflowLow under Extended/rmUp: "))) << "whole, however wide";
    EXPECT_TRUE(narrow.stayed[2].startsWith(QStringLiteral("  the probe value is in range"))) << narrow.raw;
    for (const char* state : {"Trunc32SingleRVN1: started", "Trunc32SingleRVN1: CheckSingleSteps", "TruncSingleRTL Extended/rmUp: "})
        EXPECT_FALSE(narrow.drawn.filter(QLatin1String(state)).isEmpty()) << state << '\n' << narrow.raw;
    EXPECT_FALSE(narrow.drawn.filter(QRegularExpression(QStringLiteral("^Trunc32SingleRVN1: \\d+ \\("))).isEmpty()) << "the score " << narrow.raw;
}

TEST(BatchProgress, IntoAFileALineAtMostEveryFiveSeconds)
{
    const auto start = std::chrono::steady_clock::now();
    const ChildResult run = RunChild({Batch, "--exhaustive", "single", "--range", "0:7FFFFFFF", "--threads", "2"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(Holds(run.err, "\r")) << run.err;
    const auto lines = QString::fromStdString(run.err).count(QStringLiteral("inputs/s"));
    EXPECT_GE(lines, 1) << run.err;
    // Of each subject (the reference's walk, then the candidate) the first state and the last, and
    // one every five seconds between.
    EXPECT_LE(lines, 4 + static_cast<int>(seconds / 5)) << seconds << " s\n" << run.err;
    EXPECT_TRUE(Holds(run.err, "100.0%")) << "the last state: " << run.err;
}

// The default thread count and the context's processor count come from the affinity mask.
TEST(BatchProcessors, TheDefaultThreadsAndTheContextFollowANarrowedAffinityMask)
{
    // Two processors of those this test may use.
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 3)
        GTEST_SKIP() << "too few processors for a narrower mask of two";
    std::vector<int> two;
    for (int cpu = 0; cpu < CPU_SETSIZE && two.size() < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            two.push_back(cpu);
    const std::string list = std::to_string(two[0]) + ',' + std::to_string(two[1]);
    const ChildResult run = RunChild({"taskset", "-c", list, Batch, "--exhaustive", "single", "--range", "0:FFFF", "--format", "json", "--quiet"});
    ASSERT_EQ(run.status, 0) << run.err;
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    EXPECT_EQ(root["context"]["num_cpus"].toInt(), 2) << run.out;
    EXPECT_EQ(root["validations"][0]["threads"].toInt(), 2) << run.out;
}

} // namespace
