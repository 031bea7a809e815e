#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <optional>
#include <dirent.h>
#include <sched.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "batch/BatchRunner.h"
#include "candidates/CandidateRegistry.h"
#include "mainwindow/MainUnit.h"
#include "mainwindow/RadioGroup.h"
#include "mainwindow/ReportView.h"
#include "report/ReportFile.h"
#include "tests/benchmark/ExtraKernel.h"
#include "tests/benchmark/SweepRoutines.h"
#include "tests/support/AllCandidates.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FifoReader.h"
#include "tests/support/LoadedCandidate.h"
#include "tests/support/SessionFixture.h"
#include "tests/validation/PlantedRoutines.h"
#include "validation/suite/Pause.h"

using namespace trunc32;

namespace {

// What one run gave. In out the empty lines are dropped, so a test that cares about blank lines
// needs rawOut, which only RunOn fills; its default lets RunExecutable leave it off.
struct BatchResult {
    int status;
    QStringList out;
    std::string err;
    std::string rawOut = {};
};

// Takes the words without the program's name. They must parse to BatchOptions: for any other
// outcome std::get throws, which ends the test as a failure, so usage errors found by the parser
// are tested through the executable instead.
BatchResult RunOn(Session& session, std::vector<std::string> arguments)
{
    const auto parsed = ParseBatchOptions(arguments);
    EXPECT_TRUE(std::holds_alternative<BatchOptions>(parsed));
    std::ostringstream out, err;
    const int status = RunBatch(session, std::get<BatchOptions>(parsed), out, err);
    return {status, QString::fromStdString(out.str()).split(u'\n', Qt::SkipEmptyParts), err.str(), out.str()};
}

TEST(BatchRunner, ValidateAllPrintsWhatTheWindowsReportHoldsAfterTheSameClick)
{
    RecordedSession runner;
    const BatchResult batch = RunOn(runner.session, {"--validate", "all", "--no-pause", "--quiet"});

    TMainForm window;
    {
        // The object that Replace returns lives to the end of this block, so the click falls
        // within its lifetime. The batch run above has --no-pause for the same purpose.
        const auto noPauses = PauseSleep().Replace({});
        window.ValidateAllButton->click();
    }

    // Validation lines hold a name and a verdict but no timing, so two separate runs can be
    // compared for equality.
    EXPECT_EQ(batch.out, window.ReportRichEdit->Lines());
    EXPECT_EQ(batch.out.size(), BuiltinCount());
    // The expected status is worked out from the window's text, not fixed, so the test holds
    // whether or not a built-in fails. The tab before the word ties it to the verdict field.
    EXPECT_EQ(batch.status, window.ReportRichEdit->Lines().join(u'\n').contains(QLatin1String("\tFailed")) ? 1 : 0);
}

TEST(BatchRunner, BenchmarkSingleWritesTheWindowsLineForTheSelectedCandidate)
{
    RecordedSession runner;
    const BatchResult batch = RunOn(runner.session, {"--single", "Trunc32SingleGYB1SSE3", "--benchmark", "single"});

    TMainForm window;
    // The index must be that of the candidate named in --single above; the match on the window's
    // line below fails if the order of the buttons changes.
    window.FunctionSingleSelectionRadioGroup->Button(3)->click();
    window.BenchmarkSingleButton->click();

    // The last field is a measured number that differs from run to run, so both lines are matched
    // against a pattern and not against each other.
    const QRegularExpression benchmarkLine(QStringLiteral("^Trunc32SingleGYB1SSE3\\tSingle\\t-?\\d+$"));
    ASSERT_GE(batch.out.size(), 1);
    // After the report line, the summary: its context and the candidate's statistics.
    cpu_set_t allowed;
    // The expected count comes from this process's affinity mask, not from the number of
    // processors installed, so the test also holds in a container or under taskset. RunBatch runs
    // in this same process and so under the same mask.
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_TRUE(batch.out.contains(QStringLiteral("Processors: %1, not pinned (use --cpu N)").arg(CPU_COUNT(&allowed))))
        << "the processors this run may use";
    EXPECT_TRUE(batch.out.filter(QRegularExpression(QStringLiteral("^Trunc32SingleGYB1SSE3/Extended/rmNearest +1 "))).size() == 1)
        << batch.out.join(u'\n').toStdString();
    // Stops the test here if the click wrote no line or several, as Line(0) is read next.
    ASSERT_EQ(window.ReportRichEdit->Count(), 1);
    EXPECT_TRUE(benchmarkLine.match(batch.out[0]).hasMatch()) << batch.out[0].toStdString();
    EXPECT_TRUE(benchmarkLine.match(window.ReportRichEdit->Line(0)).hasMatch());
    EXPECT_EQ(batch.status, 0);
    EXPECT_NE(batch.err.find("Trunc32SingleGYB1SSE3"), std::string::npos) << "progress names the candidate";
}

// With --repeat the validation runs once and only the selections and timings repeat; the warm-up
// round before them leaves nothing in the report and hands the first round the selections it
// found, so the suite checks the default candidate, not the one the warm-up selected.
TEST(BatchRunner, RepeatValidatesOnceAndTimesEachRoundAfterAWarmUpThatLeavesNoTrace)
{
    RecordedSession runner;
    const BatchResult batch = RunOn(runner.session,
        {"--validate", "single", "--single", "Trunc32SingleGYB1SSE3", "--benchmark", "single", "--repeat", "3"});
    ASSERT_EQ(batch.status, 0) << batch.err;
    EXPECT_EQ(batch.out.filter(QStringLiteral("\tPassed")), QStringList{QStringLiteral("Trunc32SingleRVN1\tPassed")});
    EXPECT_EQ(batch.out.filter(QRegularExpression(QStringLiteral("^Trunc32SingleGYB1SSE3\tSingle\t-?\\d+$"))).size(), 3)
        << batch.out.join(u'\n').toStdString();
    EXPECT_EQ(batch.out.filter(QRegularExpression(QStringLiteral("^Trunc32SingleGYB1SSE3/Extended/rmNearest +3 "))).size(), 1)
        << "three timed rounds in the statistics";
    const std::size_t warmUp = batch.err.find("warm-up round 1 of 1: Trunc32SingleGYB1SSE3: started\n");
    ASSERT_NE(warmUp, std::string::npos) << batch.err;
    EXPECT_GT(batch.err.find("round 1 of 3: Trunc32SingleRVN1: started\n"), warmUp) << batch.err;
    EXPECT_EQ(batch.err.find("round 2 of 3: Trunc32SingleRVN1"), std::string::npos) << "no second validation: " << batch.err;
}

// Under rmUp the low probe hands -2147483648.0 to the x87 routine, which converts it: its
// truncation, as every correct routine gives, so the failure is by design and passes unless
// --strict; a routine that returns another value there fails for real.
TEST(BatchRunner, AFailureByDesignPassesUnlessStrictAndAWrongValueThereFails)
{
    const std::vector<std::string> rmUp{"--round", "rmUp", "--validate", "single", "--no-pause", "--quiet"};
    // The first two cases differ only in --strict, and with it the status goes from 0 to 1. The
    // third plants a routine that is wrong at the same probe, which gives status 1 without
    // --strict.
    const struct {
        const char* name;
        TTrunc32SingleFunction planted;   // none keeps the built-in
        bool strict;
        int status;
        bool byDesign;
    } cases[] = {
        {"the built-in", nullptr, false, 0, true},
        {"the built-in, --strict", nullptr, true, 1, true},
        {"2147483647 at -2^31", PlantedSingleWrongAtMinus2To31, false, 1, false},
    };
    for (const auto& c : cases) {
        RecordedSession runner;
        // Planted once the session exists and before the run, so that the run calls it.
        if (c.planted)
            Trunc32SingleFunction = c.planted;
        std::vector<std::string> arguments = rmUp;
        if (c.strict)
            arguments.push_back("--strict");
        const BatchResult batch = RunOn(runner.session, arguments);
        EXPECT_EQ(batch.out.value(0).section(u'\t', 1, 1), QStringLiteral("Failed")) << c.name << ": it stays Failed in the report";
        EXPECT_EQ(batch.status, c.status) << c.name << '\n' << batch.err;
        // The diagnosis goes to standard error even though --quiet is among the arguments.
        EXPECT_NE(batch.err.find("CheckSingleOverflowLow under Extended/rmUp"), std::string::npos) << c.name << '\n' << batch.err;
        // The two sides are compared as truth values: the remark must be there for the built-in,
        // with --strict or without, and must be absent for the planted routine, whose failure is
        // its own.
        EXPECT_EQ(batch.err.find("every correct routine fails here") != std::string::npos, c.byDesign) << c.name << '\n' << batch.err;
    }
}

TEST(BatchRunner, RoundAllRunsTheListUnderEachRoundingAndEndsWithTheGrid)
{
    RecordedSession runner;
    const BatchResult batch = RunOn(runner.session, {"--round", "all", "--validate", "single", "--quiet"});
    // Under rmUp and rmTruncate the low probe hands -2147483648.0 to the x87 routine, which converts it.
    const QStringList expected = {"Trunc32SingleRVN1\tPassed", "Trunc32SingleRVN1\tPassed", "Trunc32SingleRVN1\tFailed",
        "Trunc32SingleRVN1\tFailed", "",
        "                          Extended   Extended   Extended   Extended",
        "                          rmNearest  rmDown     rmUp       rmTruncate",
        "Trunc32SingleRVN1         Passed     Passed     Failed*    Failed*",
        "* fails by the design of the checks: every correct routine fails there (see the diagnosis);",
        "  not counted in the exit status unless --strict"};
    EXPECT_EQ(QString::fromStdString(batch.rawOut), expected.join(u'\n') + u'\n');
    // Two of the four lines say Failed, but both are failures by design, so the run still counts
    // as passed.
    EXPECT_EQ(batch.status, 0);
    // The run leaves the session on the last rounding it went through; it does not go back to the
    // one selected before.
    EXPECT_EQ(runner.session.SelectedText(SelectionGroup::Rounding), "rmTruncate");
}

// Text that does not convert is bad usage, found before any command runs; a value the candidate
// refuses is the error box's text and status 3.
TEST(BatchRunner, DevelopPrintsTheIFieldOrTheErrorBoxText)
{
    RecordedSession runner;
    // -2.5 becomes -2, cut towards zero where rounding down would give -3. The second value has
    // blanks on both sides, which are accepted, and cuts to 2147483647, the largest 32-bit
    // integer.
    const BatchResult good = RunOn(runner.session, {"--develop", "-2.5", "--develop", " 2147483647.5 "});
    EXPECT_EQ(good.out, (QStringList{QStringLiteral("-2"), QStringLiteral("2147483647")}));
    EXPECT_EQ(good.status, 0);

    const BatchResult bad = RunOn(runner.session, {"--develop", "1.5", "--develop", "12x"});
    EXPECT_TRUE(bad.out.isEmpty()) << "not even the first value's result";
    EXPECT_EQ(bad.err, "trunc32bench-batch: bad value for --develop: '12x' is not a valid floating point value\n"
                       "Try 'trunc32bench-batch --help'.\n");
    EXPECT_EQ(bad.status, ExitUsage);
    // The field still shows the result of the previous run. Had 1.5 been converted before 12x was
    // found to be bad, it would read 1.
    EXPECT_EQ(runner.resultField, QStringLiteral("2147483647"));

    // 1e10 is a valid number, so it passes the check of the words, but it lies beyond the 32-bit
    // range and the conversion itself refuses it.
    const BatchResult refused = RunOn(runner.session, {"--develop", "1e10"});
    EXPECT_TRUE(refused.out.isEmpty());
    EXPECT_EQ(refused.err, "trunc32bench-batch: Invalid floating point operation.\n");
    EXPECT_EQ(refused.status, ExitError);
}

// The executable itself: usage errors, and the information options.
BatchResult RunExecutable(const QStringList& arguments, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TRUNC32_BATCH_EXECUTABLE), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
        process.readAllStandardError().toStdString()};
}

