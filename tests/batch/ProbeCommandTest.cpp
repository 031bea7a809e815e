/*
 * Runs --probe commands in the test's own process and checks the exit status and text that come
 * back. A test's word list goes through the option parser and, when that accepts it, through the
 * batch runner on a fresh recorded session. Where a disagreement is needed, a routine with a
 * planted wrong answer is loaded for one scope. Bad values are checked on the parser's message,
 * since the runner is not reached.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "batch/BatchOptions.h"
#include "batch/BatchRunner.h"
#include "batch/RunStatus.h"
#include "tests/support/LoadedCandidate.h"
#include "tests/support/SessionFixture.h"
#include "tests/validation/PlantedRoutines.h"

using namespace trunc32;

namespace {

struct Probed {
    int status;
    std::string out;
    std::string err;
};

// A refusal by the parser is turned into the usage status with its message as err, so callers read
// both kinds of failure from one struct. Nothing is run in that case and out stays empty.
Probed Probe(const std::vector<std::string>& arguments)
{
    const auto parsed = ParseBatchOptions(arguments);
    if (!std::holds_alternative<BatchOptions>(parsed))
        return {ExitUsage, {}, std::get<UsageError>(parsed).message};
    RecordedSession runner;
    std::ostringstream out, err;
    const int status = RunBatch(runner.session, std::get<BatchOptions>(parsed), out, err);
    return {status, out.str(), err.str()};
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A double routine wrong on one NaN alone, in the registry under its contract for the test.
struct WrongOnANaN {
    explicit WrongOnANaN(const char* contract) : loaded("wrong_on_nan", PlantedDoubleWrongAtBits, "wrong.c", contract)
    {
        // A negative quiet NaN with payload 1, the input on which the routine answers 7.
        PlantedWrongBits = {0xFFF8000000000001u, 0};
    }
    LoadedCandidate loaded;
};

TEST(Probe, PrintsBothResultsTheFlagsAndTheVerdictForEachTypeFromDecimalsOrBits)
{
    // The lines are fragments looked for anywhere in the output. In the -7.5 case 0xC001 is the
    // sign with exponent 0x4001, two above the bias 0x3FFF, and the rest is 1.875, so 1.875 * 4 =
    // 7.5; rmDown must still give -7, not -8. An expected refusal leaves the run passed.
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> lines;
    } cases[] = {
        {{"--probe", "double", "1.5"},
            {"Probe of Trunc32DoubleRVN1 (contract raise) under Extended/rmNearest: input 1.5000000000000000e+00 (0x3FF8000000000000)\n",
                "  TruncDoubleRTL and the contract: 1\n", "  Trunc32DoubleRVN1: 1; flags raised: inexact\n", "  verdict: agrees\n"}},
        {{"--probe", "double", "0xFFF0000000000000"},
            {"input infinity (negative) (0xFFF0000000000000)", "and the contract: refused (invalid operation)\n",
                "flags raised: invalid\n", "  verdict: both refused\n"}},
        {{"--round", "rmDown", "--probe", "extended", "-7.5"},
            {"under Extended/rmDown: input -7.50000000000000000000e+00 (0xC001F000000000000000)", "Trunc32ExtendedRVN1: -7;"}},
        {{"--probe", "extended", "0x00008000000000000000"}, {"input pseudo-denormal (positive) (0x00008000000000000000)", "verdict: agrees"}},
        {{"--single", "Trunc32SingleRVNSSE_2", "--probe", "single", "-2147483648"},
            {"Trunc32SingleRVNSSE_2: refused (Integer owerflow); flags raised: none\n", "verdict: refused by design"}},
    };
    for (const auto& c : cases) {
        const Probed run = Probe(c.arguments);
        EXPECT_EQ(run.status, ExitPassed) << c.arguments.back() << run.err;
        for (const std::string& line : c.lines)
            EXPECT_TRUE(Holds(run.out, line)) << line << " in\n" << run.out;
    }
}

// A disagreement is exit status 1, in the text and in the document; the contract says what a
// refused input should give.
TEST(Probe, ADisagreementIsStatusOneAndAnEntryThatDoesNotAgree)
{
    {
        const WrongOnANaN planted("raise");
        const Probed run = Probe({"--double", "wrong_on_nan", "--probe", "double", "0xFFF8000000000001"});
        EXPECT_EQ(run.status, ExitFailed) << run.err;
        EXPECT_TRUE(Holds(run.out, "input NaN (quiet, negative, payload 0x1) (0xFFF8000000000001)")) << run.out;
        EXPECT_TRUE(Holds(run.out, "  wrong_on_nan: 7; flags raised: none\n  verdict: disagrees\n")) << run.out;
    }
    {
        const WrongOnANaN planted("saturate");
        // The sign bit is clear here, so this is not the planted input: the disagreement comes
        // from the saturate contract expecting another answer.
        const Probed run = Probe({"--double", "wrong_on_nan", "--probe", "double", "0x7FF8000000000001", "--format", "json", "--quiet"});
        EXPECT_EQ(run.status, ExitFailed) << run.err;
        const QJsonArray probes = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object()["probes"].toArray();
        // Output that is not one JSON document parses to an empty object, which ends the test here
        // rather than at probes[0].
        ASSERT_EQ(probes.size(), 1) << run.out;
        const QJsonObject probe = probes[0].toObject();
        EXPECT_EQ(probe["contract"].toString(), "saturate");
        EXPECT_TRUE(probe["expected"].toString().contains("(contract saturate)")) << run.out;
        EXPECT_EQ(probe["result"].toString(), "refused (invalid operation), returning -2147483648");
        // The default is true so that a missing field fails too.
        EXPECT_EQ(probe["agrees"].toBool(true), false);
    }
}

TEST(Probe, AValueThatIsNoInputOfTheTypeIsBadUsage)
{
    // Bits need the type's full width: 8 digits for single, 16 for double, 20 for extended.
    // 0x3FC000000 has 9. The last list leaves the value out.
    for (const std::vector<std::string>& value : std::vector<std::vector<std::string>>{
             {"double", "1,5"}, {"double", "0x3FF8"}, {"extended", "0x3FF8000000000000"}, {"single", "0x3FC000000"}, {"quad", "1"},
             {"single", "twelve"}, {"double"}}) {
        std::vector<std::string> arguments{"--probe"};
        arguments.insert(arguments.end(), value.begin(), value.end());
        const Probed run = Probe(arguments);
        EXPECT_EQ(run.status, ExitUsage) << value.back();
        EXPECT_TRUE(Holds(run.err, "for --probe; accepted:")) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

} // namespace
