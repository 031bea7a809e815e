#include "results/TextSummary.h"

#include <QStringList>

namespace trunc32 {

namespace {

QString ContextText(const RunContext& c)
{
    QStringList caches;
    for (const CacheInfo& cache : c.caches)
        caches.append(QStringLiteral("L%1 %2 %3 KiB (x%4)").arg(cache.level).arg(cache.type).arg(cache.size / 1024).arg(cache.numSharing));
    const QString pinned = c.pinnedCpu ? QStringLiteral("pinned to processor %1").arg(*c.pinnedCpu)
                                       : QStringLiteral("not pinned (use --cpu N)");
    QString text;
    text += QStringLiteral("Run on %1, %2\n").arg(c.hostName, c.date);
    text += QStringLiteral("Processor: %1 (family %2, model %3, stepping %4, microcode %5)\n")
                .arg(QString::fromStdString(c.processor.model)).arg(c.processor.family).arg(c.processor.model_number).arg(c.processor.stepping)
                .arg(QString::fromStdString(c.processor.microcode));
    text += QStringLiteral("Processors: %1, %2\n").arg(c.numCpus).arg(pinned);
    text += QStringLiteral("Caches: %1\n").arg(caches.join(QStringLiteral(", ")));
    text += QStringLiteral("Load average: %1 %2 %3\n").arg(c.loadAverage[0], 0, 'f', 2).arg(c.loadAverage[1], 0, 'f', 2).arg(c.loadAverage[2], 0, 'f', 2);
    text += QStringLiteral("Kernel: %1\n").arg(c.kernel);
    text += QStringLiteral("Build: trunc32bench %1, %2, %3\n").arg(c.version, c.compiler, c.buildType);
    text += QStringLiteral("Setting: %1 %2, pauses %3\n").arg(c.setting.precision, c.setting.rounding, c.pauses ? "on" : "off");
    return text;
}

} // namespace

QString TextSummary(const RunRecord& record)
{
    QString text = ContextText(record.context);
    const std::vector<CandidateSummary> summaries = Summarise(record.runs);
    if (!summaries.empty()) {
        text += QStringLiteral("\n%1 %2 %3 %4 %5 %6 %7 %8 %9\n")
                    .arg("candidate/setting", -44).arg("runs", 4).arg("median", 7).arg("min", 5).arg("max", 5).arg("cv", 6)
                    .arg("ns/step", 8).arg("cpu ns", 8).arg("vs ref", 7);
        for (const CandidateSummary& s : summaries) {
            const QString ratio = s.ratioToReference ? QString::number(*s.ratioToReference, 'f', 3) : QStringLiteral("-");
            text += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9\n")
                        .arg(RunName(s.candidate, s.setting), -44)
                        .arg(s.runs.size(), 4)
                        .arg(QString::number(s.score.median, 'f', 0), 7)
                        .arg(QString::number(s.score.min, 'f', 0), 5)
                        .arg(QString::number(s.score.max, 'f', 0), 5)
                        .arg(QString::number(s.score.cv * 100, 'f', 1) + u'%', 6)
                        .arg(ThreeDigits(s.nsPerStep.median), 8)
                        .arg(ThreeDigits(s.cpuNsPerStep.median), 8)
                        .arg(ratio, 7);
        }
    }
    for (const QString& warning : RunWarnings(summaries))
        text += QStringLiteral("Warning: ") + warning + u'\n';
    return text;
}

} // namespace trunc32
