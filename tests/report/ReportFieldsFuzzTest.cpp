// The field readers against the line split by hand, over a fixed set of random lines.

#include <gtest/gtest.h>

#include <QStringList>

#include <random>

#include "report/ReportFields.h"

using namespace trunc32;

namespace {

constexpr std::uint64_t Seed = 0x6669'656c'6473;

QString RandomLine(std::mt19937_64& random)
{
    static const QString alphabet = QStringLiteral("\t\t\tab1 .\u00e9\u4e2d\U0001F600");
    QString line;
    const int length = random() % 16 == 0 ? static_cast<int>(random() % 2'000) : static_cast<int>(random() % 12);
    while (line.size() < length)
        line += alphabet[static_cast<qsizetype>(random() % alphabet.size())];
    return line;
}

// The 1-based position of the n-th tab, or -1 when there are fewer, or when the n-th (or an
// earlier) one is the line's last character.
int OracleNthTab(const QString& line, int n)
{
    const QStringList parts = line.split(u'\t');
    const int tabs = static_cast<int>(parts.size()) - 1;
    if (tabs < n || (tabs == n && parts.last().isEmpty()))
        return -1;
    int position = 0;
    for (int i = 0; i < n; ++i)
        position += static_cast<int>(parts[i].size()) + 1;
    return position;
}

TEST(ReportFieldsFuzz, FieldsAreThoseOfTheLineSplitAtItsTabs)
{
    std::mt19937_64 random(Seed);
    for (int i = 0; i < 50'000; ++i) {
        const QString line = RandomLine(random);
        const QStringList parts = line.split(u'\t');
        // The second field needs a second tab that is not the last character.
        const bool hasSecond = parts.size() >= 4 || (parts.size() == 3 && !parts[2].isEmpty());
        EXPECT_EQ(SecondField(line), hasSecond ? parts[1] : QString()) << line.toStdString();
        EXPECT_EQ(LastField(line), parts.last()) << line.toStdString();
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(NthCharPos(line, u'\t', n), OracleNthTab(line, n)) << line.toStdString() << " n=" << n;
    }
}

} // namespace
