/*
 * Flattens a run's record into one list of cases, each with a verdict, a message and ordered
 * details. TestCasesOf first settles whether names need a round number, then sends validations
 * through ValidationCase and builds the kernel runs' cases itself. Case fills what both kinds
 * share and leaves the verdict at Passed, so later steps only record what went wrong.
 */
#include "results/TestCases.h"

#include <algorithm>

#include "benchmark/BenchmarkStatistics.h"
#include "report/SettingNames.h"

namespace trunc32 {

namespace {

using Verdict = TestCase::Verdict;

QString Text(const std::string& s) { return QString::fromStdString(s); }

// Indexed by the numeric value of ValidationMode, so the words must keep the order of its
// enumerators.
const char* const ModeWords[] = {"suite", "exhaustive", "sample", "vectors"};

TestCase Case(const QString& group, InputType type, const QString& name, double seconds)
{
    TestCase c;
    c.group = group;
    c.className = group + u'.' + TypeText(type);
    c.name = name;
    c.seconds = seconds;
    return c;
}

// Rounds count from 0 but are shown from 1: round 0 becomes "name (round 1)".
QString Named(const QString& runName, int round, bool rounds)
{
    return rounds ? QStringLiteral("%1 (round %2)").arg(runName).arg(round + 1) : runName;
}

TestCase ValidationCase(const RunRecord& record, const RoundValidation& rv, bool rounds)
{
    const ValidationResult& v = rv.result;
    const QString group = ModeWords[static_cast<int>(v.mode)];
    TestCase c = Case(group, v.type, Named(RunName(Text(v.candidate), v.settingNames), rv.round, rounds), v.seconds);
    if (const auto& d = v.failure) {
        c.verdict = v.outcome == Outcome::FailedByDesign && !record.strict ? Verdict::Skipped : Verdict::Failed;
        // Under strict the message is the full diagnosis, and the reason stays readable in the
        // by_design detail below.
        c.message = d->byDesign && c.verdict == Verdict::Skipped ? Text(*d->byDesign) : Text(DiagnosisText(*d));
        c.details = {{"check", Text(d->check)}, {"input_bits", Text(d->inputBits)}, {"input", Text(d->input)},
            {"expected", Text(d->expected)}, {"got", Text(d->got)}};
        if (d->byDesign)
            c.details.push_back({"by_design", Text(*d->byDesign)});
    } else if (v.outcome != Outcome::Passed && v.mode == ValidationMode::Suite) {
        // Without this, a suite that did not pass but left no diagnosis would keep the default
        // Passed. Wide checks are judged by their error and count further down.
        c.verdict = Verdict::Failed;
        c.message = QStringLiteral("failed without a diagnosis");
    }
    if (v.mode == ValidationMode::Suite)
        return c;
    // An error takes precedence over disagreements, and either one replaces the verdict and
    // message set from the diagnosis above.
    if (!v.error.empty()) {
        c.verdict = Verdict::Error;
        c.message = Text(v.error);
    } else if (v.disagreements != 0) {
        c.verdict = Verdict::Failed;
        c.message = QStringLiteral("%1%2 of %3 inputs disagree with the reference")
                        .arg(v.stoppedAtMaximum ? "at least " : "").arg(v.disagreements).arg(v.valuesChecked);
    }
    c.details.push_back({"values_checked", QString::number(v.valuesChecked)});
    c.details.push_back({"disagreements", QString::number(v.disagreements)});
    // The key repeats for each entry, which works because details is a list of pairs and not a
    // map.
    for (const Diagnosis& d : v.first)
        c.details.push_back({"disagreement", QStringLiteral("%1 %2 (%3): expected %4, got %5")
                                                 .arg(d.where).arg(Text(d.inputBits), Text(d.input), Text(d.expected), Text(d.got))});
    return c;
}

} // namespace

std::vector<TestCase> TestCasesOf(const RunRecord& record)
{
    const auto later = [](const auto& entry) { return entry.round > 0; };
    // One entry past round 0 anywhere numbers the names of the whole record, those of its first
    // round included.
    const bool rounds = std::any_of(record.validations.begin(), record.validations.end(), later)
        || std::any_of(record.runs.begin(), record.runs.end(), later) || std::any_of(record.failedRuns.begin(), record.failedRuns.end(), later);
    std::vector<TestCase> cases;
    // The suites first, then the wide checks, as in the JSON.
    for (const bool suites : {true, false})
        for (const RoundValidation& rv : record.validations)
            if ((rv.result.mode == ValidationMode::Suite) == suites)
                cases.push_back(ValidationCase(record, rv, rounds));
    for (const RoundResult& run : record.runs) {
        const BenchmarkResult& r = run.result;
        TestCase c = Case("benchmark", r.type, Named(RunName(r.candidate, r.setting), run.round, rounds), r.seconds);
        c.output = QStringLiteral("score %1, %2 ns per step, %3 cpu ns per step, %4 steps")
                       .arg(QString::number(r.score, 'g', 6), QString::number(NsPerStep(r.seconds, r.steps), 'g', 6),
                           QString::number(NsPerStep(r.cpuSeconds, r.steps), 'g', 6)).arg(r.steps);
        cases.push_back(c);
    }
    for (const RoundFailedRun& failed : record.failedRuns) {
        TestCase c = Case("benchmark", failed.run.type, Named(failed.run.candidate, failed.round, rounds), 0);
        // Error rather than Failed: the run gave no result to judge, so it has no time or output
        // either.
        c.verdict = Verdict::Error;
        c.message = failed.run.why;
        cases.push_back(c);
    }
    return cases;
}

} // namespace trunc32
