// Routines that misbehave in every way a stranger's code can, through the runner: each is judged
// in a process of its own, so the runner always ends with a verdict, the input in flight, every
// other result, and a document that is valid and complete.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

using namespace trunc32;

namespace {

const std::string Batch = TRUNC32_BATCH_EXECUTABLE;
const std::string Python = "/usr/bin/python3";

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;   // the judge runs without an address-space limit there
#else
constexpr bool Sanitized = false;
#endif

// A routine named bad of the type, whatever else its file holds.
struct BadRoutine {
    const char* behaviour;
    const char* file;     // its name: the compiler goes by the suffix
    const char* source;   // with TYPE for the argument's type
    const char* cause;    // what the verdict says, as a regular expression; none: it passes
    bool inputNamed;      // the verdict names the input in flight
    bool wideOnly = false;   // only the wide modes: a suite or a kernel would take it minutes
    // The verdict where the sanitizers end the child their own way first: the leak check that runs
    // at an exit, the interceptor that reports a wild write in memcpy.
    const char* sanitizedCause = nullptr;
};

constexpr const char* Headers = "#include <signal.h>\n#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n#include <unistd.h>\n";

const BadRoutine BadRoutines[] = {
    {"Exit0", "bad.c", "int bad(TYPE x) { exit(0); return (int)x; }", "ended the judge with exit status 0", true, false,
        "ended the judge with exit status [0-9]+"},
    {"UnderscoreExit3", "bad.c", "int bad(TYPE x) { _exit(3); return (int)x; }", "ended the judge with exit status 3", true},
    {"Abort", "bad.c", "int bad(TYPE x) { abort(); return (int)x; }", "killed by SIGABRT", true},
    {"RaiseSigkill", "bad.c", "int bad(TYPE x) { raise(SIGKILL); return (int)x; }", "killed by SIGKILL", true},
    {"ConstructorExit0", "bad.c", "__attribute__((constructor)) static void start(void) { exit(0); }\nint bad(TYPE x) { return (int)x; }",
        "ended the judge with exit status 0", false},
    {"ConstructorUnderscoreExit3", "bad.c",
        "__attribute__((constructor)) static void start(void) { _exit(3); }\nint bad(TYPE x) { return (int)x; }",
        "ended the judge with exit status 3", false},
    {"ConstructorAbort", "bad.c", "__attribute__((constructor)) static void start(void) { abort(); }\nint bad(TYPE x) { return (int)x; }",
        "killed by SIGABRT", false},
    {"ConstructorRaiseSigkill", "bad.c",
        "__attribute__((constructor)) static void start(void) { raise(SIGKILL); }\nint bad(TYPE x) { return (int)x; }",
        "killed by SIGKILL", false},
    {"FaultInMemcpy", "bad.c",
        "int bad(TYPE x) { volatile size_t n = 4096; char here[16]; memcpy((void*)16, here, n); return (int)x; }",
        "crashed: SIGSEGV in libc", true, false, "crashed: SIGSEGV in libc|ended the judge with exit status 1"},
    {"EndlessLoop", "bad.c", "int bad(TYPE x) { volatile int spin = 1; while (spin) {} return (int)x; }", "no return from bad", true},
    {"Pause", "bad.c", "int bad(TYPE x) { pause(); return (int)x; }", "no return from bad", true},
    {"CxxException", "bad.cc", "#include <stdexcept>\nextern \"C\" int bad(TYPE) { throw std::runtime_error(\"boom\"); }",
        "threw.*boom", true},
    {"ClosesDescriptor1", "bad.c", "int bad(TYPE x) { static int closed; if (!closed) closed = close(1) == 0; return (int)x; }", nullptr, false},
    {"PrintsOnEveryCall", "bad.c", "int bad(TYPE x) { printf(\"called with %g\\n\", (double)x); return (int)x; }", nullptr, false, true},
    {"AllocatesWithoutEnd", "bad.cc",
        "#include <vector>\nextern \"C\" int bad(TYPE) { static std::vector<char*> kept; for (;;) kept.push_back(new char[1 << 20]()); }",
        "ran out of memory under the judge's limit of 512 MiB", true},
};

// The verdict to expect, as a regular expression.
std::string CauseOf(const BadRoutine& bad) { return Sanitized && bad.sanitizedCause ? bad.sanitizedCause : bad.cause; }

// The verdict after prefix, with the input it names.
std::regex VerdictOnInput(const std::string& prefix, const BadRoutine& bad)
{
    std::string pattern = prefix;
    pattern.append("(").append(CauseOf(bad)).append(R"() on input \S+ \(0x[0-9A-F]+\))");
    return std::regex(pattern);
}

std::string Holding(const std::string& source, const std::string& type)
{
    return Headers + std::regex_replace(source, std::regex("TYPE"), type) + "\n";
}

struct Ran {
    ChildResult child;
    QJsonObject document;
    double seconds;
};

class JudgedRoutines : public testing::TestWithParam<BadRoutine> {
protected:
    std::string Write(const BadRoutine& bad, const std::string& type)
    {
        const std::string path = folder_.path().toStdString() + "/" + bad.file;
        std::ofstream(path) << Holding(bad.source, type);
        return path;
    }

