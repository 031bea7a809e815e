// The seven benchmark commands. A candidate's run is guarded: any error gives the candidate its
// failed line, its reason to the failed run's sink and to the run's end, and goes no further. A
// reference run is not: its error reaches the error box.

#include "benchmark/BenchmarkCommands.h"

#include <exception>

#include "benchmark/BenchmarkResults.h"
#include "benchmark/KernelTable.h"
#include "candidates/CandidateRegistry.h"
#include "report/Progress.h"
#include "report/ReportLines.h"

namespace trunc32 {

namespace {

const QString FailedOutcome = QStringLiteral("Failed");

QString Latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

QString TypeWord(InputType type) { return Latin1(WordOf(type)); }

// The error that ended a candidate's run, as the failed run's sink records it.
QString WhyFailed(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& raised) {
        return QString::fromLocal8Bit(raised.what());
    } catch (...) {
        return QStringLiteral("an error of no known kind");
    }
}

// The failed line, and the failed run to its sink; returns why it failed.
QString AppendFailed(const BenchmarkFrontEnd& frontEnd, InputType type, const QString& name, const std::exception_ptr& error)
{
    const QString why = WhyFailed(error);
    frontEnd.report.append(FailedBenchmarkLine(name));
    if (frontEnd.takeFailure)
        frontEnd.takeFailure({name, type, why});
    return why;
}

// Whether the registry's candidate of that name is a loaded routine: its code is a stranger's.
bool IsLoaded(const QString& name)
{
    const Candidate* candidate = Candidates().Find(name.toLatin1().toStdString());
    return candidate && candidate->Loaded();
}

// Times the kernel, which may stop between its sweeps at the report's stop point.
KernelRun TimeKernel(const BenchmarkFrontEnd& frontEnd, const KernelRow& kernel)
{
    return kernel.time(frontEnd.cells, frontEnd.showResult, [&frontEnd] { StopPoint(frontEnd.report); });
}

// Hands a run's result to the sink; the setting is read before the caller's report work.
void Record(const BenchmarkFrontEnd& frontEnd, InputType type, const QString& name, bool reference, const KernelRun& run)
{
    if (frontEnd.takeResult)
        frontEnd.takeResult({name, type, reference, SettingInForce(), run.score, run.seconds, run.cpuSeconds, run.steps});
}

// Runs a candidate kernel, shows the score and appends the line; returns the score text.
QString TimeCandidate(const BenchmarkFrontEnd& frontEnd, const KernelRow& kernel, const QString& name)
{
    const InputType type = kernel.type;
    ReportProgress(frontEnd.progress, ProgressEvent::Kind::CandidateStarted, name);
    std::optional<KernelRun> judged = frontEnd.judgedKernel ? frontEnd.judgedKernel(kernel, name) : std::nullopt;
    // A loaded routine is timed only once it has kept the calling convention on every value the
    // kernel hands it: the timed sweeps call it bare.
    if (!judged && IsLoaded(name) && kernel.check)
        kernel.check(frontEnd.cells);
    const KernelRun run = judged ? *judged : TimeKernel(frontEnd, kernel);
    frontEnd.showScore(ScoreText(run.score));
    frontEnd.report.append(CandidateBenchmarkLine(name, TypeWord(type), ScoreText(run.score)));
    Record(frontEnd, type, name, false, run);
    return ScoreText(run.score);
}

// Selects each entry of the kernel's type's catalogue in turn and times it, ordering the report
// after each line; the last entry stays selected and active.
void BenchmarkCatalogue(const BenchmarkFrontEnd& frontEnd, const KernelRow& kernel)
{
    const InputType type = kernel.type;
    const CatalogueSelection& catalogue = frontEnd.catalogue;
    const int count = catalogue.count(type);
    for (int i = 0; i < count; ++i) {
        // The entry's own text names the failed line should its selection fail.
        QString name = catalogue.entryName(type, i);
        QString outcome = FailedOutcome;
        QString why;
        QString scoreText;
        try {
            catalogue.select(type, i);
            name = catalogue.selectedName(type);
            scoreText = TimeCandidate(frontEnd, kernel, name);
            frontEnd.orderReport();
            frontEnd.report.repaint();
            outcome = scoreText;
        } catch (const CommandStopped&) {
            // Stopped at the repaint after its line, the candidate has ended; between its sweeps,
            // it reports nothing.
            if (!scoreText.isEmpty())
                ReportProgress(frontEnd.progress, ProgressEvent::Kind::CandidateEnded, name, scoreText);
            throw;
        } catch (...) {
            why = AppendFailed(frontEnd, type, name, std::current_exception());
            frontEnd.report.repaint();
        }
        ReportProgress(frontEnd.progress, ProgressEvent::Kind::CandidateEnded, name, outcome, why);
    }
}

} // namespace

void BenchmarkActiveCandidate(const BenchmarkFrontEnd& frontEnd, const KernelRow& kernel)
{
    const InputType type = kernel.type;
    QString name;
    QString outcome = FailedOutcome;
    QString why;
    try {
        name = frontEnd.catalogue.selectedName(type);
        outcome = TimeCandidate(frontEnd, kernel, name);
    } catch (const CommandStopped&) {
        throw;
    } catch (...) {
        why = AppendFailed(frontEnd, type, name, std::current_exception());
    }
    ReportProgress(frontEnd.progress, ProgressEvent::Kind::CandidateEnded, name, outcome, why);
}

void BenchmarkReference(const BenchmarkFrontEnd& frontEnd, const KernelRow& kernel)
{
    const InputType type = kernel.type;
    const QString name = Latin1(kernel.name);
    ReportProgress(frontEnd.progress, ProgressEvent::Kind::CandidateStarted, name);
    const KernelRun run = TimeKernel(frontEnd, kernel);
    frontEnd.showScore(ScoreText(run.score));
    frontEnd.report.append(ReferenceBenchmarkLine(name, TypeWord(type), ScoreText(run.score)));
    Record(frontEnd, type, name, true, run);
    ReportProgress(frontEnd.progress, ProgressEvent::Kind::CandidateEnded, name, ScoreText(run.score));
}

void BenchmarkAll(const BenchmarkFrontEnd& frontEnd)
{
    for (const KernelRow& kernel : Kernels())
        if (kernel.kind == KernelKind::Reference) {
            BenchmarkReference(frontEnd, kernel);
            frontEnd.report.repaint();
        }
    for (const KernelRow& kernel : Kernels())
        if (kernel.kind == KernelKind::Candidate)
            BenchmarkCatalogue(frontEnd, kernel);
}

} // namespace trunc32
