/*
 * Renders a run as plain text for a terminal: the machine and build, a table of benchmark
 * statistics, the timing figures, then the warnings. TextSummary joins the parts in that order,
 * and a part without data adds nothing, not even its header. The tables are aligned by padding
 * alone, so a header and its rows must use the same field widths. The statistics are computed once
 * and serve both the benchmark table and the warnings.
 */
#include "results/TextSummary.h"

#include <QStringList>

namespace trunc32 {

namespace {

QString ContextText(const RunContext& c)
{
    QStringList caches;
    // The size is held in bytes and shown in KiB: 32768 prints as 32 KiB.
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
    // Each average is printed with two decimals, so 0.5 reads 0.50.
    text += QStringLiteral("Load average: %1 %2 %3\n").arg(c.loadAverage[0], 0, 'f', 2).arg(c.loadAverage[1], 0, 'f', 2).arg(c.loadAverage[2], 0, 'f', 2);
    text += QStringLiteral("Kernel: %1\n").arg(c.kernel);
    text += QStringLiteral("Build: trunc32bench %1, %2, %3\n").arg(c.version, c.compiler, c.buildType);
    text += QStringLiteral("Setting: %1 %2, pauses %3\n").arg(c.setting.precision, c.setting.rounding, c.pauses ? "on" : "off");
    return text;
}

QString Cycles(double value) { return QString::number(value, 'f', 2); }

// The --timing figures: a line per candidate and class, under a header that says what they count.
QString TimingText(const std::vector<TimingRecord>& timings)
{
    // The header below is built from the first record, so there must be one.
    if (timings.empty())
        return {};
    // One clock heads the whole table: the frequencies, repetitions and seed shown are the first
    // record's and stand for the others.
    const TimingClock& clock = timings.front().result.clock;
    QString text = QStringLiteral("\nTiming: cycles per call of the core's clock (%1 GHz by the ruler, the counter's %2 GHz), the median "
                                  "and quartiles of %3 repetitions, seed %4\n")
                       .arg(clock.cyclesPerNs, 0, 'f', 3).arg(clock.ticksPerNs, 0, 'f', 3).arg(clock.repetitions).arg(clock.seed);
    text += QStringLiteral("latency: a call whose input waits on the last result, less the harness's chain; throughput: independent "
                           "calls, the harness's loop included; * the invalid exception masked\n");
    // A negative width pads on the right and a positive one on the left, so names line up at their
    // start and figures at their end. The widths 44, 12, 8, 13, 7, 8, 13, 7 are repeated in the
    // row format below; change both together.
    text += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
                .arg("candidate/setting", -44).arg("class", -12).arg("latency", 8).arg("q1..q3", 13).arg("ns", 7).arg("thruput", 8)
                .arg("q1..q3", 13).arg("ns", 7);
    // Collected during the loop and appended after the last row, so that these lines do not break
    // up the table.
    QString harness;
    for (const TimingRecord& timing : timings) {
        const TimingResult& r = timing.result;
        const QString name = RunName(QString::fromStdString(r.candidate), timing.setting);
        for (const ClassTiming& c : r.classes) {
            // The name is read up to its terminating null, so the table of classes must hold
            // null-terminated names. The star is the one the header explains.
            const QString className = QString::fromUtf8(TimingClassRowOf(c.timingClass).name.data()) + (c.invalidMasked ? "*" : "");
            text += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
                        .arg(name, -44).arg(className, -12).arg(Cycles(c.latency.cycles), 8)
                        .arg(Cycles(c.latency.spread.lowerQuartile) + QStringLiteral("..") + Cycles(c.latency.spread.upperQuartile), 13)
                        .arg(ThreeDigits(c.latency.ns), 7).arg(Cycles(c.throughput.cycles), 8)
                        .arg(Cycles(c.throughput.spread.lowerQuartile) + QStringLiteral("..") + Cycles(c.throughput.spread.upperQuartile), 13)
                        .arg(ThreeDigits(c.throughput.ns), 7);
        }
        const QString line = QStringLiteral("Harness (%1): %2 cycles per call in the chain, %3 in the loop\n")
                                 .arg(TypeText(r.type), Cycles(r.harness.latencyCycles), Cycles(r.harness.throughputCycles));
        // Candidates of one type with the same harness figures share a single line. The line
        // starts with its label and ends with a newline, so a match is a whole line and not part
        // of a longer one.
        if (!harness.contains(line))
            harness += line;
    }
    return text + harness;
}

} // namespace

QString TextSummary(const RunRecord& record)
{
    QString text = ContextText(record.context);
    const std::vector<CandidateSummary> summaries = Summarise(record.runs);
    // A record with timings only gets no empty benchmark table.
    if (!summaries.empty()) {
        // The widths here are those of the rows below: 44, 4, 7, 5, 5, 6, 8, 8, 7.
        text += QStringLiteral("\n%1 %2 %3 %4 %5 %6 %7 %8 %9\n")
                    .arg("candidate/setting", -44).arg("runs", 4).arg("median", 7).arg("min", 5).arg("max", 5).arg("cv", 6)
                    .arg("ns/step", 8).arg("cpu ns", 8).arg("vs ref", 7);
        for (const CandidateSummary& s : summaries) {
            // A dash keeps the column filled when there is no reference to compare with.
            const QString ratio = s.ratioToReference ? QString::number(*s.ratioToReference, 'f', 3) : QStringLiteral("-");
            // Scores are rounded to whole numbers, and cv is a fraction shown as a percentage:
            // 0.0123 becomes 1.2%.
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
    // Brings its own leading blank line, or is empty when nothing was timed.
    text += TimingText(record.timings);
    for (const QString& warning : RunWarnings(summaries))
        text += QStringLiteral("Warning: ") + warning + u'\n';
    return text;
}

} // namespace trunc32
