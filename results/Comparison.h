#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace trunc32 {

// Results from several runs of the runner (their JSON files) side by side: per candidate and
// setting, its median ns per step in each file, its ratio to the first file and a verdict.

// One file's iterations of one run name: the ns per step of each round.
struct ComparedFile {
    QString name;
    std::vector<std::pair<QString, std::vector<double>>> runs;   // run name, times; in file order
    std::vector<QString> refused;   // why entries were left out, one line each
};

// A file as the runner's --format json wrote it. Entries whose time is not finite and positive
// are left out, each named in refused. Raises Exception naming the file when it is not one or
// holds no usable entry.
ComparedFile ReadComparedFile(const QString& name, const QByteArray& json);

// The text with control characters (and the escaped bytes of a command-line word, U+DC80..U+DCFF)
// written as \xNN, so that nothing read from a file reaches a terminal as a control sequence.
QString PrintableName(const QString& text);

// A number in at most 9 characters with 3 significant digits: fixed from 0.001 to below 1000
// ("0.00123", "12.3", "999"), an exponent otherwise ("1.23e+05", "4.94e-324").
QString ThreeSignificant(double value);

enum class ComparisonVerdict { Baseline, Faster, Slower, Same, TooFew, Missing };

struct ComparedCell {
    std::optional<double> median;   // none: the file lacks this run
    double ratio = 0;               // median / the first file's median
    double pValue = 1;
    ComparisonVerdict verdict = ComparisonVerdict::Missing;
};

struct ComparedRow {
    QString runName;
    std::vector<ComparedCell> cells;   // one per file
};

// The rows of every run name in the first file then those only in later ones. A difference
// counts when the U test's two-sided p is below 0.05 on at least four rounds in each file.
std::vector<ComparedRow> Compare(const std::vector<ComparedFile>& files);

// The table as the runner prints it.
QString ComparisonTable(const std::vector<ComparedFile>& files, const std::vector<ComparedRow>& rows);

// Whether any run is slower than in the first file by more than percent, the test agreeing.
bool AnyRegression(const std::vector<ComparedRow>& rows, double percent);

QString VerdictText(ComparisonVerdict verdict);

} // namespace trunc32
