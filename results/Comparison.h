#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace trunc32 {

// Results from several runs of the runner (their JSON files) side by side: per candidate and
// setting, its median ns per step in each file, its ratio to the first file and a verdict.

// What a run's samples are: its ns per step in each round, or each round's ns per step over that
// of its type's reference in the same file, setting and round, which cancels the machine's drift
// between the files.
enum class ComparedMeasure { NsPerStep, RatioToReference };

// One file's iterations of one run name: a sample per round.
struct ComparedFile {
    QString name;
    std::vector<std::pair<QString, std::vector<double>>> runs;   // run name, samples; in file order
    std::vector<QString> refused;   // why entries were left out, one line each
    std::vector<QString> references = {};   // the run names of the types' references timed in it
    // How its wide checks judged the refused inputs ("every", "sampled", or "every and sampled"
    // when they differ); empty: it holds none. An entry without the field judged every one.
    QString refusals = {};
};

// A file as the runner's --format json wrote it. Entries whose time is not finite and positive
// are left out, each named in refused; by ratio, the references too (the yardstick), and the
// rounds of a candidate whose reference was not timed beside them. Raises Exception naming the
// file when it is not one or holds no usable entry.
ComparedFile ReadComparedFile(const QString& name, const QByteArray& json, ComparedMeasure measure = ComparedMeasure::NsPerStep);

// ReadComparedFile in its steps, for a reader that takes both measures from one parse: the
// document's root (raises Exception naming the file when it is not a results document), its runs
// in one measure or both from one pass (none usable: no runs, no error), and the error for a file
// with none.
QJsonObject ResultsDocumentRoot(const QString& name, const QByteArray& json);
ComparedFile ComparedRuns(const QString& name, const QJsonObject& root, ComparedMeasure measure);
std::pair<ComparedFile, ComparedFile> ComparedRunsInBoth(const QString& name, const QJsonObject& root);   // by steps, by ratio
std::string NoUsableRunsText(const QString& name, ComparedMeasure measure);

// Why the files cannot be compared: their wide checks judged the refused inputs differently, and
// a document made with sampled refusals is not equal to one with a verdict per call. None: they
// can (files without wide checks say nothing).
std::optional<QString> RefusalsMismatch(const std::vector<ComparedFile>& files);

// The text with control characters (and the escaped bytes of a command-line word, U+DC80..U+DCFF)
// written as \xNN, so that nothing read from a file reaches a terminal as a control sequence.
QString PrintableName(const QString& text);

// The middle of positive times; 0 for none.
double MedianOf(std::vector<double> values);

// A number in at most 9 characters with 3 significant digits: fixed from 0.001 to below 1000
// ("0.00123", "12.3", "999"), an exponent otherwise ("1.23e+05", "4.94e-324").
QString ThreeSignificant(double value);

// A ratio with three decimals where it fits a table's column of 8, three significant digits beyond.
QString RatioText(double ratio);

enum class ComparisonVerdict { Baseline, Faster, Slower, Same, TooFew, Missing };

struct ComparedCell {
    std::optional<double> median;   // none: the file lacks this run
    std::size_t rounds = 0;         // its samples in this file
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

// The field appended to the text in a column of that width, to its right or its left; a field
// wider than the column overflows it.
void PadInto(QString& text, const QString& field, qsizetype width, bool right);

// The table as the runner prints it.
QString ComparisonTable(const std::vector<ComparedFile>& files, const std::vector<ComparedRow>& rows,
    ComparedMeasure measure = ComparedMeasure::NsPerStep);

QString VerdictText(ComparisonVerdict verdict);

// A regression gate over the first file's runs: each must be in every later file (unless
// allowMissing), with rounds enough for the test, and not slower by more than percent.
struct ComparisonGate {
    double percent = 0;
    bool allowMissing = false;
};

enum class GateTrip { None, Slower, Missing, TooFew };

// What the cell of that file trips; the first file's cells and the rows of runs it lacks, none.
GateTrip TripOf(const ComparedRow& row, std::size_t file, const ComparisonGate& gate);

// The line that says why: the run, the file, both medians, the change and p; a run missing, its
// file; too few rounds, the count on each side.
QString TripText(const std::vector<ComparedFile>& files, const ComparedRow& row, std::size_t file, GateTrip trip,
    ComparedMeasure measure);

// Fewer rounds than this on either side of a run: no verdict.
inline constexpr std::size_t FewestComparedRounds = 4;

// Files, rows and how they were judged: what the comparison's documents hold.
struct ComparisonResult {
    std::vector<ComparedFile> files;
    std::vector<ComparedRow> rows;
    ComparedMeasure measure = ComparedMeasure::NsPerStep;
    std::optional<ComparisonGate> gate;   // none: the table is for reading only
};

} // namespace trunc32
