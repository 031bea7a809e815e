#include "session/ReportModel.h"

#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTextCursor>
#include <QTextDocument>

#include <string>

#include "fpcontrol/Exception.h"

namespace trunc32 {

namespace {

struct LineNoteData : QTextBlockUserData {
    explicit LineNoteData(QString text) : note(std::move(text)) {}
    QString note;
};

} // namespace

ReportModel::ReportModel() : document_(std::make_unique<QTextDocument>()) {}

ReportModel::~ReportModel() = default;

// An empty document still holds one empty block: it counts as no line.
int ReportModel::Count() const
{
    if (document_->blockCount() == 1 && document_->firstBlock().length() <= 1)
        return 0;
    return document_->blockCount();
}

QString ReportModel::Line(int index) const
{
    return document_->findBlockByNumber(index).text();
}

void ReportModel::Append(const QString& line)
{
    const bool empty = Count() == 0;
    // characterCount() holds the final paragraph separator; a new line adds one more separator.
    const qsizetype needed = document_->characterCount() + (empty ? 0 : 1) + line.size();
    if (needed > capacity_)
        throw Exception("RichEdit line insertion error");
    QTextCursor cursor(document_.get());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    if (!empty)
        cursor.insertBlock();
    cursor.insertText(line);
    cursor.endEditBlock();
}

void ReportModel::Exchange(int i, int j)
{
    const int count = Count();
    for (int index : {i, j})
        if (index < 0 || index >= count)
            throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    if (i == j)
        return;
    const QString first = Line(i);
    const QString second = Line(j);
    const QString firstNote = LineNote(i);
    const QString secondNote = LineNote(j);
    QTextCursor edit(document_.get());
    edit.beginEditBlock();
    auto replace = [this](int index, const QString& text) {
        QTextCursor cursor(document_->findBlockByNumber(index));
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(text);
    };
    replace(i, second);
    replace(j, first);
    edit.endEditBlock();
    SetLineNote(i, secondNote);
    SetLineNote(j, firstNote);
}

// As a plain-text view clears its document: the text and the undo history go, the default
// option stays.
void ReportModel::Clear()
{
    const bool undo = document_->isUndoRedoEnabled();
    document_->setUndoRedoEnabled(false);
    document_->setPlainText(QString());
    document_->setUndoRedoEnabled(undo);
}

QStringList ReportModel::Lines() const
{
    QStringList lines;
    const int count = Count();
    for (int i = 0; i < count; ++i)
        lines.append(Line(i));
    return lines;
}

void ReportModel::SetLineNote(int index, const QString& note)
{
    QTextBlock block = document_->findBlockByNumber(index);
    if (block.isValid())
        block.setUserData(note.isEmpty() ? nullptr : new LineNoteData(note));
}

QString ReportModel::LineNote(int index) const
{
    const auto* data = static_cast<const LineNoteData*>(document_->findBlockByNumber(index).userData());
    return data ? data->note : QString();
}

} // namespace trunc32