TEST(BatchExecutable, BadUsageExitsWithTwoAndNamesTheWord)
{
    // In turn an unknown option, an unknown candidate, an option without its value, and one whose
    // value after the equals sign is empty. The last shows that --list does not excuse a bad word
    // beside it, and that the message names the option without the equals sign.
    const struct {
        QStringList arguments;
        std::string word;
    } cases[] = {
        {{QStringLiteral("--bogus")}, "'--bogus'"},
        {{QStringLiteral("--extended"), QStringLiteral("Trunc32Nothing")}, "'Trunc32Nothing'"},
        {{QStringLiteral("--round")}, "'--round'"},
        {{QStringLiteral("--output="), QStringLiteral("--list")}, "'--output'"},
    };
    for (const auto& c : cases) {
        const BatchResult result = RunExecutable(c.arguments);
        EXPECT_EQ(result.status, 2) << c.word;
        EXPECT_NE(result.err.find(c.word), std::string::npos) << result.err;
    }
}

TEST(BatchExecutable, PrintsVersionAndCatalogueWithoutADisplay)
{
    // As GNU programs print it: the program and its version on the first line.
    for (const QString& word : {QStringLiteral("--version"), QStringLiteral("-V")}) {
        const BatchResult version = RunExecutable({word});
        EXPECT_EQ(version.status, 0);
        // The Qt version is asked of the library this test runs with, so the runner must load the
        // same one.
        EXPECT_EQ(version.out, (QStringList{QStringLiteral("trunc32bench-batch 1.0.0.14"), QStringLiteral("Qt ") + qVersion()}));
    }
    const BatchResult help = RunExecutable({QStringLiteral("-h")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.value(0).startsWith("Usage: trunc32bench-batch")) << help.out.value(0).toStdString();
    const BatchResult list = RunExecutable({QStringLiteral("--list")});
    EXPECT_EQ(list.status, 0);
    // Counts the lines that are not empty, headings and candidates together; a built-in added to
    // or taken from the catalogue changes this number.
    EXPECT_EQ(list.out.size(), 14);
    EXPECT_TRUE(list.out.contains(QStringLiteral("  Trunc32DoubleRVNSSE2_2")));
    // 65541.9 tells truncation from rounding, which would give 65542.
    const BatchResult develop = RunExecutable({QStringLiteral("--develop"), QStringLiteral("65541.9")});
    EXPECT_EQ(develop.out, QStringList{QStringLiteral("65541")});
    EXPECT_EQ(develop.status, 0);
}

TEST(BatchExecutable, WritesNoFileItWasNotAskedForAndNothingButItsOwnLinesOnStandardError)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME is an empty folder, and without the XDG variables Qt derives its configuration path
    // from HOME. Settings or caches written there would show up in the listing below, which
    // includes hidden entries.
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    // The --clear that follows does not take back the 7 already printed.
    const BatchResult run = RunExecutable({QStringLiteral("--develop"), QStringLiteral("7.9"), QStringLiteral("--clear")}, environment);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, QStringList{QStringLiteral("7")});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST(BatchExecutable, DevelopTakesTheWholeValueHoweverLong)
{
    // The digits stand for 10 to the power -40001 and the exponent multiplies by 10 to the power
    // 40001, so the value is exactly 1. A reader that cut the text short would lose the final
    // digit or the exponent and get something else.
    const QString one = "0." + QString(40'000, u'0') + "1e40001";
    const BatchResult good = RunExecutable({QStringLiteral("--develop"), one});
    EXPECT_EQ(good.out, QStringList{QStringLiteral("1")});
    EXPECT_EQ(good.status, 0);

    // Blanks after a number are accepted, so only the x at the very end makes this text invalid.
    // Both finding it and quoting it in the message need the whole text.
    const QString invalid = '7' + QString(40'000, u' ') + 'x';
    const BatchResult bad = RunExecutable({QStringLiteral("--develop"), invalid});
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_EQ(QString::fromStdString(bad.err),
        "trunc32bench-batch: bad value for --develop: '" + invalid + "' is not a valid floating point value\nTry 'trunc32bench-batch --help'.\n");
    EXPECT_EQ(bad.status, 2);
}

// The environment with a German locale, whose decimal separator is a comma: the C library's
// compiled into a private folder (LOCPATH) when the machine has none; Qt's QLocale reads the
// variables alone. Empty when no such locale can be made.
std::optional<QProcessEnvironment> CommaLocale(const QTemporaryDir& folder)
{
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
        QStringLiteral("UTF-8"), folder.filePath(QStringLiteral("de_DE.UTF-8"))});
    if (!localedef.waitForFinished(60000) || localedef.exitStatus() != QProcess::NormalExit || localedef.exitCode() != 0)
        return std::nullopt;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LOCPATH"), folder.path());
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    return environment;
}

