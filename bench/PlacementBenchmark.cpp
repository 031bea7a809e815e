// The kernels' sweeps at every placement that placement_probe programs were built at: each
// program runs in turn, the order reversed at every round, and each routine's fastest run over
// the rounds is compared across the placements: a slow placement is slow in every run of its
// program, while other work on the machine only ever adds time, sometimes to every run of one
// process. The medians over the rounds are shown beside. The shipped layout ("pad": padding
// before the ordinary leaves and the compiled code) passes when every routine's slowest
// placement is within 1.05 of its fastest; the "cw" programs, padded before the leaves that load
// the control word too, are shown beside it for contrast and do not count.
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
    QMap<QString, std::vector<double>> seconds;   // by "type routine"
};

std::vector<Program> Programs()
{
    std::vector<Program> programs;
    for (const QString& entry : QString::fromUtf8(PLACEMENT_PROGRAMS).split(u'|', Qt::SkipEmptyParts)) {
        const QStringList fields = entry.split(u' ');
        programs.push_back({fields[0], fields[1].toInt(), fields.mid(2).join(u' '), {}});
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
        if (fields.size() != 3)
            continue;
        bool ok = false;
        const double seconds = fields[2].toDouble(&ok);
        if (!ok)
            return false;
        program.seconds[QString::fromLatin1(fields[0] + ' ' + fields[1])].push_back(seconds);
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

// The spread of one routine's figures over the programs of a kind, each program's figure its
// runs reduced by figure (Fastest or Median).
Spread SpreadOf(const std::vector<Program>& programs, const QString& kind, const QString& routine,
    double (*figure)(const std::vector<double>&))
{
    Spread spread;
    bool first = true;
    for (const Program& program : programs) {
        if (program.kind != kind || !program.seconds.contains(routine))
            continue;
        const double value = figure(program.seconds[routine]);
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
    std::printf("Kernel sweeps at %d placements of the code (processor seconds, the fastest of five runs in each of %d alternating rounds;\n"
                "per placement the fastest round, and beside it the ratio of the rounds' medians)\n",
        placements, rounds);
    std::printf("%-9s %-25s %9s %9s %7s %5s %5s %7s   %9s %7s\n", "type", "routine", "fastest", "slowest", "ratio", "at", "at",
        "medians", "cw slow", "cw ratio");
    bool within = true;
    for (const QString& routine : programs.front().seconds.keys()) {
        const Spread shipped = SpreadOf(programs, QStringLiteral("pad"), routine, Fastest);
        const Spread medians = SpreadOf(programs, QStringLiteral("pad"), routine, Median);
        const Spread shifted = SpreadOf(programs, QStringLiteral("cw"), routine, Fastest);
        const double ratio = shipped.slowest / shipped.fastest;
        within = within && ratio <= Goal;
        const QStringList name = routine.split(u' ');
        std::printf("%-9s %-25s %9.4f %9.4f %7.3f %5d %5d %7.3f   %9.4f %7.3f\n", name[0].toLatin1().constData(),
            name[1].toLatin1().constData(), shipped.fastest, shipped.slowest, ratio, shipped.fastestPadding,
            shipped.slowestPadding, medians.slowest / medians.fastest, shifted.slowest, shifted.slowest / shifted.fastest);
    }
    std::printf("every routine within %.2f of its fastest placement: %s\n", Goal, within ? "yes" : "no");
    return within ? 0 : 1;
}
