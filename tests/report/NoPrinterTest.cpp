/*
 * Checks that clicking Print with no printer available shows one message and leaves the report's
 * lines as they were.
 */
#include <gtest/gtest.h>

#include <QPrinterInfo>
#include <QToolButton>

#include "mainwindow/ErrorBox.h"
#include "mainwindow/MainUnit.h"
#include "mainwindow/ReportView.h"
#include "tests/report/PrivateCupsd.h"

using namespace trunc32;

namespace {

TEST(PrintWithoutPrinter, ShowsThatThereIsNoDefaultPrinterAndKeepsTheReport)
{
    // Must come before the printer lookup and the window: its constructor points CUPS_SERVER at a
    // server without queues, which the lookup then has to see.
    PrivateCupsd cups(PrivateCupsd::Queue::None);
    ASSERT_TRUE(cups.Failure().isEmpty()) << cups.Failure().toStdString();
    ASSERT_TRUE(QPrinterInfo::availablePrinterNames().isEmpty());

    QStringList shown;
    const auto presenter = ErrorPresenter().Replace([&](const QString& text) { shown.append(text); });
    TMainForm form;
    form.ReportRichEdit->Append("Trunc32ExtendedRVN1\tPassed");
    form.PrintSpeedButton->click();

    EXPECT_EQ(shown, QStringList({"There is no default printer currently selected."}));
    EXPECT_EQ(form.ReportRichEdit->Lines(), QStringList({"Trunc32ExtendedRVN1\tPassed"}));
}

} // namespace
