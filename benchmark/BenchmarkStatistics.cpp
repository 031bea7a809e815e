/*
 * Turns the rounds of a benchmark run into one summary per candidate, warnings about rounds that
 * look disturbed or too few, and a probability that two samples differ only by chance. Rounds are
 * first grouped by candidate, setting and type, and each group is reduced to spreads and a ratio
 * to its reference. The warnings are then read off those summaries, so summarising comes first.
 * Times are compared in nanoseconds per step. The significance test stands apart and takes two
 * plain samples. No changing state is shared.
 */
#include "benchmark/BenchmarkStatistics.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace trunc32 {

QString RunName(const QString& candidate, const SettingNames& setting)
{
    return candidate + u'/' + setting.precision + u'/' + setting.rounding;
}

// A run without steps gives 0 rather than a division by zero; Summarise relies on this to leave
// such a reference round out of its ratios.
double NsPerStep(double seconds, std::int64_t steps) { return steps > 0 ? seconds * 1e9 / static_cast<double>(steps) : 0; }

QString ThreeDigits(double value)
{
    // 'g' would switch to an exponent at 1000 ns and beyond; three digits are kept as a number.
    if (value == 0 || !std::isfinite(value))
        return QString::number(value);
    // Digits before the decimal point, zero or negative below 0.1: 12.34 has 2 and prints as 12.3,
    // while 0.01234 has -1 and prints with four decimals as 0.0123.
    const int digits = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
    return QString::number(value, 'f', std::max(0, 3 - digits));
}

namespace {

std::vector<double> Field(const std::vector<BenchmarkResult>& runs, double (*field)(const BenchmarkResult&))
{
    std::vector<double> values;
    for (const BenchmarkResult& run : runs)
        values.push_back(field(run));
    return values;
}

double ScoreOf(const BenchmarkResult& run) { return run.score; }
double RealNs(const BenchmarkResult& run) { return NsPerStep(run.seconds, run.steps); }
double CpuNs(const BenchmarkResult& run) { return NsPerStep(run.cpuSeconds, run.steps); }

QString Percent(double fraction) { return QString::number(fraction * 100, 'f', 1) + " %"; }

// Slower than noise explains: a first round that is merely the slowest of a steady few, or lies
// outside a tight spread by a hair, is not a cold start.
constexpr double ColdMadFactor = 3;
constexpr double ColdFraction = 0.05;

} // namespace

// Summaries keep the order in which their runs first appear. The spreads wait until every run is
// filed, since each needs its whole group.
std::vector<CandidateSummary> Summarise(const std::vector<RoundResult>& runs)
{
    std::vector<CandidateSummary> summaries;
    // Parallel to summaries and to each one's runs: roundsOf[i][a] is the round of
    // summaries[i].runs[a], so both must grow together.
    std::vector<std::vector<int>> roundsOf;
    std::map<QString, std::size_t> index;   // run name and type: settings and types never pool
    auto key = [](const BenchmarkResult& r) { return RunName(r.candidate, r.setting) + u'/' + QString::number(int(r.type)); };
    for (const RoundResult& run : runs) {
        const auto [at, added] = index.try_emplace(key(run.result), summaries.size());
        if (added) {
            summaries.push_back({run.result.candidate, run.result.type, run.result.reference, run.result.setting, {}, {}, {}, {}, {}});
            roundsOf.emplace_back();
        }
        summaries[at->second].runs.push_back(run.result);
        roundsOf[at->second].push_back(run.round);
    }
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        CandidateSummary& summary = summaries[i];
        summary.score = SpreadOf(Field(summary.runs, ScoreOf));
        summary.nsPerStep = SpreadOf(Field(summary.runs, RealNs));
        summary.cpuNsPerStep = SpreadOf(Field(summary.runs, CpuNs));
        // The reference of the same type and setting, taken round by round.
        for (std::size_t j = 0; j < summaries.size(); ++j) {
            const CandidateSummary& reference = summaries[j];
            if (!reference.reference || reference.type != summary.type || reference.setting.precision != summary.setting.precision
                || reference.setting.rounding != summary.setting.rounding)
                continue;
            // Dividing within a round cancels a slowdown that hit both: 10, 24 and 11 ns against
            // 5, 12 and 5 give 2, 2 and 2.2, median 2. A reference also meets itself here. With no
            // shared round the ratio stays unset.
            std::vector<double> ratios;
            for (std::size_t a = 0; a < summary.runs.size(); ++a)
                for (std::size_t b = 0; b < reference.runs.size(); ++b)
                    if (roundsOf[i][a] == roundsOf[j][b] && RealNs(reference.runs[b]) > 0)
                        ratios.push_back(RealNs(summary.runs[a]) / RealNs(reference.runs[b]));
            if (!ratios.empty())
                summary.ratioToReference = Median(ratios);
        }
    }
    return summaries;
}

// Returns the median of the later rounds if the first looks cold, otherwise nothing. For 12, 10,
// 10.1, 9.9 the later median is 10 and the margin 0.5, so 12 is cold.
std::optional<double> ColdFirstRound(const std::vector<double>& ns)
{
    if (ns.size() < 3)
        return std::nullopt;
    const std::vector<double> others(ns.begin() + 1, ns.end());
    const double median = Median(others);
    std::vector<double> deviations;
    for (double v : others)
        deviations.push_back(std::fabs(v - median));
    // The 5 % floor matters when the later rounds agree almost exactly: their MAD nears 0 and any
    // hair's breadth would otherwise count.
    const double margin = std::max(ColdMadFactor * Median(deviations), ColdFraction * median);
    const double first = ns.front();
    if (first > *std::max_element(others.begin(), others.end()) && first - median > margin)
        return median;
    return std::nullopt;
}

