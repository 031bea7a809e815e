// The two ordering passes that "Benchmark All" runs after each candidate's line.
//
// Each line is read and its fields parsed once; the passes then run over those keys. A step of a
// pass tests one adjacent pair, and the test depends on those two lines alone, so the set of pairs
// that stand the wrong way round is kept up to date as lines move, and a pass goes from one such
// pair to the next: the same exchanges in the same order as a pass that tests every pair, at the
// cost of the pairs it exchanges. The exchanges are worked out on the keys alone and handed to the
// report in one call, since on a document each exchange of its own is an edit.

#include "report/ReportOrdering.h"

#include <QStringView>

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "fpcontrol/Exception.h"

#include "fpcontrol/MaskedConversions.h"
#include "fpcontrol/X87Arithmetic.h"
#include "report/LocaleNumbers.h"
#include "report/ReportFields.h"

namespace trunc32 {

namespace {

// The fields as SecondField and LastField give them, as views into the line: the passes keep
// every line for as long as they run, and a copy of each field costs more than its comparisons.
QStringView SecondFieldOf(const QString& line)
{
    const int first = NthCharPos(line, u'\t', 1);
    const int length = NthCharPos(line, u'\t', 2) - first - 1;
    return length > 0 ? QStringView(line).mid(first, length) : QStringView();
}

QStringView LastFieldOf(const QString& line)
{
    return QStringView(line).mid(line.lastIndexOf(u'\t') + 1);
}

// A second field as the type pass tells them apart; any other text is Other.
enum class TypeWord { Extended, Double, Single, Failed, Other };

TypeWord TypeWordOf(QStringView field)
{
    if (field == QLatin1String("Extended"))
        return TypeWord::Extended;
    if (field == QLatin1String("Double"))
        return TypeWord::Double;
    if (field == QLatin1String("Single"))
        return TypeWord::Single;
    if (field == QLatin1String("Failed"))
        return TypeWord::Failed;
    return TypeWord::Other;
}

// Two adjacent lines that stand the wrong way round by type: Single above Extended, Double above
// Extended, Single above Double, or "Failed" above anything else.
bool OutOfTypeOrder(TypeWord upper, TypeWord lower)
{
    return (upper == TypeWord::Single && lower == TypeWord::Extended) || (upper == TypeWord::Double && lower == TypeWord::Extended)
        || (upper == TypeWord::Single && lower == TypeWord::Double) || (upper == TypeWord::Failed && lower != TypeWord::Failed);
}

// A last field as a number: the conversion of "Develop", then rounded to double inside the same
// masked guard, so a typed value beyond the double range becomes an infinity. None for a field
// that is no number, such as a validation line's outcome; the grammar wants a digit, so a field
// without one is refused before the conversion (and its exception) is tried. A score as the
// program writes it (an optional minus and up to 15 digits) is an integer that both conversions
// give exactly, so it is read without the masked scope, which costs more than the rest of a line.
std::optional<double> ScoreOf(QStringView field)
{
    if (std::none_of(field.begin(), field.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    if (field.size() <= 16) {
        char text[16];
        std::size_t length = 0;
        for (QChar c : field)
            text[length++] = c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?';
        const bool negative = text[0] == '-';
        long long integer = 0;
        const auto [end, error] = std::from_chars(text, text + length, integer);
        if (error == std::errc() && end == text + length && length - negative <= 15)
            return negative && integer == 0 ? -0.0 : static_cast<double>(integer);   // "-0" gives -0 in both
    }
    try {
        return ExtendedToDouble(TextToExtended(field.toString()));
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// Repeats passes over the keys until one exchanges nothing, and gives the upper line of every
// exchange in turn. wrong(upper, lower) says whether a pair of keys is exchanged.
template <class Key, class Wrong>
std::vector<int> RunPasses(std::vector<Key>& keys, Wrong wrong)
{
    std::vector<int> exchanges;
    const int n = static_cast<int>(keys.size());
    std::set<int> wrongPairs;   // i such that lines i and i + 1 stand the wrong way round now
    for (int i = 0; i + 1 < n; ++i)
        if (wrong(keys[i], keys[i + 1]))
            wrongPairs.insert(wrongPairs.end(), i);
    const auto retest = [&](int i) {
        if (i < 0 || i + 1 >= n)
            return;
        if (wrong(keys[i], keys[i + 1]))
            wrongPairs.insert(i);
        else
            wrongPairs.erase(i);
    };
    // A pass that meets no wrong pair exchanges nothing and ends the ordering.
    while (!wrongPairs.empty()) {
        for (auto next = wrongPairs.begin(); next != wrongPairs.end();) {
            const int i = *next;
            exchanges.push_back(i);
            std::swap(keys[i], keys[i + 1]);
            // Only the pairs that share a line with this one can have changed. The one above waits
            // for the next pass; the pass goes on with the one below.
            retest(i - 1);
            retest(i);
            retest(i + 1);
            next = wrongPairs.lower_bound(i + 1);
        }
    }
    return exchanges;
}

template <class Key, class Wrong>
void Order(ReportLineList& report, std::vector<Key>& keys, Wrong wrong)
{
    const std::vector<int> exchanges = RunPasses(keys, wrong);
    if (!exchanges.empty())
        report.ExchangeAdjacent(exchanges);
}

} // namespace

QStringList ReportLineList::Lines() const
{
    QStringList lines;
    const int n = Count();
    lines.reserve(std::max(n, 0));
    for (int i = 0; i < n; ++i)
        lines.append(Line(i));
    return lines;
}

void ReportLineList::ExchangeAdjacent(const std::vector<int>& upper)
{
    for (int i : upper)
        Exchange(i, i + 1);
}

void SortReportByType(ReportLineList& report)
{
    const QStringList lines = report.Lines();
    std::vector<TypeWord> types;
    types.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString& line : lines)
        types.push_back(TypeWordOf(SecondFieldOf(line)));
    Order(report, types, OutOfTypeOrder);
}

void SortReportByScore(ReportLineList& report)
{
    struct ScoredLine {
        QStringView secondField;
        std::optional<double> score;
    };
    const QStringList text = report.Lines();
    std::vector<ScoredLine> lines;
    lines.reserve(static_cast<std::size_t>(text.size()));
    for (const QString& line : text)
        lines.push_back({SecondFieldOf(line), ScoreOf(LastFieldOf(line))});
    // A line without a score stays where it is: it is compared with neither neighbour.
    Order(report, lines, [](const ScoredLine& upper, const ScoredLine& lower) {
        return upper.score && lower.score && X87LessDouble(&*lower.score, &*upper.score) && upper.secondField == lower.secondField;
    });
}

} // namespace trunc32