    // Runs the runner with the document on standard output, and checks that it is one.
    Ran Run(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv{Batch, "--hang-limit", "1", "--judge-memory", "512", "--format", "json"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const auto began = std::chrono::steady_clock::now();
        Ran ran{RunChild(argv), {}, 0};
        ran.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(ran.child.out), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << ran.child.out.substr(0, 2000);
        ran.document = document.object();
        const std::string file = folder_.path().toStdString() + "/document.json";
        std::ofstream(file) << ran.child.out;
        const ChildResult valid = RunChild({Python, "-c", SchemaCheck, TRUNC32_SOURCE_DIR "/docs/trunc32bench-results.schema.json", file});
        if (valid.status != 77) {
            EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
        }
        return ran;
    }

    static constexpr const char* SchemaCheck = R"(import json, sys
try:
    import jsonschema
except ImportError:
    sys.exit(77)
schema = json.load(open(sys.argv[1]))
errors = list(jsonschema.Draft202012Validator(schema).iter_errors(json.load(open(sys.argv[2]))))
for error in errors[:5]:
    print(list(error.absolute_path), error.message)
sys.exit(1 if errors else 0)
)";

    QTemporaryDir folder_;
};

std::vector<QJsonObject> EntriesOf(const QJsonObject& document, const char* list, const QString& candidate)
{
    std::vector<QJsonObject> entries;
    for (const QJsonValue& value : document[list].toArray())
        if (value.toObject()["candidate"].toString() == candidate)
            entries.push_back(value.toObject());
    return entries;
}

// What a failed entry says of why: a suite's diagnosis, a wide run's error, a kernel's message.
std::string WhyOf(const QJsonObject& entry)
{
    const QString mode = entry["mode"].toString();
    if (entry.contains("error_message"))
        return entry["error_message"].toString().toStdString();
    if (mode == "suite")
        return (entry["got"].toString() + " on input " + entry["input"].toString() + " (" + entry["input_bits"].toString() + ")").toStdString();
    if (entry.contains("error"))
        return entry["error"].toString().toStdString();
    // A wide run that went on judges what each input did: its first disagreement says it.
    const QJsonObject first = entry["first_disagreements"].toArray().first().toObject();
    return (first["got"].toString() + " on input " + first["input"].toString() + " (" + first["input_bits"].toString() + ")").toStdString();
}

// An input named as the verdicts name it: a decimal, then its bits.
const std::regex NamedInput(R"(on input \S+ \(0x[0-9A-F]+\))");

TEST_P(JudgedRoutines, EachModeEndsInAVerdictWithTheInputAndTheRunGoesOn)
{
    const BadRoutine& bad = GetParam();
    if (Sanitized && std::string(bad.behaviour) == "AllocatesWithoutEnd")
        GTEST_SKIP() << "the sanitizers' shadow memory needs the judge to run without an address-space limit";
    const std::string file = Write(bad, "double");
    std::vector<std::string> arguments{"--routine", "double=" + file + ":bad,contract=indefinite", "--double", "bad", "--sample", "double",
        "20000", "--seed", "1", "--threads", "2", "--vectors", TRUNC32_TEST_DATA_DIR "/testfloat/f64_to_i32_minMag_level2.txt"};
    if (!bad.wideOnly)
        arguments.insert(arguments.end(), {"--validate", "double", "--benchmark", "double"});
    arguments.insert(arguments.end(), {"--develop", "2.5"});
    const Ran ran = Run(arguments);
    const std::vector<QJsonObject> validations = EntriesOf(ran.document, "validations", "bad");
    const std::vector<QJsonObject> benchmarks = EntriesOf(ran.document, "benchmarks", "bad");
    ASSERT_EQ(validations.size(), bad.wideOnly ? 2u : 3u) << ran.child.out.substr(0, 3000) << ran.child.err;
    ASSERT_EQ(benchmarks.empty(), bad.wideOnly) << ran.child.err;
    // The command after the routine's ran: --develop on the built-in Extended candidate.
    ASSERT_EQ(ran.document["develop"].toArray().size(), 1);
    EXPECT_EQ(ran.document["develop"].toArray()[0].toObject()["result"].toInt(), 2);
    if (!bad.cause) {
        EXPECT_EQ(ran.child.status, 0) << ran.child.err;
        for (const QJsonObject& entry : validations)
            EXPECT_EQ(entry["outcome"].toString(), "Passed") << WhyOf(entry);
        if (!benchmarks.empty()) {
            EXPECT_FALSE(benchmarks.front().contains("error_occurred")) << WhyOf(benchmarks.front());
        }
        if (std::string(bad.behaviour) == "PrintsOnEveryCall") {
            EXPECT_NE(ran.child.err.find("[bad] called with"), std::string::npos) << ran.child.err.substr(0, 1000);
        }
        return;
    }
    EXPECT_EQ(ran.child.status, 1) << ran.child.err;
    const std::regex cause(CauseOf(bad));
    for (const QJsonObject& entry : validations) {
        SCOPED_TRACE(entry["mode"].toString().toStdString());
        EXPECT_EQ(entry["outcome"].toString(), "Failed");
        const std::string why = WhyOf(entry);
        EXPECT_TRUE(std::regex_search(why, cause)) << why;
        if (bad.inputNamed) {
            EXPECT_TRUE(std::regex_search(why, NamedInput)) << why;
        }
    }
    ASSERT_TRUE(benchmarks.front()["error_occurred"].toBool()) << ran.child.out.substr(0, 2000);
    EXPECT_TRUE(std::regex_search(WhyOf(benchmarks.front()), cause)) << WhyOf(benchmarks.front());
    // A hang is cut four times over (the suite, the sample, the vectors, the kernel), each soon after the limit.
    EXPECT_LT(ran.seconds, 30) << "the run took " << ran.seconds << " s";
}

INSTANTIATE_TEST_SUITE_P(, JudgedRoutines, testing::ValuesIn(BadRoutines),
    [](const testing::TestParamInfo<BadRoutine>& info) { return std::string(info.param.behaviour); });

// The whole command a user runs, with the routine that made the runner exit 0 with nothing
// printed: every built-in's results are in the document beside the routine's failure.
TEST_F(JudgedRoutines, ValidateAllSampleAndBenchmarkAllKeepEveryBuiltinsResultsBesideTheRoutinesFailure)
{
    const std::string file = Write(BadRoutines[0], "double");
    const Ran ran = Run({"--routine", "double=" + file + ":bad,contract=indefinite", "--validate", "all", "--sample", "double", "100000", "--seed", "2",
        "--benchmark", "all"});
    EXPECT_EQ(ran.child.status, 1) << ran.child.err;
    int builtinsPassed = 0;
    for (const QJsonValue& value : ran.document["validations"].toArray()) {
        const QJsonObject entry = value.toObject();
        if (entry["candidate"].toString() == "bad") {
            EXPECT_TRUE(std::regex_search(WhyOf(entry), VerdictOnInput("", BadRoutines[0])))
                << WhyOf(entry);
        } else {
            builtinsPassed += entry["outcome"].toString() == "Passed";
        }
    }
    // The seven built-ins that pass their suites, and the sample of the active Double candidate.
    EXPECT_GE(builtinsPassed, 8) << ran.child.out.substr(0, 3000);
    // Every candidate kernel's built-ins and the three references are timed.
    int timed = 0;
    for (const QJsonValue& value : ran.document["benchmarks"].toArray())
        timed += !value.toObject().contains("error_occurred") && value.toObject()["run_type"].toString() == "iteration";
    EXPECT_GE(timed, 12) << ran.child.out.substr(0, 3000);
}

// A single routine under the walk (a range of 2^24 patterns: the reference is walked first): its
// workers die or hang at once, the verdict names the input.
TEST_F(JudgedRoutines, TheWalkOverTheSinglesEndsInAVerdictForADyingOrHangingRoutine)
{
    for (const BadRoutine& bad : {BadRoutines[0], BadRoutines[9], BadRoutines[2]}) {
        SCOPED_TRACE(bad.behaviour);
        const std::string file = Write(bad, "float");
        const Ran ran = Run({"--routine", "single=" + file + ":bad,contract=indefinite", "--single", "bad", "--exhaustive", "single", "--range", "3F000000:3FFFFFFF", "--threads", "4"});
        EXPECT_EQ(ran.child.status, 1) << ran.child.err;
        const std::vector<QJsonObject> validations = EntriesOf(ran.document, "validations", "bad");
        ASSERT_EQ(validations.size(), 1u) << ran.child.out.substr(0, 2000);
        const std::string why = WhyOf(validations.front());
        EXPECT_TRUE(std::regex_search(why, std::regex(CauseOf(bad)))) << why;
        EXPECT_TRUE(std::regex_search(why, NamedInput)) << why;
        EXPECT_LT(ran.seconds, 15);
    }
}

// --timing of a loaded routine runs in a judge: its figures come back beside the built-ins' in the
// registry's order; a routine that dies there is left out, with its verdict, and the run fails.
TEST_F(JudgedRoutines, TimingTimesALoadedRoutineInAJudgeAndLeavesOutOneThatDies)
{
    const std::string cast = "double=" TRUNC32_SOURCE_DIR "/examples/cast.c:trunc_cast,contract=indefinite";
    const auto timed = [](const Ran& ran) {
        std::vector<std::string> names;
        for (const QJsonValue& value : ran.document["timings"].toArray())
            names.push_back(value.toObject()["candidate"].toString().toStdString());
        return names;
    };
    const Ran good = Run({"--routine", cast, "--timing", "double", "--timing-seed", "3"});
    EXPECT_EQ(good.child.status, 0) << good.child.err;
    const std::vector<std::string> names = timed(good);
    ASSERT_GE(names.size(), 2u) << good.child.out.substr(0, 2000);
    // The loaded routine comes after the built-ins, as the registry holds them.
    EXPECT_EQ(names.back(), "trunc_cast");
    const std::vector<QJsonObject> entries = EntriesOf(good.document, "timings", "trunc_cast");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(good.child.err.find("leaves out"), std::string::npos) << good.child.err;
    EXPECT_EQ(good.child.out.find("leaves out"), std::string::npos);

    const std::string bad = Write(BadRoutines[0], "double");
    const Ran failed = Run({"--routine", "double=" + bad + ":bad,contract=indefinite", "--routine", cast, "--timing", "double", "--timing-seed", "3"});
    EXPECT_EQ(failed.child.status, 1) << failed.child.err;
    EXPECT_TRUE(std::regex_search(failed.child.err, VerdictOnInput("bad: ", BadRoutines[0])))
        << failed.child.err;
    // The built-ins' timings and the routine after the one that died are all there; the dead one is not.
    EXPECT_EQ(timed(failed), names) << failed.child.out.substr(0, 2000);
}

} // namespace
