// --compare on files no runner wrote: impossible times left out by name, extreme but valid times
// shown in the table's width, and names that would drive a terminal shown as text; and by ratio,
// each round divided by its own reference's.

#include <gtest/gtest.h>

#include <QStringList>

#include "fpcontrol/Exception.h"
#include "results/Comparison.h"
#include "results/JsonReport.h"
#include "tests/results/ScriptedRuns.h"

using namespace trunc32;

namespace {

// Joins the pairs into the smallest JSON the reader takes for benchmark results. The second string
// of a pair goes in as bare JSON text, not as a double, so that spellings such as -0.0 and 1e308
// reach the parser unchanged. The name is not escaped here, which lets a test pass a JSON escape
// through. Both go into one arg call, so a percent sign with a digit in a name is not filled in a
// second time.
QByteArray Entries(const std::vector<std::pair<QString, QString>>& entries)
{
    QByteArray json = "{\"benchmarks\": [";
    for (std::size_t i = 0; i < entries.size(); ++i)
        json += (i ? "," : "") + QStringLiteral("{\"run_name\": \"%1\", \"run_type\": \"iteration\", \"real_time\": %2}")
                                     .arg(entries[i].first, entries[i].second)
                                     .toUtf8();
    return json + "]}";
}

// Each run name four times with the same time, so that each gets a verdict.
QByteArray FourEach(const std::vector<std::pair<QString, QString>>& runs)
{
    std::vector<std::pair<QString, QString>> entries;
    // The four copies stay together and the runs keep their order, so run n owns entries 4n to 4n
    // + 3. The tests below rely on this when they look at messages 4 and 8.
    for (const auto& run : runs)
        entries.insert(entries.end(), 4, run);
    return Entries(entries);
}

TEST(ComparisonOnHostileData, TimesThatAreNotFiniteAndPositiveAreLeftOutByTheEntrysName)
{
    const ComparedFile file = ReadComparedFile("odd.json", FourEach({{"negative", "-1"}, {"zero", "0"}, {"minus zero", "-0.0"},
        {"huge", "1e308"}, {"tiny", "5e-324"}, {"plain", "12.5"}}));
    QStringList kept;
    for (const auto& [name, times] : file.runs)
        kept << name;
    // A run whose entries were all refused has no place in the list, not an empty one, and the
    // rest stay in the file's order.
    EXPECT_EQ(kept, (QStringList{"huge", "tiny", "plain"}));
    // An assertion that stops the test, since the lines below index up to 8. There is one message
    // per refused entry, not per run: 3 runs of 4 give 12.
    ASSERT_EQ(file.refused.size(), 12u) << "each of the four entries of negative, zero and minus zero";
    EXPECT_EQ(file.refused.front(), "'odd.json': run 'negative' left out: a time of -1 ns, not finite and positive");
    EXPECT_TRUE(file.refused[4].contains("run 'zero'")) << file.refused[4].toStdString();
    EXPECT_TRUE(file.refused[8].contains("run 'minus zero'")) << file.refused[8].toStdString();
}

TEST(ComparisonOnHostileData, AFileWithNoUsableEntryIsAnError)
{
    // Two ways to end with nothing: entries that are there but all refused, and a list that is
    // empty from the start. Both must give the same message.
    for (const QByteArray& json : {FourEach({{"negative", "-1"}, {"zero", "0"}}), QByteArray("{\"benchmarks\": []}")}) {
        try {
            ReadComparedFile("none.json", json);
            // This records a failure without throwing, so the handler below does not catch it.
            ADD_FAILURE() << "accepted " << json.toStdString();
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), "'none.json' holds no usable benchmark results");
        }
    }
}

