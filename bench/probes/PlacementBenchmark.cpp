// The kernels' sweeps at every placement that placement_probe programs were built at: each
// program runs in turn, the order reversed at every round, and each routine's best round is
// compared across the placements: a slow placement is slow in every run of its program, while
// other work on the machine only ever adds time, sometimes to every run of one process. A run
// counts in cycles of the processor's clock, read beside it, since the host changes the clock
// with its own load; the fastest runs in seconds are compared beside, and the rounds' medians.
// The shipped layout ("pad": padding before the ordinary leaves and the compiled code) passes
// when every routine's slowest placement is within 1.05 of its fastest in cycles; the "cw"
// programs, padded before the leaves that load the control word too, are shown beside it for
// contrast and do not count.
//
//   placement_bench [rounds]     5 rounds unless told

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/ProcessorName.h"

using namespace trunc32;

namespace {

constexpr double Goal = 1.05;

struct Program {
    QString kind;   // "pad" or "cw"
    int padding;
    QString path;
    // By "type routine": each round's fastest seconds and median cycles.
    QMap<QString, std::vector<double>> seconds;
    QMap<QString, std::vector<double>> cycles;
};

std::vector<Program> Programs()
{
    std::vector<Program> programs;
    for (const QString& entry : QString::fromUtf8(PLACEMENT_PROGRAMS).split(u'|', Qt::SkipEmptyParts)) {
        const QStringList fields = entry.split(u' ');
        programs.push_back({fields[0], fields[1].toInt(), fields.mid(2).join(u' '), {}, {}});
    }
    return programs;
}

// One run of the program; false when it failed or printed nothing.
bool Run(Program& program)
{
    QProcess process;
    process.start(program.path, {});
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    int lines = 0;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 4)
            continue;
        bool secondsRead = false;
        bool cyclesRead = false;
        const double seconds = fields[2].toDouble(&secondsRead);
        const double cycles = fields[3].toDouble(&cyclesRead);
        if (!secondsRead || !cyclesRead)
            return false;
        const QString routine = QString::fromLatin1(fields[0] + ' ' + fields[1]);
        program.seconds[routine].push_back(seconds);
        program.cycles[routine].push_back(cycles);
        ++lines;
    }
    return lines > 0;
}

double Median(const std::vector<double>& runs)
{
    std::vector<double> values = runs;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Fastest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

struct Spread {
    double fastest = 0;
    double slowest = 0;
    int fastestPadding = 0;
    int slowestPadding = 0;
};

using Figures = QMap<QString, std::vector<double>> Program::*;

// The spread of one routine's figures (seconds or cycles) over the programs of a kind, each
// program's figure its rounds reduced by reduce (Fastest or Median).
Spread SpreadOf(const std::vector<Program>& programs, const QString& kind, const QString& routine, Figures figures,
    double (*reduce)(const std::vector<double>&))
{
    Spread spread;
    bool first = true;
    for (const Program& program : programs) {
        if (program.kind != kind || !(program.*figures).contains(routine))
            continue;
        const double value = reduce((program.*figures)[routine]);
        if (first || value < spread.fastest)
            spread.fastest = value, spread.fastestPadding = program.padding;
        if (first || value > spread.slowest)
            spread.slowest = value, spread.slowestPadding = program.padding;
        first = false;
    }
    return spread;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    std::vector<Program> programs = Programs();
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < programs.size(); ++i) {
            Program& program = programs[round % 2 == 0 ? i : programs.size() - 1 - i];
            if (!Run(program)) {
                std::fprintf(stderr, "placement_bench: %s failed\n", program.path.toLocal8Bit().constData());
                return 2;
            }
        }

    int placements = 0;
    for (const Program& program : programs)
        placements += program.kind == QLatin1String("pad");
    std::printf("Processor: %s\n", ProcessorText().c_str());
    std::printf("Kernel sweeps at %d placements of the code (millions of the processor's cycles, the median of five runs in each of\n"
                "%d alternating rounds; per placement the best round; beside it the ratio of the fastest runs in processor seconds\n"
                "and of the rounds' medians in cycles)\n",
        placements, rounds);
    std::printf("%-9s %-31s %8s %8s %7s %5s %5s %7s %7s   %8s %7s\n", "type", "routine", "fewest", "most", "ratio", "at", "at",
        "seconds", "medians", "cw most", "cw ratio");
    const QString shipped = QStringLiteral("pad");
    const QString shifted = QStringLiteral("cw");
    bool within = true;
    for (const QString& routine : programs.front().cycles.keys()) {
        const Spread cycles = SpreadOf(programs, shipped, routine, &Program::cycles, Fastest);
        const Spread seconds = SpreadOf(programs, shipped, routine, &Program::seconds, Fastest);
        const Spread medians = SpreadOf(programs, shipped, routine, &Program::cycles, Median);
        const Spread moved = SpreadOf(programs, shifted, routine, &Program::cycles, Fastest);
        const double ratio = cycles.slowest / cycles.fastest;
        within = within && ratio <= Goal;
        const QStringList name = routine.split(u' ');
        std::printf("%-9s %-31s %8.1f %8.1f %7.3f %5d %5d %7.3f %7.3f   %8.1f %7.3f\n", name[0].toLatin1().constData(),
            name[1].toLatin1().constData(), cycles.fastest / 1e6, cycles.slowest / 1e6, ratio, cycles.fastestPadding,
            cycles.slowestPadding, seconds.slowest / seconds.fastest, medians.slowest / medians.fastest, moved.slowest / 1e6,
            moved.slowest / moved.fastest);
    }
    std::printf("every routine within %.2f of its fastest placement in cycles: %s\n", Goal, within ? "yes" : "no");
    return within ? 0 : 1;
}
