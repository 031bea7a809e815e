/*
 * Builds run records from given figures, with nothing timed, so that a test can state the exact
 * statistics or text it expects. ScriptedRecord turns each candidate's ns per step into seconds
 * over a fixed number of steps. EveryKindOfResult starts from such a record and adds two
 * validation results and a failed run by hand. Both return the record by value, so a test may
 * extend its own.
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
    // Rounds are the outer loop, so the runs interleave: A with {5, 3} and B with {4} give A in
    // round 0, B in round 0, then A in round 1. A shorter list just drops out of the later rounds.
    for (std::size_t round = 0; round < rounds; ++round)
        for (const ScriptedCandidate& c : candidates) {
            if (round >= c.nsPerStep.size())
                continue;
            // 4 ns per step over 239,796,725 steps make about 0.959 s. The other two times are
            // fixed multiples of this one, so their relative spread is that of the ns per step.
            const double seconds = c.nsPerStep[round] * 1e-9 * ScriptedSteps;
            record.runs.push_back({static_cast<int>(round),
                {QString::fromLatin1(c.name), c.type, c.reference, setting, 30 * seconds, seconds, seconds * 0.99, ScriptedSteps}});
        }
    return record;
}

// A record with a result of every kind the text shows: a sample with a disagreement, a suite that
// fails by design, and a benchmark that failed.
inline RunRecord EveryKindOfResult()
{
    RunRecord record = ScriptedRecord({{"TruncDoubleRTL", InputType::Double, true, {4}}, {"Trunc32DoubleRVN1", InputType::Double, false, {6}}});
    ValidationResult sample;
    sample.mode = ValidationMode::Sample;
    sample.candidate = "Trunc32DoubleRVN1";
    sample.type = InputType::Double;
    sample.settingNames = {"Extended", "rmNearest"};
    sample.outcome = Outcome::Failed;
    // Equals the sample size plus the edge values set below; change them together.
    sample.valuesChecked = 1'000 + 70;
    sample.seconds = 2.5;
    sample.refused = 9;
    sample.faultPathsConfirmed = 4;
    sample.refusalsByDesign = 1;
    sample.answeredByContract = 3;
    sample.disagreements = 1;
    sample.first = {DiagnosisAt(617, "0x41E0000000000000", "2147483648", "a refusal", "-2147483648")};
    sample.wide.seed = 42;
    sample.wide.sampleSize = 1'000;
    sample.wide.edgeValues = 70;
    sample.wide.threads = 3;
    record.validations.push_back({0, sample});
    ValidationResult suite;
    suite.candidate = "Trunc32DoubleMWT";
    suite.type = InputType::Double;
    suite.settingNames = {"Extended", "rmUp"};
    suite.outcome = Outcome::FailedByDesign;
    suite.valuesChecked = 7;
    suite.failure = Diagnosis{"CheckDoubleOverflowLow", Setting{0, 0}, InputType::Double, "0xC1E0000000000000", "-2147483648", "a refusal",
        "-2147483648", std::nullopt, "every correct routine fails here"};
    suite.seconds = 0.75;
    record.validations.push_back({0, suite});
    record.failedRuns.push_back({0, {"Trunc32DoubleBroken", InputType::Double, "the routine raised a segmentation fault"}});
    return record;
}

} // namespace trunc32
