#include "ReportView.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QTextBlockUserData>
#include <QToolTip>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include "Exception.h"

namespace {

struct LineNoteData : QTextBlockUserData {
    explicit LineNoteData(QString text) : note(std::move(text)) {}
    QString note;
};

} // namespace

TReportView::TReportView(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

// An empty document still holds one empty block: it counts as no line.
int TReportView::Count() const
{
    const QTextDocument* doc = document();
    if (doc->blockCount() == 1 && doc->firstBlock().length() <= 1)
        return 0;
    return doc->blockCount();
}

QString TReportView::Line(int index) const
{
    return document()->findBlockByNumber(index).text();
}

void TReportView::Append(const QString& line)
{
    const bool empty = Count() == 0;
    // characterCount() holds the final paragraph separator; a new line adds one more separator.
    const qsizetype needed = document()->characterCount() + (empty ? 0 : 1) + line.size();
    if (needed > capacity_)
        throw Exception("RichEdit line insertion error");
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    if (!empty)
        cursor.insertBlock();
    cursor.insertText(line);
    cursor.endEditBlock();
}

void TReportView::Exchange(int i, int j)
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
    QTextCursor edit(document());
    edit.beginEditBlock();
    auto replace = [this](int index, const QString& text) {
        QTextCursor cursor(document()->findBlockByNumber(index));
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(text);
    };
    replace(i, second);
    replace(j, first);
    edit.endEditBlock();
    SetLineNote(i, secondNote);
    SetLineNote(j, firstNote);
}

// Clearing keeps the document's default option, and with it the tab stops.
void TReportView::Clear()
{
    clear();
}

QStringList TReportView::Lines() const
{
    QStringList lines;
    const int count = Count();
    for (int i = 0; i < count; ++i)
        lines.append(Line(i));
    return lines;
}

void TReportView::SetLineNote(int index, const QString& note)
{
    QTextBlock block = document()->findBlockByNumber(index);
    if (block.isValid())
        block.setUserData(note.isEmpty() ? nullptr : new LineNoteData(note));
}

QString TReportView::LineNote(int index) const
{
    const auto* data = static_cast<const LineNoteData*>(document()->findBlockByNumber(index).userData());
    return data ? data->note : QString();
}

// The note of the line under the pointer, as its tooltip.
bool TReportView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString note = LineNote(cursorForPosition(help->pos()).blockNumber());
        if (note.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), note, viewport());
        return true;
    }
    return QPlainTextEdit::viewportEvent(event);
}

// Set on the document's default option, which every block takes, so no line is without them.
void TReportView::SetTabStops(const QList<double>& points)
{
    QList<QTextOption::Tab> tabs;
    for (double point : points)
        tabs.append(QTextOption::Tab(point * logicalDpiX() / 72.0, QTextOption::LeftTab));
    QTextOption option = document()->defaultTextOption();
    option.setTabs(tabs);
    document()->setDefaultTextOption(option);
}

// A soft line break (Shift+Enter) would put two rows into one line of the report: it starts a
// new line instead, as Enter does.
void TReportView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::InsertLineSeparator)) {
        if (!isReadOnly()) {
            QTextCursor cursor = textCursor();
            cursor.insertBlock();
            setTextCursor(cursor);
            ensureCursorVisible();
        }
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// Pasted text keeps one row per line as well.
void TReportView::insertFromMimeData(const QMimeData* source)
{
    if (source->hasText()) {
        QString text = source->text();
        text.replace(QChar::LineSeparator, u'\n');
        insertPlainText(text);
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}