QStringList RunWarnings(const std::vector<CandidateSummary>& summaries)
{
    QStringList warnings;
    std::size_t fewest = SIZE_MAX;
    for (const CandidateSummary& summary : summaries) {
        const QString name = RunName(summary.candidate, summary.setting);
        fewest = std::min(fewest, summary.runs.size());
        if (summary.score.cv > 0.05)
            warnings.append(QStringLiteral("%1: the scores vary by %2 (coefficient of variation above 5 %); other programs or "
                                           "a changing clock rate may have disturbed the run. Pin it with --cpu, or raise --repeat.")
                                .arg(name, Percent(summary.score.cv)));
        const std::vector<double> ns = Field(summary.runs, RealNs);
        if (const std::optional<double> median = ColdFirstRound(ns))
            warnings.append(QStringLiteral("%1: the first timed round (%2 ns per step) is slower than each other round and than "
                                           "their median (%3 ns) by more than 3 MAD and 5 %; it may have run cold: raise --warmup.")
                                .arg(name, ThreeDigits(ns.front()), ThreeDigits(*median)));
    }
    // With three values a side the exact test below cannot give less than 2/20 = 0.1; with four it
    // can reach 2/70, about 0.03.
    if (!summaries.empty() && fewest < 4)
        warnings.append(QStringLiteral("%1 repetition(s) are too few to compare this run with another; use --repeat 4 or more.")
                            .arg(fewest));
    return warnings;
}

namespace {

// The number of ways, for samples of sizes m and n without ties, that U takes each value.
std::vector<double> UCounts(int m, int n)
{
    // counts[i][j][u]: arrangements of i values of a and j of b with statistic u, built up by the
    // largest value's sample.
    std::vector<std::vector<std::vector<double>>> counts(m + 1, std::vector<std::vector<double>>(n + 1));
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= n; ++j) {
            std::vector<double>& c = counts[i][j];
            // U counts the pairs in which a's value is the larger, so it runs from 0 to i * j.
            // Sizes 2 and 2 end as 1, 1, 2, 1, 1, six arrangements in all.
            c.assign(i * j + 1, 0);
            if (i == 0 || j == 0) {
                c[0] = 1;
                continue;
            }
            // the largest is from a: it beats all j values of b
            for (std::size_t u = 0; u < counts[i - 1][j].size(); ++u)
                c[u + j] += counts[i - 1][j][u];
            // The largest is from b: it beats nothing of a's, so U is unchanged.
            for (std::size_t u = 0; u < counts[i][j - 1].size(); ++u)
                c[u] += counts[i][j - 1][u];
        }
    return counts[m][n];
}

} // namespace

// Two-sided p-value: exact for small samples without ties, otherwise from the normal
// approximation. An empty sample gives 1, no evidence of a difference.
double MannWhitneyP(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.empty() || b.empty())
        return 1;
    const double m = static_cast<double>(a.size());
    const double n = static_cast<double>(b.size());
    // Ranks of the pooled sample, ties sharing their mean rank.
    std::vector<std::pair<double, int>> pooled;
    for (double v : a)
        pooled.push_back({v, 0});
    for (double v : b)
        pooled.push_back({v, 1});
    std::sort(pooled.begin(), pooled.end());
    double rankSumA = 0;
    double tieTerm = 0;
    bool ties = false;
    for (std::size_t i = 0; i < pooled.size();) {
        std::size_t j = i;
        while (j < pooled.size() && pooled[j].first == pooled[i].first)
            ++j;
        // The group holds ranks i + 1 to j. In 1, 2, 2, 3 the twos have i = 1 and j = 3, and share
        // rank 2.5.
        const double rank = (static_cast<double>(i + 1) + static_cast<double>(j)) / 2;
        const double t = static_cast<double>(j - i);
        if (t > 1) {
            ties = true;
            tieTerm += t * t * t - t;
        }
        for (std::size_t k = i; k < j; ++k)
            if (pooled[k].second == 0)
                rankSumA += rank;
        i = j;
    }
    // Takes off the smallest rank sum a can have, leaving 0 when all of a lies below b.
    const double u = rankSumA - m * (m + 1) / 2;
    const double mean = m * n / 2;
    // UCounts assumes distinct values, so a single tie rules out the exact path. Without ties u is
    // a whole number and can serve as an index.
    if (!ties && a.size() <= 8 && b.size() <= 8) {
        const std::vector<double> counts = UCounts(static_cast<int>(a.size()), static_cast<int>(b.size()));
        const double total = std::accumulate(counts.begin(), counts.end(), 0.0);
        const double high = std::max(u, m * n - u);   // P(U >= high), doubled
        double tail = 0;
        for (std::size_t k = static_cast<std::size_t>(high); k < counts.size(); ++k)
            tail += counts[k];
        // At the centre both tails include the middle value, so doubling can pass 1: for sizes 2
        // and 2 with u = 2 it gives 8/6.
        return std::min(1.0, 2 * tail / total);
    }
    const double total = m + n;
    const double variance = m * n / 12 * ((total + 1) - tieTerm / (total * (total - 1)));
    // When all pooled values are equal the tie term cancels the variance, and z would divide by
    // zero.
    if (variance <= 0)
        return 1;
    // The 0.5 is the continuity correction for a U that moves in steps; it can turn z negative
    // near the mean, hence the clamp to 0 below.
    const double z = (std::fabs(u - mean) - 0.5) / std::sqrt(variance);
    return std::min(1.0, std::erfc(std::max(z, 0.0) / std::sqrt(2.0)));
}

} // namespace trunc32
