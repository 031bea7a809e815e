/*
 * Checks the report view as a user meets it: tooltips asked for with hand-made help events, field
 * positions measured in the text layout, and line breaks typed or pasted. Each test builds its own
 * view or window, appends lines and reads them back through the view or its document.
 */
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QToolTip>
#include <QHelpEvent>

#include "mainwindow/MainUnit.h"
#include "mainwindow/ReportView.h"

using namespace trunc32;

namespace {

// Where the characters at these indexes of line i start, in points from the line's left edge.
QList<double> FieldStarts(TReportView& view, int i, const QList<int>& indexes)
{
    const QTextBlock block = view.document()->findBlockByNumber(i);
    view.document()->documentLayout()->blockBoundingRect(block);   // lays the block out
    const QTextLine line = block.layout()->lineAt(0);
    QList<double> starts;
    // Taking off the position of character 0 removes the left margin. Pixels become points by the
    // screen's resolution: 160 pixels at 96 dpi are 160 * 72 / 96 = 120 points.
    for (int index : indexes)
        starts.append((line.cursorToX(index) - line.cursorToX(0)) * 72.0 / view.logicalDpiX());
    return starts;
}

// Hovering a line shows its note; the note moves with its line when lines are exchanged.
TEST(ReportView, ALinesNoteIsItsTooltipAndTravelsWithIt)
{
    TReportView view;
    view.resize(300, 200);
    view.show();
    view.Append("Trunc32DoubleRVN1\tFailed");
    view.Append("Trunc32DoubleMWT\tPassed");
    view.SetLineNote(0, "CheckDoubleGeometric under Double/rmUp: input -1e-64");
    const auto hover = [&view](int line) {
        // The cursor's rectangle is only a thin bar, so it is widened by 20 pixels to put its
        // centre over the line's text.
        const QRect place = view.cursorRect(QTextCursor(view.document()->findBlockByNumber(line))).adjusted(0, 0, 20, 0);
        QHelpEvent event(QEvent::ToolTip, place.center(), view.viewport()->mapToGlobal(place.center()));
        QApplication::sendEvent(view.viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(hover(1), QString());
    EXPECT_EQ(hover(0), "CheckDoubleGeometric under Double/rmUp: input -1e-64");

    view.Exchange(0, 1);
    EXPECT_EQ(view.LineNote(0), QString());
    EXPECT_EQ(view.LineNote(1), "CheckDoubleGeometric under Double/rmUp: input -1e-64");
    EXPECT_EQ(hover(1), "CheckDoubleGeometric under Double/rmUp: input -1e-64");
    view.Clear();
    view.Append("Trunc32DoubleRVN1\tFailed");
    // Clear drops the notes too: a new line at an old number starts without one.
    EXPECT_EQ(view.LineNote(0), QString());
}

TEST(ReportView, FieldsStartAt0And120And170PointsOnEveryLineAlsoAfterClear)
{
    TMainForm form;
    TReportView& view = *form.ReportRichEdit;
    view.Append("Trunc32ExtendedRVN1\tExtended\t17");
    view.Append("E\tDouble\t5");
    const QList<double> expected = {0.0, 120.0, 170.0};
    for (int i = 0; i < 2; ++i) {
        const QString line = view.Line(i);
        // The fields start at 0 and just after the first and last tab; for "E\tDouble\t5" these
        // are 0, 2 and 9. A long and a short first field must give the same positions.
        const QList<double> starts = FieldStarts(view, i, {0, int(line.indexOf(u'\t')) + 1, int(line.lastIndexOf(u'\t')) + 1});
        // The tolerance of 0.75 points is one pixel at 96 dpi.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(starts[k], expected[k], 0.75) << "line " << i << " field " << k + 1;
    }

    form.ClearButton->click();
    view.Append("x\tSingle\t1");
    const QList<double> afterClear = FieldStarts(view, 0, {0, 2, 9});
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(afterClear[k], expected[k], 0.75) << "after Clear, field " << k + 1;
}

TEST(ReportView, ASoftLineBreakStartsANewLine)
{
    TReportView view;
    view.Append("ab");
    QTextCursor cursor = view.textCursor();
    // Between a and b, so the break splits the line.
    cursor.setPosition(1);
    view.setTextCursor(cursor);
    // In a QTextEdit, Shift+Return by default puts a line separator inside the same block, which
    // would leave one line here.
    QKeyEvent shiftEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier);
    QApplication::sendEvent(&view, &shiftEnter);
    EXPECT_EQ(view.Lines(), QStringList({"a", "b"}));

    // Pasted text too: a soft break in it starts a new line.
    view.moveCursor(QTextCursor::End);
    // The cursor is at the end, so c joins the line "b" and only d begins a new one.
    QApplication::clipboard()->setText(QStringLiteral("c\u2028d"));
    view.paste();
    EXPECT_EQ(view.Lines(), QStringList({"a", "bc", "d"}));
    EXPECT_FALSE(view.toPlainText().contains(QChar::LineSeparator));
}

} // namespace
