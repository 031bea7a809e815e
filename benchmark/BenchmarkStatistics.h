#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "benchmark/BenchmarkResults.h"
#include "benchmark/Statistics.h"

namespace trunc32 {

// Statistics over the rounds of a run (--repeat): per candidate and setting, the spread of its
// scores and of its nanoseconds per step, its ratio to its type's reference, and warnings.

// A kernel run and the round it ran in, counted from 0.
struct RoundResult {
    int round;
    BenchmarkResult result;
};

// One candidate (or reference) under one setting, over every round it ran in.
struct CandidateSummary {
    QString candidate;
    InputType type = InputType::Extended;
    bool reference = false;
    SettingNames setting;
    std::vector<BenchmarkResult> runs;   // in the order of the rounds
    Spread score;
    Spread nsPerStep;                    // real time
    Spread cpuNsPerStep;
    std::optional<double> ratioToReference;   // median over rounds of its time / the reference's
};

// The run name that keeps settings apart: "Trunc32SingleRVN1/Extended/rmNearest".
QString RunName(const QString& candidate, const SettingNames& setting);

// Nanoseconds per step of one run.
double NsPerStep(double seconds, std::int64_t steps);

// A figure to three significant digits, as the summaries print it ("7.52", "12.3", "104").
QString ThreeDigits(double value);

// The summaries in the order the candidates first ran.
std::vector<CandidateSummary> Summarise(const std::vector<RoundResult>& runs);

// A cold first round among the timed ones' ns per step: with three rounds or more, one slower than
// each of the others and above their median by more than both 3 MAD of theirs and 5 % of it.
// The others' median when it is, else none.
std::optional<double> ColdFirstRound(const std::vector<double>& ns);

// Warnings: a coefficient of variation of the scores above 5 %; a cold first round
// (ColdFirstRound); fewer than four rounds, too few for a comparison (once for the run).
QStringList RunWarnings(const std::vector<CandidateSummary>& summaries);

// The two-sided p-value of the Mann-Whitney U test that a and b come from one distribution:
// exact for samples of up to eight without ties, else the normal approximation with tie and
// continuity corrections (as SciPy's default). 1 when either sample is empty.
double MannWhitneyP(const std::vector<double>& a, const std::vector<double>& b);

} // namespace trunc32
