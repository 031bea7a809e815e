// Close while a long command runs: the command stops at its next stop point, reports nothing for
// what did not run, and the window closes; other input made meanwhile waits for the command's end.

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTest>
#include <QWindow>

#include <chrono>
#include <functional>

#include "benchmark/BenchmarkSweeps.h"
#include "benchmark/TimeOfDay.h"
#include "fpcontrol/Selections.h"
#include "mainwindow/ReportView.h"
#include "validation/suite/Pause.h"
#include "tests/support/WindowFixture.h"

namespace trunc32 {

namespace {

// The three ways a user closes the window: its button, its mnemonic, and the window's close box
// (the window system's close request, as Alt+F4 makes it too).
struct CloseWay {
    const char* name;
    void (*close)(TMainForm& form);
};

const CloseWay closeWays[] = {
    {"CloseButton", [](TMainForm& form) { QTest::mouseClick(form.CloseBitBtn, Qt::LeftButton); }},
    {"AltC", [](TMainForm& form) { QTest::keyClick(&form, Qt::Key_C, Qt::AltModifier); }},
    {"CloseBox", [](TMainForm& form) { QCoreApplication::postEvent(form.windowHandle(), new QCloseEvent); }},
};

} // namespace

// The window shown, the pause replaced by a count that acts at a chosen pause.
class CloseDuringCommandTest : public WindowTest, public testing::WithParamInterface<CloseWay> {
protected:
    CloseDuringCommandTest()
    {
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        QCoreApplication::processEvents();
    }

    // At pause number `at`: the report as it is then, and the action.
    void AtPause(int at, std::function<void()> action)
    {
        actAt_ = at;
        action_ = std::move(action);
    }

    int pauses = 0;
    int pausesAfterAction = 0;
    QStringList linesAtAction;

    void Act()
    {
        linesAtAction = form.ReportRichEdit->Lines();
        action_();
    }

private:
    int actAt_ = -1;
    std::function<void()> action_;
    const Seam<void(std::chrono::milliseconds)>::Override sleep_ = PauseSleep().Replace([this](std::chrono::milliseconds) {
        ++pauses;
        if (pauses == actAt_)
            Act();
        else if (pauses > actAt_ && actAt_ > 0)
            ++pausesAfterAction;
    });
};

TEST_P(CloseDuringCommandTest, ValidateAllStopsAtTheNextStopPointKeepingTheFinishedLinesAndCloses)
{
    const Setting start = form.Model().SelectedSetting();
    // Well into the second Extended candidate: the first has its line.
    AtPause(30, [this] { GetParam().close(form); });

    form.ValidateAllButton->click();

    ASSERT_FALSE(linesAtAction.isEmpty());
    EXPECT_EQ(form.ReportRichEdit->Lines(), linesAtAction);
    EXPECT_EQ(pausesAfterAction, 0);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(presented.isEmpty()) << presented.join('\n').toStdString();
    EXPECT_EQ(form.Model().SelectedSetting(), start);
    EXPECT_EQ(Get8087CW(), Default8087CW);
}

TEST_P(CloseDuringCommandTest, BenchmarkAllStopsBetweenTheSweepsOfTheKernelUnderWayAndCloses)
{
    // The fifth kernel's (the second Extended candidate's) first reading of the clock: four lines
    // are in, and its first sweep is under way.
    int reads = 0;
    QStringList linesAtClose;
    const auto clock = TimeOfDayClock().Replace([&] {
        if (++reads == 9) {
            linesAtClose = form.ReportRichEdit->Lines();
            GetParam().close(form);
        }
        return SystemTimeOfDay();
    });

    form.BenchmarkAllButton->click();

    ASSERT_EQ(linesAtClose.size(), 4);
    // Stopped after its first sweep, not timed to its end: the clock is not read again, and only
    // the set's first element has been swept to the bound.
    EXPECT_EQ(reads, 9);
    EXPECT_GE(ExtendedAccumulators[0].signExponent, ExtendedFromSingle(BenchUpperBound).signExponent);
    for (std::size_t i = 1; i < ExtendedAccumulators.size(); ++i)
        EXPECT_EQ(ExtendedAccumulators[i], ExtendedFromSingle(BenchStartValue)) << "element " << i << " was swept";
    EXPECT_EQ(form.ReportRichEdit->Lines(), linesAtClose);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(presented.isEmpty()) << presented.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseDuringCommandTest, testing::ValuesIn(closeWays),
    [](const testing::TestParamInfo<CloseWay>& info) { return std::string(info.param.name); });

// Input other than a close waits: the click on Clear and the typing into X are handled after the
// command, in their order, and a normal run ends as it would without them.
using InputDuringCommandTest = CloseDuringCommandTest;

TEST_F(InputDuringCommandTest, TheOtherInputIsHandledWhenTheCommandHasEnded)
{
    form.XEdit->setText(QStringLiteral("12"));
    AtPause(3, [this] {
        QTest::mouseClick(form.ClearButton, Qt::LeftButton);
        QTest::mouseClick(form.XEdit, Qt::LeftButton);
        QTest::keyClick(form.XEdit, Qt::Key_End);
        QTest::keyClick(form.XEdit, Qt::Key_3);
    });

    form.ValidateExtendedButton->click();

    EXPECT_EQ(pauses, 24);
    EXPECT_EQ(form.ReportRichEdit->Lines().size(), 1);
    EXPECT_EQ(form.XEdit->text(), "12");
    EXPECT_TRUE(form.isVisible());
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.ReportRichEdit->Lines().isEmpty());
    EXPECT_EQ(form.XEdit->text(), "123");
    EXPECT_TRUE(form.isVisible());
}

} // namespace trunc32
