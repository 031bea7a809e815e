// The two ordering passes that "Benchmark All" runs after each candidate's line.

#include "ReportOrdering.h"

#include <array>
#include <optional>

#include "Exception.h"

#include "LocaleNumbers.h"
#include "MaskedConversions.h"
#include "ReportFields.h"
#include "X87Arithmetic.h"

namespace {

// Second fields of two adjacent lines that stand the wrong way round by type.
struct TypeInversion {
    const char* upper;
    const char* lower;
};
constexpr std::array<TypeInversion, 3> TypeInversions = {{
    {"Single", "Extended"},
    {"Double", "Extended"},
    {"Single", "Double"},
}};

bool OutOfTypeOrder(const QString& upper, const QString& lower)
{
    for (const TypeInversion& inversion : TypeInversions)
        if (upper == QLatin1String(inversion.upper) && lower == QLatin1String(inversion.lower))
            return true;
    const QLatin1String failed("Failed");
    return upper == failed && lower != failed;
}

// A last field as a number: the conversion of "Develop", then rounded to double inside the
// same masked guard, so a typed value beyond the double range becomes an infinity. None for a
// field that is no number, such as a validation line's outcome.
std::optional<double> ScoreOf(const QString& field)
{
    try {
        return ExtendedToDouble(TextToExtended(field));
    } catch (const Exception&) {
        return std::nullopt;
    }
}

} // namespace

void SortReportByType(ReportLineList& report)
{
    bool exchanged;
    do {
        exchanged = false;
        const int n = report.Count();
        for (int i = 0; i + 1 < n; ++i) {
            // Read afresh: earlier steps of this pass may have moved these lines.
            const QString upper = SecondField(report.Line(i));
            const QString lower = SecondField(report.Line(i + 1));
            if (OutOfTypeOrder(upper, lower)) {
                report.Exchange(i, i + 1);
                exchanged = true;
            }
        }
    } while (exchanged);
}

void SortReportByScore(ReportLineList& report)
{
    bool exchanged;
    do {
        exchanged = false;
        const int n = report.Count();
        for (int i = 0; i + 1 < n; ++i) {
            const QString upper = report.Line(i);
            const QString lower = report.Line(i + 1);
            // A line without a score stays where it is: it is compared with neither neighbour.
            const std::optional<double> upperScore = ScoreOf(LastField(upper));
            const std::optional<double> lowerScore = ScoreOf(LastField(lower));
            if (upperScore && lowerScore && X87LessDouble(&*lowerScore, &*upperScore)
                && SecondField(upper) == SecondField(lower)) {
                report.Exchange(i, i + 1);
                exchanged = true;
            }
        }
    } while (exchanged);
}
