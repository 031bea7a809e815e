// Keys that click: Enter on the focused button, Ctrl+S and Ctrl+P for the two picture buttons.
// Neither makes a button the default.

#include <QApplication>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "mainwindow/ReportView.h"
#include "tests/mainwindow/ActiveWindowFixture.h"
#include "tests/support/PrintDialogAnswer.h"

using namespace trunc32;

namespace {

class KeysThatClickTest : public ActiveWindowTest {
protected:
    static void PressOnFocused(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
};

struct EnterCase {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool clicks;
};

TEST_F(KeysThatClickTest, EnterOrReturnOnTheFocusedButtonClicksIt)
{
    const EnterCase cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, true},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, true},
        {"Shift+Return", Qt::Key_Return, Qt::ShiftModifier, false},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, false},
    };
    for (const EnterCase& c : cases) {
        form.IEdit->clear();
        form.XEdit->setText(QStringLiteral("-2.5"));
        form.DevelopButton->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), form.DevelopButton);
        PressOnFocused(c.key, c.modifiers);
        EXPECT_EQ(form.IEdit->text(), c.clicks ? "-2" : "") << c.what;
    }
    EXPECT_TRUE(presented.isEmpty());
}

TEST_F(KeysThatClickTest, EnterClicksOnlyTheFocusedButtonAndAHeldKeyClicksOnce)
{
    QSignalSpy clear(form.ClearButton, &QAbstractButton::clicked);
    QSignalSpy develop(form.DevelopButton, &QAbstractButton::clicked);
    form.ClearButton->setFocus(Qt::TabFocusReason);
    PressOnFocused(Qt::Key_Return);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(form.ClearButton, &repeat);
    EXPECT_EQ(clear.count(), 1);   // the auto-repeated press does not click again
    EXPECT_EQ(develop.count(), 0);
}

// With no default button, Enter in a field is the field's own and clicks nothing.
TEST_F(KeysThatClickTest, EnterInAFieldClicksNoButton)
{
    QList<QSignalSpy*> spies;
    for (QPushButton* button : form.findChildren<QPushButton*>())
        if (button->window() == &form)
            spies.append(new QSignalSpy(button, &QAbstractButton::clicked));
    QTest::mouseClick(form.XEdit, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), form.XEdit);
    PressOnFocused(Qt::Key_Return);
    for (QSignalSpy* spy : spies) {
        EXPECT_EQ(spy->count(), 0);
        delete spy;
    }
    EXPECT_TRUE(form.isVisible());
}

TEST_F(KeysThatClickTest, EnterOnTheCloseButtonClosesTheWindow)
{
    form.CloseBitBtn->setFocus(Qt::TabFocusReason);
    PressOnFocused(Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(KeysThatClickTest, CtrlSOpensTheSaveDialogAsTheSaveButtonDoes)
{
    form.DevelopButton->setFocus(Qt::TabFocusReason);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = QApplication::activeModalWidget() == form.SaveDialog1;
        form.SaveDialog1->reject();
    });
    QSignalSpy saved(form.SaveReportSpeedButton, &QAbstractButton::clicked);
    PressOnFocused(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(presented.isEmpty());
}

// Without a print server there is no default printer: the print dialog opens, and a file that
// cannot be written there fails the printing, whose error reaches the error box, so the shortcut
// runs the handler inside the guard, as a click does.
TEST_F(KeysThatClickTest, CtrlPPrintsThroughTheErrorGuardAsThePrintButtonDoes)
{
    qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
    QTest::mouseClick(form.XEdit, Qt::LeftButton);   // also from a field
    QSignalSpy printed(form.PrintSpeedButton, &QAbstractButton::clicked);
    EXPECT_TRUE(AnswerPrintDialog([] { PressOnFocused(Qt::Key_P, Qt::ControlModifier); },
        [](QPrintDialog& dialog) { PrintToFileThroughDialog(dialog, QStringLiteral("/nonexistent/folder/report.pdf")); }));
    EXPECT_EQ(printed.count(), 1);
    EXPECT_EQ(presented, QStringList({"Printing failed."}));
}

} // namespace
