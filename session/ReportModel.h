#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "report/ReportOrdering.h"

class QTextDocument;

namespace trunc32 {

// The report: a text document whose blocks are the report's lines, numbered from 0. The window's
// view shows this very document, so what a user types and what the commands write are one store.
// It owns the list operations; the commands never reach into the document themselves.
class ReportModel : public ReportLineList {
public:
    // What the report holds at most, in characters (line breaks included).
    static constexpr qsizetype DefaultCapacity = 32 * 1024 * 1024;

    ReportModel();
    ~ReportModel();
    ReportModel(const ReportModel&) = delete;
    ReportModel& operator=(const ReportModel&) = delete;

    int Count() const override;
    QString Line(int index) const override;
    // Raises "RichEdit line insertion error", leaving the report as it was, when the line would
    // take the text beyond the capacity.
    void Append(const QString& line);
    void Exchange(int i, int j) override;
    // The exchanges as one edit of the document: only the lines that leave the longest run of
    // lines keeping their order are taken out and put back, so the edit costs the lines that
    // move, and the document tells of one change per line taken out or put in. One undo step
    // undoes it; notes travel with their lines; a cursor in a line that stays stays in it.
    // Raises "List index out of bounds" before any change for a pair beyond the end.
    void ExchangeAdjacent(const std::vector<int>& upper) override;
    // Empties the report; the document's default option, and with it the tab stops, stay.
    void Clear();
    // The lines in order, read from the document's text in one piece when it has changed since
    // the model last read or wrote them.
    QStringList Lines() const override;
    // A note on a line: why a validation failed. It moves with the line's text in Exchange; a line
    // may have none.
    void SetLineNote(int index, const QString& note);
    QString LineNote(int index) const;

    qsizetype Capacity() const { return capacity_; }
    void SetCapacity(qsizetype characters) { capacity_ = characters; }

    QTextDocument& Document() const { return *document_; }

private:
    void RemoveLine(int index);
    void InsertLine(int index, const QString& line);

    std::unique_ptr<QTextDocument> document_;
    qsizetype capacity_ = DefaultCapacity;
    // The lines as the model last read or left them, while the text has not changed since.
    mutable QStringList lines_;
    mutable bool linesKnown_ = false;
};

} // namespace trunc32