TEST(ComparisonOnHostileData, ExtremeTimesGiveFiniteMediansInTheColumnsWidthAndEscapedNames)
{
    // The doubled backslash leaves the escape to the JSON parser, so the run's name holds a real
    // ESC and BEL once it is read, not the six characters of their spelling.
    const std::vector<ComparedFile> files{
        ReadComparedFile("a.json", FourEach({{"huge", "1e308"}, {"tiny", "5e-324"}, {"esc\\u001b[2Jred\\u0007", "2"}})),
        ReadComparedFile("b\xef\xbf\xbd.json", FourEach({{"huge", "1.7e308"}, {"tiny", "1e-300"}, {"esc\\u001b[2Jred\\u0007", "2"}}))};
    const std::vector<ComparedRow> rows = Compare(files);
    ASSERT_EQ(rows.size(), 3u);
    // With an even count the median lies between the two middle times. Adding these first would
    // give 2e308, beyond a double's largest value of about 1.8e308, and so infinity.
    EXPECT_EQ(*rows[0].cells[0].median, 1e308) << "four times of 1e308: their median, not an overflow";
    EXPECT_EQ(*rows[0].cells[1].median, 1.7e308);
    // The opposite trap: this is the smallest positive double, and half of it rounds to 0, so
    // halving both middle times before adding them would give 0.
    EXPECT_EQ(*rows[1].cells[0].median, 5e-324);

    const QString table = ComparisonTable(files, rows);
    EXPECT_FALSE(table.contains(QChar(0x1B)) || table.contains(QChar(0x07))) << "a control character reached the table";
    const QStringList lines = table.split(u'\n');
    ASSERT_GE(lines.size(), 6);
    // The name field is 44 wide, then two spaces and each file's median right-aligned in 12.
    const struct {
        int line;
        QString name, median1, median2;
    } expected[] = {
        {3, "huge", "1.00e+308", "1.70e+308"},
        {4, "tiny", "4.94e-324", "1.00e-300"},
        {5, "esc\\x1b[2Jred\\x07", "2.00", "2.00"},
    };
    for (const auto& e : expected) {
        const QString& line = lines[e.line];
        EXPECT_EQ(line.left(44).trimmed(), e.name) << line.toStdString();
        // Column 46 is the 44 of the name and the two spaces. A median of nine characters, such as
        // 1.00e+308, has three spaces before it in its field of 12.
        EXPECT_EQ(line.mid(46, 12), e.median1.rightJustified(12)) << line.toStdString();
        // The first median ends at 58, so the search for the second begins there. Its exact column
        // is left open, but it may not touch the first. A median that is not found gives -1 and
        // fails the same check.
        const qsizetype second = line.indexOf(e.median2.rightJustified(12), 58);
        EXPECT_GT(second, 58) << line.toStdString();
    }
    EXPECT_TRUE(lines[3].contains(" 1.700 ")) << "a ratio in range keeps its three decimals: " << lines[3].toStdString();
    // The divisor is the stored 4.94e-324, not the 5e-324 that was written: 1e-300 over it is
    // 2.02e+23, where 5e-324 would give 2.00e+23.
    EXPECT_TRUE(lines[4].contains(" 2.02e+23 ")) << "one beyond it, three significant digits: " << lines[4].toStdString();
}

