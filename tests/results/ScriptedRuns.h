/*
 * Builds run records from scripted timings, so that statistics can be checked against figures
 * worked out by hand. Each candidate's ns per step become the times and score of one run per
 * round.
 */
#pragma once

#include <vector>

#include "results/RunRecord.h"

namespace trunc32 {

// Scripted kernel runs: a candidate's ns per step in each round, its score following from them.
struct ScriptedCandidate {
    const char* name;
    InputType type;
    bool reference;
    std::vector<double> nsPerStep;   // one per round
};

// The product is 239,796,725 steps: at 5 ns per step a run lasts about 1.199 s.
inline constexpr std::int64_t ScriptedSteps = 7 * 34'256'675;

inline RunRecord ScriptedRecord(const std::vector<ScriptedCandidate>& candidates,
    SettingNames setting = {QStringLiteral("Extended"), QStringLiteral("rmNearest")})
{
    RunRecord record;
    record.context.hostName = QStringLiteral("scripted");
    record.context.setting = setting;
    std::size_t rounds = 0;
    for (const ScriptedCandidate& c : candidates)
        rounds = std::max(rounds, c.nsPerStep.size());
    for (std::size_t round = 0; round < rounds; ++round)
        for (const ScriptedCandidate& c : candidates) {
            // Candidates may have scripts of different lengths; one that has run out adds no more
            // runs.
            if (round >= c.nsPerStep.size())
                continue;
            const double seconds = c.nsPerStep[round] * 1e-9 * ScriptedSteps;
            record.runs.push_back({static_cast<int>(round),
                {QString::fromLatin1(c.name), c.type, c.reference, setting, 30 * seconds, seconds, seconds * 0.99, ScriptedSteps}});
        }
    return record;
}

} // namespace trunc32
