#include "ReportView.h"

#include <QTextBlock>
#include <QTextOption>
#include <QTextCursor>
#include <QTextDocument>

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
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (Count() > 0)
        cursor.insertBlock();
    cursor.insertText(line);
}

void TReportView::Exchange(int i, int j)
{
    if (i == j)
        return;
    const QString first = Line(i);
    const QString second = Line(j);
    auto replace = [this](int index, const QString& text) {
        QTextCursor cursor(document()->findBlockByNumber(index));
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(text);
    };
    replace(i, second);
    replace(j, first);
}

void TReportView::Clear()
{
    clear();
}

QStringList TReportView::Lines() const
{
    QStringList lines;
    for (int i = 0; i < Count(); ++i)
        lines.append(Line(i));
    return lines;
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