// A script's numbers are the C locale's whatever the environment says: --develop reads a dot, and
// the comparison's small times are written with one (the C library formats them); --locale asks
// for the environment's, as the window has.
TEST(BatchExecutable, NumbersAreTheCLocalesUnlessLocaleAsksForTheEnvironments)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::optional<QProcessEnvironment> german = CommaLocale(folder);
    if (!german) {
        ASSERT_NE(qEnvironmentVariable("CI"), QStringLiteral("true")) << "localedef cannot make de_DE.UTF-8 (the locales package)";
        GTEST_SKIP() << "localedef cannot make de_DE.UTF-8 (the locales package)";
    }
    const struct {
        QStringList arguments;
        int status;
        QStringList out;
    } cases[] = {
        {{"--develop", "1.5"}, 0, {"1"}},
        {{"--develop", "-2.5", "--develop", "1e1"}, 0, {"-2", "10"}},
        {{"--develop", "1,5"}, 2, {}},
        {{"--locale", "--develop", "1,5"}, 0, {"1"}},
        {{"--locale", "--develop", "1.5"}, 2, {}},
    };
    for (const auto& c : cases) {
        const BatchResult run = RunExecutable(c.arguments, *german);
        EXPECT_EQ(run.status, c.status) << c.arguments.join(u' ').toStdString() << "\n" << run.err;
        EXPECT_EQ(run.out, c.out) << c.arguments.join(u' ').toStdString();
    }

    const auto results = [&](const QString& name, const char* time) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray json = "{\"benchmarks\": [";
        for (int i = 0; i < 4; ++i)
            json += QByteArray(i ? "," : "") + "{\"run_name\": \"run\", \"run_type\": \"iteration\", \"real_time\": " + time + "}";
        file.write(json + "]}");
        return file.fileName();
    };
    const BatchResult compared = RunExecutable({"--compare", results("a.json", "0.00001"), results("b.json", "0.00002")}, *german);
    EXPECT_EQ(compared.status, 0) << compared.err;
    EXPECT_TRUE(compared.out.join(u'\n').contains(QStringLiteral("1.00e-05"))) << compared.out.join(u'\n').toStdString();
}

