/*
 * Joins the documents of several runs into one record and reports it as a run would. The words of
 * options.merge become names, each name is read and parsed, and MergeShards makes one RunRecord of
 * them. The record is then printed as report lines and handed to WriteRunOutputs, and its exit
 * status is returned. Reading and merging finish before any output starts.
 */
#include "batch/MergeCommand.h"

#include <QDir>
#include <QFileInfo>

#include <new>
#include <ostream>
#include <sstream>

#include "batch/ArgumentText.h"
#include "batch/RunOutput.h"
#include "batch/RunStatus.h"
#include "batch/ValidationGrid.h"
#include "batch/WidePrinter.h"
#include "candidates/ShownBytes.h"
#include "results/ShardMerge.h"
#include "validation/wide/InputFile.h"

namespace trunc32 {

namespace {

// The documents the words name: a file itself, a folder its .json files by name.
std::vector<std::string> DocumentNames(const std::vector<std::string>& words)
{
    std::vector<std::string> names;
    for (const std::string& word : words) {
        const QString path = ArgumentToText(word);
        // A word that is no folder passes unchecked, so "-" gets through to mean standard input,
        // and a missing path is left for the reading to meet.
        if (!QFileInfo(path).isDir()) {
            names.push_back(word);
            continue;
        }
        const QDir folder(path);
        // Subfolders are not searched, and names sort as text: s10.json comes before s2.json.
        const QStringList found = folder.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Readable, QDir::Name);
        if (found.isEmpty())
            throw std::runtime_error(ShownName(word) + ": a folder with no .json file");
        for (const QString& file : found)
            names.push_back(TextToArgument(folder.filePath(file)).toStdString());
    }
    return names;
}

std::vector<RunDocument> ReadDocuments(const BatchOptions& options, std::ostream& err)
{
    std::vector<RunDocument> documents;
    for (const std::string& name : DocumentNames(options.merge)) {
        const std::string shown = name == "-" ? std::string("standard input") : ShownName(name);
        const auto waiting = [&] { err << Program << shown << ": waiting for a writer\n" << std::flush; };
        const std::string json = ReadWholeInput(name, CompareFileLimit, waiting);
        // fromRawData copies nothing, so the QByteArray is valid only while json lives, which is
        // this turn of the loop. The parsed document must own whatever it keeps.
        documents.push_back(ReadRunDocument(name, QByteArray::fromRawData(json.data(), static_cast<qsizetype>(json.size()))));
    }
    return documents;
}

} // namespace

int RunMergeCommand(const BatchOptions& options, std::ostream& out, std::ostream& err)
{
    RunRecord record;
    // bad_alloc derives from std::exception, so its handler has to come first to give its own
    // message.
    try {
        record = MergeShards(ReadDocuments(options, err));
    } catch (const std::bad_alloc&) {
        err << Program << "out of memory reading the documents to merge\n";
        return ExitError;
    } catch (const std::exception& error) {
        err << Program << ShownBytes(error.what()) << '\n';
        return ExitError;
    }
    // As text, the lines a run prints for its wide checks.
    std::ostringstream lines;
    std::ostringstream notes;
    WidePrinter printer(lines, notes, true, false, 1);
    for (const RoundValidation& v : record.validations)
        printer.Print(v.result);
    // Skipping empty parts drops blank lines and the empty piece after the last newline:
    // "a\n\nb\n" gives two lines.
    const QStringList reportLines = QString::fromStdString(lines.str()).split(u'\n', Qt::SkipEmptyParts);
    err << notes.str();
    WriteRunOutputs(reportLines, record, ValidationGrid(), options, out, err);
    return ExitStatusOf(record, options.strict);
}

} // namespace trunc32
