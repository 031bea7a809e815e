// The window's font where "MS Sans Serif" is missing: every caption and item fits its control,
// and the longest candidate name ends before the report's first tab stop, on screen and on paper.

#include <QAbstractButton>
#include <QFontInfo>
#include <QGroupBox>
#include <QPrinter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>
#include <string>

#include "mainwindow/ReportView.h"
#include "report/ReportPrinting.h"
#include "tests/support/AllCandidates.h"
#include "tests/support/WindowFixture.h"

using namespace trunc32;

namespace {

using FontFitTest = WindowTest;

QString Caption(const QAbstractButton& button)
{
    return QString(button.text()).remove(u'&');
}

TEST_F(FontFitTest, TheCondensedFamilyStandsInForTheMissingOne)
{
    EXPECT_EQ(form.font().families(), QStringList({"MS Sans Serif", "DejaVu Sans Condensed"}));
    EXPECT_EQ(form.ReportRichEdit->font().families(), form.font().families());
    if (QFontInfo(form.font()).family() != "MS Sans Serif") {
        EXPECT_EQ(QFontInfo(form.font()).family(), "DejaVu Sans Condensed");
        EXPECT_EQ(QFontInfo(form.ReportRichEdit->font()).family(), "DejaVu Sans Condensed");
    }
}

// A radio item needs its size hint. A push button's hint has a floor of the style's own, so there
// the caption (and the close button's picture) must fit the part of the button the style draws the
// label in; a group's title must end inside the group. Two pixels to spare in each.
TEST_F(FontFitTest, EveryCaptionAndItemFitsItsControlWithTwoPixelsToSpare)
{
    form.show();
    int radioItems = 0;
    int pushButtons = 0;
    for (const QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
        if (button->window() != &form || Caption(*button).isEmpty())
            continue;
        const std::string name = Caption(*button).toStdString();
        if (qobject_cast<const QRadioButton*>(button)) {
            ++radioItems;
            EXPECT_LE(button->sizeHint().width() + 2, button->width()) << name;
            continue;
        }
        ++pushButtons;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const QRect label = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        int needed = button->fontMetrics().horizontalAdvance(Caption(*button));
        if (!button->icon().isNull())
            needed += button->iconSize().width() + 4;   // the style's gap between picture and text
        EXPECT_LE(needed + 2, label.width()) << name;
    }
    EXPECT_EQ(radioItems, 3 + 4 + 3 + 4 + 4);
    EXPECT_EQ(pushButtons, 14);
    for (const QGroupBox* group : form.findChildren<QGroupBox*>()) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.textAlignment = group->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        EXPECT_LE(title.right() + 1 + 2, group->width()) << group->title().toStdString();
    }
}

// Where the first field ends and where the second starts in one laid-out report line, from the
// left edge of its text (the view's document margin lies before it).
struct FieldEdges {
    qreal nameEnd;
    qreal secondField;
};

FieldEdges EdgesOf(const QTextBlock& block, qsizetype nameLength)
{
    const QTextLine line = block.layout()->lineAt(0);
    const qreal left = line.cursorToX(0);
    return {line.cursorToX(static_cast<int>(nameLength)) - left, line.cursorToX(static_cast<int>(nameLength) + 1) - left};
}

class ReportFontFitTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        const QFontMetricsF metrics(form.ReportRichEdit->font());
        for (const CandidateUnderTest& candidate : AllCandidates()) {
            const QString name = QString::fromStdString(candidate.name);
            if (metrics.horizontalAdvance(name) > metrics.horizontalAdvance(longest))
                longest = name;
        }
        space = metrics.horizontalAdvance(u' ');
        // A benchmark line: its first stop ends the name, its second the type.
        form.ReportRichEdit->Append(longest + QStringLiteral("\tExtended\t1.5"));
        form.show();
    }

    QString longest;
    qreal space = 0;
};

TEST_F(ReportFontFitTest, OnScreenTheLongestNameEndsASpaceBeforeTheFirstStop)
{
    ASSERT_EQ(longest, "Trunc32ExtendedGYBSSE3_1");
    // The stops are points at the view's horizontal resolution: 120 points, 160 pixels at 96 dpi.
    const qreal firstStop = 120.0 * form.ReportRichEdit->logicalDpiX() / 72.0;
    QTextDocument* document = form.ReportRichEdit->document();
    document->adjustSize();
    const FieldEdges edges = EdgesOf(document->firstBlock(), longest.size());
    EXPECT_NEAR(edges.secondField, firstStop, 0.5);   // the tab went to the first stop, not the second
    EXPECT_LE(edges.nameEnd + space, firstStop);
}

TEST_F(ReportFontFitTest, OnPaperTheLongestNameEndsASpaceBeforeTheFirstStop)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::ScreenResolution);   // as the print command makes it
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("report.pdf"));
    const std::unique_ptr<QTextDocument> paper = LayOutForPaper(*form.ReportRichEdit->document(), form.ReportRichEdit->font(), printer);
    const qreal firstStop = paper->defaultTextOption().tabs().value(0).position;
    ASSERT_GT(firstStop, 0);
    const FieldEdges edges = EdgesOf(paper->firstBlock(), longest.size());
    EXPECT_NEAR(edges.secondField, firstStop, 0.5);
    EXPECT_LE(edges.nameEnd + space, firstStop);
}

} // namespace
