/*
 * Reduces a set of measurements to summary figures. The functions take their values by copy, so
 * sorting never disturbs the caller's order, and they handle an empty set before indexing or
 * dividing.
 */
#include "benchmark/Statistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace trunc32 {

Spread SpreadOf(std::vector<double> values)
{
    Spread spread;
    if (values.empty())
        return spread;
    const auto [min, max] = std::minmax_element(values.begin(), values.end());
    spread.min = *min;
    spread.max = *max;
    const double n = static_cast<double>(values.size());
    spread.mean = std::accumulate(values.begin(), values.end(), 0.0) / n;
    // One value would make n - 1 zero. For 2, 4, 6 the mean is 4, the squares sum to 8, and stddev
    // is sqrt(8 / 2) = 2.
    if (values.size() > 1) {
        double squares = 0;
        for (double v : values)
            squares += (v - spread.mean) * (v - spread.mean);
        spread.stddev = std::sqrt(squares / (n - 1));
        spread.cv = spread.mean != 0 ? spread.stddev / spread.mean : 0;
    }
    // Comes last because it moves the values away.
    spread.median = Median(std::move(values));
    return spread;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

Quartiles QuartilesOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    // With 10, 20, 30, 40 the lower quartile's place is 0.25 * 3 = 0.75, giving 10 + 10 * 0.75 =
    // 17.5.
    const auto at = [&values](double fraction) {
        const double place = fraction * static_cast<double>(values.size() - 1);
        const std::size_t below = static_cast<std::size_t>(place);
        // The clamp keeps a single value from reading past the end.
        const std::size_t above = std::min(below + 1, values.size() - 1);
        return values[below] + (values[above] - values[below]) * (place - static_cast<double>(below));
    };
    return {values.front(), at(0.25), at(0.5), at(0.75), values.back()};
}

} // namespace trunc32
