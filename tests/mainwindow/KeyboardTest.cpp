// The keyboard: the focus at first show, the tab chain, and the arrow keys inside a radio group.

#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "candidates/Trunc32RVNUnit.h"

#include "tests/mainwindow/ActiveWindowFixture.h"

using namespace trunc32;

namespace {

// Keys go to whatever holds the focus, so each press starts where the one before left it. Tests
// compare the result at two levels: Focused is the exact widget, FocusedControl counts a radio
// group as one stop.
class KeyboardTest : public ActiveWindowTest {
protected:
    static QWidget* Focused() { return QApplication::focusWidget(); }

    // The control that holds the focus: a radio group for one of its items.
    static QWidget* FocusedControl()
    {
        QWidget* focused = Focused();
        // The items are children of their group box, so the parent is the group. The cast of a
        // null focus gives null, and null is then returned.
        if (qobject_cast<QRadioButton*>(focused))
            return focused->parentWidget();
        return focused;
    }

    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Focused(), key, modifiers);
    }

    // A group stands for its items as one stop, which makes 19 entries. Entry 0 must be the
    // control focused at first show, because both tab tests start counting from it.
    QWidgetList ExpectedTabOrder() const
    {
        return {form.BenchmarkAllButton, form.ValidateAllButton, form.DevelopButton,
            form.FunctionExtendedSelectionRadioGroup, form.Set8087PrecisionRadioGroup, form.SetRoundModeRadioGroup,
            form.ValidateExtendedButton, form.BenchmarkExtendedButton, form.CloseBitBtn,
            form.FunctionDoubleSelectionRadioGroup, form.FunctionSingleSelectionRadioGroup,
            form.BenchmarkDoubleButton, form.BenchmarkSingleButton, form.ValidateDoubleButton,
            form.ValidateSingleButton, form.BenchExtendedRTLButton, form.BenchDoubleRTLButton,
            form.BenchSingleRTLButton, form.ClearButton};
    }
};

TEST_F(KeyboardTest, FocusIsOnBenchmarkAllWhenTheWindowFirstShows)
{
    EXPECT_EQ(Focused(), form.BenchmarkAllButton);
}

TEST_F(KeyboardTest, TabVisitsTheControlsInTheirOrderAndComesRoundAgain)
{
    const QWidgetList order = ExpectedTabOrder();
    // Entry 0 already has the focus, so the first Tab must reach entry 1. At i = 19 the modulo
    // gives 0, which checks the way round.
    for (qsizetype i = 1; i <= order.size(); ++i) {
        Press(Qt::Key_Tab);
        const QWidget* expected = order[i % order.size()];
        ASSERT_EQ(FocusedControl(), expected) << "after " << order[i - 1]->objectName().toStdString();
    }
}

TEST_F(KeyboardTest, BacktabVisitsThemTheOtherWayRound)
{
    const QWidgetList order = ExpectedTabOrder();
    // The first step back from entry 0 must land on the last, 18; the nineteenth returns to 0.
    for (qsizetype i = order.size() - 1; i >= 0; --i) {
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(FocusedControl(), order[i]) << "step " << i;
    }
}

TEST_F(KeyboardTest, TabLandsOnTheCheckedItemOfAGroup)
{
    // Item 2 is not the start-up choice, so landing on it can't be mistaken for landing on the
    // first item.
    form.SetRoundModeRadioGroup->SetItemIndex(2);
    form.DevelopButton->setFocus(Qt::TabFocusReason);
    // DevelopButton is entry 2, so three Tabs pass entries 3 and 4 and stop at 5, the round mode
    // group.
    for (int i = 0; i < 3; ++i)
        Press(Qt::Key_Tab);
    EXPECT_EQ(Focused(), form.SetRoundModeRadioGroup->Button(2));
}

TEST_F(KeyboardTest, TabFromAFieldTheMouseClickedGoesOnToAControlOfTheList)
{
    const QWidgetList order = ExpectedTabOrder();
    for (QWidget* field : QWidgetList{form.XEdit, form.IEdit, form.ErrorEdit, form.BenchEdit}) {
        QTest::mouseClick(field, Qt::LeftButton);
        // If the click had not moved the focus, the Tab below would start from a listed control
        // and prove nothing about the field.
        ASSERT_EQ(Focused(), field);
        Press(Qt::Key_Tab);
        EXPECT_TRUE(order.contains(FocusedControl())) << field->objectName().toStdString();
    }
}

TEST_F(KeyboardTest, ArrowKeysInAGroupSelectAsAClickDoesAndLoadTheControlWord)
{
    form.Set8087PrecisionRadioGroup->TabStop()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(Focused(), form.Set8087PrecisionRadioGroup->Button(2));

    Press(Qt::Key_Up);
    EXPECT_EQ(Focused(), form.Set8087PrecisionRadioGroup->Button(1));
    EXPECT_EQ(form.Set8087PrecisionRadioGroup->ItemIndex(), 1);
    // The field value is not the item index: items 0, 1 and 2 stand for 0, 2 and 3.
    EXPECT_EQ(PrecisionField(Get8087CW()), 2);   // "Double"

    Press(Qt::Key_Up);
    EXPECT_EQ(form.Set8087PrecisionRadioGroup->ItemIndex(), 0);
    EXPECT_EQ(PrecisionField(Get8087CW()), 0);   // "Single"
    EXPECT_EQ(Get8087CW(), Default8087CW);

    Press(Qt::Key_Tab);   // out of the group, and back into it on its new checked item
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), form.Set8087PrecisionRadioGroup->Button(0));
}

TEST_F(KeyboardTest, AnArrowKeyOntoAnEntryStoresItsRoutine)
{
    // The tab stop is item 0 here, so two Down keys reach item 2, each running the handler on its
    // way.
    form.FunctionDoubleSelectionRadioGroup->TabStop()->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    EXPECT_EQ(form.FunctionDoubleSelectionRadioGroup->ItemIndex(), 2);
    EXPECT_EQ(Trunc32DoubleFunction, Trunc32DoubleRVNSSE2_2);
    EXPECT_TRUE(presented.isEmpty());
}

TEST_F(KeyboardTest, ClickingAPictureButtonLeavesTheFocusWhereItWas)
{
    form.DevelopButton->setFocus(Qt::TabFocusReason);
    // Only the press is sent before the check, since a press is the moment a button could take the
    // focus.
    QTest::mousePress(form.PrintSpeedButton, Qt::LeftButton);
    EXPECT_EQ(Focused(), form.DevelopButton);
    QTest::mouseRelease(form.PrintSpeedButton, Qt::LeftButton, {}, QPoint(-50, -50));   // released outside: no click
}

} // namespace
