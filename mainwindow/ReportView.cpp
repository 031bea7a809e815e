#include "mainwindow/ReportView.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QTextBlockUserData>
#include <QToolTip>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include "fpcontrol/Exception.h"

#include <QPlainTextDocumentLayout>

namespace trunc32 {

TReportView::TReportView(QWidget* parent) : QPlainTextEdit(parent), own_(std::make_unique<ReportModel>())
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    Show(*own_);
}

// The document goes back to the model it belongs to, not with the view.
TReportView::~TReportView()
{
    setDocument(nullptr);
}

void TReportView::Show(ReportModel& model)
{
    QTextDocument& document = model.Document();
    // A plain-text view lays its document out itself; the default option (the tab stops) goes
    // with the document.
    if (!qobject_cast<QPlainTextDocumentLayout*>(document.documentLayout()))
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    document.setDefaultFont(font());
    setDocument(&document);
    model_ = &model;
    if (&model != own_.get())
        own_.reset();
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

} // namespace trunc32