// The same usage text as for -h, but there it goes to standard output with status 0, as it was
// asked for.
TEST(BatchExecutable, NoWordsAtAllPrintsTheUsageOnStandardErrorAndExitsWithTwo)
{
    const BatchResult run = RunExecutable({});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_NE(run.err.find("Usage: trunc32bench-batch"), std::string::npos) << run.err;
}

// The name after --output is bytes: one that is not valid UTF-8 is created, or named in the
// error, exactly as given.
TEST(BatchExecutable, OutputNameIsUsedAsTheBytesGiven)
{
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    // The byte E9 opens a multi-byte sequence in UTF-8, and the letter or dot after it cannot
    // continue one, so the name is invalid. It is kept as a std::string and passed through
    // RunChild, since a QString could not carry the bytes unchanged.
    const std::string name = folder + "/r\xe9sum\xe9.txt";
    const ChildResult saved = RunChild({TRUNC32_BATCH_EXECUTABLE, "--clear", "--output", name});
    EXPECT_EQ(saved.status, 0) << saved.err;
    struct stat status;
    ASSERT_EQ(lstat(name.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    // The report is empty after --clear, and the file is created all the same.
    EXPECT_EQ(status.st_size, 0);
    // Nothing else, such as a name with U+FFFD in it; counted by readdir, as QDir skips names
    // that are not valid UTF-8.
    int entries = 0;
    DIR* listing = opendir(folder.c_str());
    // If the folder cannot be opened the loop is skipped and the count stays 0, which fails the
    // check below.
    while (listing && readdir(listing))
        ++entries;
    if (listing)
        closedir(listing);
    EXPECT_EQ(entries, 3) << "., .. and the report";
    unlink(name.c_str());   // QTemporaryDir cannot remove it

    const std::string missing = folder + "/missing/r\xe9sum\xe9.txt";
    const ChildResult failed = RunChild({TRUNC32_BATCH_EXECUTABLE, "--clear", "--output", missing});
    EXPECT_EQ(failed.status, 3);
    // The message shows the bytes that are not UTF-8 escaped, the file name as given otherwise.
    const std::string message = "trunc32bench-batch: Cannot create file " + folder + "/missing/r\\xe9sum\\xe9.txt: No such file or directory\n";
    EXPECT_EQ(failed.err, message);
}

// A FIFO stays a FIFO: the report goes through it to a reader that attaches after the runner
// has started.
TEST(BatchExecutable, OutputToAFifoReachesAReaderThatAttachesLater)
{
    QTemporaryDir dir;
    const std::string fifo = QFile::encodeName(dir.filePath("pipe")).toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader must exist before the child is started: opening a FIFO for writing blocks until
    // it has a reader, and RunChild returns only once the child has ended.
    FifoReader reader(fifo, std::chrono::milliseconds(300));
    const ChildResult run =
        RunChild({TRUNC32_BATCH_EXECUTABLE, "--validate", "single", "--no-pause", "--quiet", "--output", fifo});
    const QString read = QString::fromStdString(reader.Finish());

    // The pattern covers the whole text, so exactly one line may arrive, and it ends in CR LF,
    // unlike the lines on standard output.
    const QRegularExpression validationLine(QStringLiteral("^Trunc32SingleRVN1\t(Passed|Failed)\r\n$"));
    EXPECT_TRUE(validationLine.match(read).hasMatch()) << read.toStdString();
    EXPECT_EQ(run.status, read.contains(QLatin1String("Failed")) ? 1 : 0) << run.err;
    struct stat status;
    ASSERT_EQ(lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// A file that cannot be written fails the run at once, before a two-minute validation, and a
// FIFO is not opened by the check (it would wait for a reader).
TEST(BatchExecutable, AnOutputThatCannotBeWrittenFailsBeforeAnyCommandRuns)
{
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    ASSERT_EQ(mkdir((folder + "/locked").c_str(), 0555), 0);
    ASSERT_EQ(mkfifo((folder + "/pipe").c_str(), 0600), 0);
    // For root the locked folder is no obstacle, so that case then counts as accepted and takes
    // the short --clear run.
    const bool root = geteuid() == 0;   // root writes into a 0555 folder
    const struct {
        std::string output;
        bool refused;
        std::string reason;
    } cases[] = {
        {folder + "/missing/report.txt", true, "No such file or directory"},
        {folder + "/locked/report.txt", !root, "Permission denied"},
        {folder, true, "Is a directory"},
        {folder + "/report.txt", false, ""},
    };
    for (const auto& c : cases) {
        QElapsedTimer clock;
        clock.start();
        // A refused file would be refused before a long command; an accepted one is written at once.
        const ChildResult run = c.refused
            ? RunChild({TRUNC32_BATCH_EXECUTABLE, "--validate", "all", "--quiet", "--output", c.output})
            : RunChild({TRUNC32_BATCH_EXECUTABLE, "--clear", "--output", c.output});
        if (c.refused) {
            EXPECT_EQ(run.status, 3) << c.output;
            EXPECT_EQ(run.err, "trunc32bench-batch: Cannot create file " + c.output + ": " + c.reason + "\n");
            // Validating everything takes far longer than five seconds, so an early end shows that
            // no command ran first.
            EXPECT_LT(clock.elapsed(), 5'000) << "the check comes before the commands";
        } else {
            EXPECT_EQ(run.status, 0) << c.output << ": " << run.err;
        }
    }
    // The check itself neither opens the FIFO nor creates anything.
    EXPECT_NO_THROW(CheckReportTarget(QByteArray::fromStdString(folder + "/pipe")));
    EXPECT_NO_THROW(CheckReportTarget(QByteArray::fromStdString(folder + "/new.txt")));
    EXPECT_FALSE(QFile::exists(dir.filePath("new.txt")));
}

} // namespace

// The exit status comes from the run's results; where no failure is by design (those are pinned
// above), it is what the rule over the report's text gave: 1 when a line the run wrote has
// "Failed" for its second field.
struct StatusCase {
    const char* name;
    TTrunc32ExtendedFunction planted;   // in the Extended slot before the run; none keeps the built-in
    std::vector<std::string> arguments;
    int status;
};

// Makes GoogleTest show the case's name in its messages instead of the bytes of the struct.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class ExitStatusTest : public testing::TestWithParam<StatusCase> {};

// Checks the status twice, against the table and against the report text. The second tab-separated
// field is compared, so summary lines, which have no tabs, yield an empty field and are not
// counted.
TEST_P(ExitStatusTest, ComesFromTheResultsAndAgreesWithTheFailedLinesOfTheReport)
{
    const StatusCase& c = GetParam();
    RecordedSession runner;
    if (c.planted)
        Trunc32ExtendedFunction = c.planted;
    const BatchResult batch = RunOn(runner.session, c.arguments);
    const auto failedLines = std::count_if(batch.out.begin(), batch.out.end(),
        [](const QString& line) { return line.section(u'\t', 1, 1) == QLatin1String("Failed"); });
    EXPECT_EQ(batch.status, c.status) << batch.out.join(u'\n').toStdString();
    EXPECT_EQ(batch.status, failedLines > 0 ? 1 : 0);
}

// The names become the suffixes of the test names, so each must be unique and made of letters,
// digits or underscores. The two planted routines make a validation fail and a benchmark fail, and
// the last case has both commands in one run.
INSTANTIATE_TEST_SUITE_P(Runs, ExitStatusTest,
    testing::Values(
        StatusCase{"CorrectCandidatesEverywhere", nullptr, {"--validate", "extended", "--benchmark", "all", "--no-pause", "--quiet"}, 0},
        StatusCase{"AFailingCandidate", PlantedExtendedAccepts2To31, {"--validate", "extended", "--no-pause", "--quiet"}, 1},
        StatusCase{"AFailingBenchmark", OverflowsFrom2To20Extended, {"--benchmark", "extended", "--quiet"}, 1},
        StatusCase{"AFailingCandidateAndAFailingBenchmark", OverflowsFrom2To20Extended,
            {"--validate", "extended", "--benchmark", "extended", "--no-pause", "--quiet"}, 1}),
    [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

namespace {

// The routines are loaded before anything else happens: a bad one is a usage error with nothing
// on standard output, whether commands or --list follow; --help needs no routine loaded.
TEST(BatchExecutable, ABadRoutineIsStatusTwoBeforeAnyCommandOrTheList)
{
    // In turn a type that is not known, a type given without a file, and a contract that is not
    // known. Each word is refused for its form, whichever command stands beside it.
    const struct {
        QStringList arguments;
        std::string word;
    } cases[] = {
        {{"--routine", "quad=cast.c", "--develop", "1"}, "quad=cast.c"},
        {{"--list", "--routine", "double"}, "double"},
        {{"--routine", "double=cast.c,contract=sometimes", "--validate", "double"}, "sometimes"},
    };
    for (const auto& c : cases) {
        const BatchResult result = RunExecutable(c.arguments);
        EXPECT_EQ(result.status, ExitUsage) << c.word << ": " << result.err;
        EXPECT_TRUE(result.out.isEmpty()) << c.word << ": " << result.out.join(u'|').toStdString();
        // rfind with position 0 looks at the start alone, so the message must be the first thing
        // written, with nothing ahead of it.
        EXPECT_EQ(result.err.rfind("trunc32bench-batch: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.word), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("Try 'trunc32bench-batch --help'."), std::string::npos) << result.err;
    }
    // The same bad routine as in the first case, now beside --help, which is answered with status
    // 0.
    const BatchResult help = RunExecutable({"--help", "--routine", "quad=cast.c"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_TRUE(help.out.join(u'\n').contains("--routine <type=file[:symbol][,contract=c]>")) << help.out.join(u'\n').toStdString();
}

TEST(BatchRunner, TheListShowsALoadedRoutinesFileSymbolContractAndCode)
{
    const LoadedCandidate loaded("my_cast", RecordingDouble, "examples/cast.c", "indefinite");
    std::ostringstream out;
    PrintCatalogue(out);
    // The address differs from run to run, so the expected range is built from the function's own
    // address. It ends 0x40 further on: a start of 0x1000 would read 0x1000-0x1040.
    const auto begin = reinterpret_cast<std::uintptr_t>(RecordingDouble);
    const std::string line = "  my_cast  file examples/cast.c, symbol my_cast, contract indefinite, code "
        + QStringLiteral("0x%1-0x%2").arg(begin, 0, 16).arg(begin + 0x40, 0, 16).toStdString() + "\n";
    // The search text includes the lines around it, which pins the place too: a loaded double
    // routine comes straight after the last built-in of its type and before the Single heading.
    EXPECT_NE(out.str().find("  Trunc32DoubleGYBSSE3\n" + line + "Single\n"), std::string::npos) << out.str();
}

// A kernel added to the table is recorded as the shipped ones are: each of its runs an entry
// under the candidate it timed, with the kernel's own steps and score.
TEST(BatchRunner, BenchmarkAllRecordsAKernelAddedToTheTable)
{
    RecordedSession runner;
    const ExtraSingleKernel extra;
    const BatchResult batch = RunOn(runner.session, {"--benchmark", "all", "--quiet", "--format", "json"});
    ASSERT_EQ(batch.status, 0) << batch.err;

    // It ran once on each entry of the Single catalogue, in order.
    const auto& entries = Candidates().Of(InputType::Single);
    const std::vector<ExtraSingleKernel::Run>& runs = ExtraSingleKernel::Runs();
    ASSERT_EQ(runs.size(), entries.size());
    QStringList expected;
    for (std::size_t i = 0; i < runs.size(); ++i)
        expected.append(QStringLiteral("%1 %2").arg(QString::fromStdString(entries[i].name)).arg(runs[i].score));
    QStringList recorded;
    const QJsonArray benchmarks = QJsonDocument::fromJson(QByteArray::fromStdString(batch.rawOut)).object()["benchmarks"].toArray();
    for (const QJsonValue& entry : benchmarks)
        if (entry["run_type"] == "iteration" && entry["iterations"].toDouble() == ExtraSingleKernel::Steps) {
            EXPECT_EQ(entry["type"], "Single");
            EXPECT_FALSE(entry["reference"].toBool());
            recorded.append(QStringLiteral("%1 %2").arg(entry["candidate"].toString()).arg(entry["score"].toDouble()));
        }
    EXPECT_EQ(recorded, expected);
}

} // namespace