TEST(ComparisonOnHostileData, NumbersHaveThreeSignificantDigitsInAtMostNineCharacters)
{
    // The pairs sit on both sides of each change of notation. 0.00123 stays plain while 0.000999
    // takes an exponent; 999.4 rounds to 999, but 999.6 rounds to 1000, which needs a fourth digit
    // and becomes 1.00e+03. The longest form, with a three-digit exponent, has nine characters.
    const std::pair<double, const char*> cases[] = {{5e-324, "4.94e-324"}, {1e308, "1.00e+308"}, {0.000999, "9.99e-04"},
        {0.00123, "0.00123"}, {12.345, "12.3"}, {8, "8.00"}, {999.4, "999"}, {999.6, "1.00e+03"}, {123456, "1.23e+05"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ThreeSignificant(value), text) << value;
}

TEST(ComparisonOnHostileData, PrintableNamesEscapeControlCharactersAndTheBytesOfAWordThatIsNotUtf8)
{
    EXPECT_EQ(PrintableName(QStringLiteral("a\tb\x1b[0m\x7f")), "a\\x09b\\x1b[0m\\x7f");
    // The character is joined on by itself because a literal would read the digits 31 after it as
    // part of the same hexadecimal escape.
    EXPECT_EQ(PrintableName(QString(QChar(0x9B)) + "31m"), "\\x9b31m") << "the C1 introducer of a control sequence";
    // A byte that could not be decoded stands in the string as the lone surrogate 0xDC00 plus the
    // byte, so 0xDCFF is printed as the byte ff.
    EXPECT_EQ(PrintableName(QString("b") + QChar(0xDCFF) + ".json"), "b\\xff.json");
    EXPECT_EQ(PrintableName(QStringLiteral("Trunc32DoubleMWT/Extended/rmNearest \u00e9")), "Trunc32DoubleMWT/Extended/rmNearest \u00e9");
}

// A candidate over its reference round by round, in its own setting: never another round's or
// setting's reference, the references themselves left out, a candidate without one named.
TEST(ComparisonByRatio, EachRoundIsDividedByTheReferenceOfItsTypeSettingAndRound)
{
    // The reference's times differ from round to round so that a wrong pairing shows. Round by
    // round the ratios are 6/4, 12/8 and 3/2, which are 1.5, and 10/5, which is 2. Dividing by the
    // reference's median of 4.5 would give 1.33 for the first round.
    RunRecord record = ScriptedRecord({{"TruncSingleRTL", InputType::Single, true, {4, 8, 2, 5}},
        {"Trunc32SingleMWT", InputType::Single, false, {6, 12, 3, 10}}, {"Trunc32DoubleMWT", InputType::Double, false, {7, 7, 7, 7}}});
    // Under another setting, the same candidate without its reference.
    const RunRecord other = ScriptedRecord({{"Trunc32SingleMWT", InputType::Single, false, {1, 1, 1, 1}}}, {"Double", "rmNearest"});
    // The runs of both settings now stand in one record, so the Single reference at Extended is
    // within reach of the candidate at Double and must still not be used for it.
    record.runs.insert(record.runs.end(), other.runs.begin(), other.runs.end());

    const ComparedFile file = ReadComparedFile("run.json", JsonReport(record), ComparedMeasure::RatioToReference);
    ASSERT_EQ(file.runs.size(), 1u);
    EXPECT_EQ(file.runs[0].first, "Trunc32SingleMWT/Extended/rmNearest");
    ASSERT_EQ(file.runs[0].second.size(), 4u);
    for (std::size_t round = 0; round < 4; ++round)
        EXPECT_NEAR(file.runs[0].second[round], round == 3 ? 2.0 : 1.5, 1e-12) << round;
    // A run without a reference gets one message for all its rounds, unlike the times refused one
    // by one above.
    ASSERT_EQ(file.refused.size(), 2u);
    EXPECT_TRUE(file.refused[0].startsWith("'run.json': run 'Trunc32DoubleMWT/Extended/rmNearest' left out of the ratios: 4 round(s)"))
        << file.refused[0].toStdString();
    EXPECT_TRUE(file.refused[1].contains("'Trunc32SingleMWT/Double/rmNearest'")) << file.refused[1].toStdString();

    // No candidate beside its reference at all: nothing to compare, and the file is refused.
    try {
        // The record with the lone candidate serves again, this time as a whole file. The message
        // ends differently from the one for a file without usable times.
        ReadComparedFile("lone.json", JsonReport(other), ComparedMeasure::RatioToReference);
        ADD_FAILURE() << "a file with no reference was read by ratio";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "'lone.json' holds no usable benchmark results timed beside a reference");
    }
}

} // namespace
