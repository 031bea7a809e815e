/*
 * Clicks the main window's Print button against a private print server that has no queue, so
 * printing must go through the print dialog, which a callback answers. The fixture puts one line
 * in the report and records the texts sent to the error box; the tests check that record together
 * with the report lines or the printed file.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>

#include "mainwindow/ErrorBox.h"
#include "mainwindow/MainUnit.h"
#include "mainwindow/ReportView.h"
#include "tests/report/PrivateCupsd.h"
#include "tests/support/PrintDialogAnswer.h"

using namespace trunc32;

namespace {

// With no default printer, Print opens the print dialog: cancelled, it prints nothing and says
// nothing; given a file on its file printer, it writes the report there as a PDF.
class PrintWithoutPrinter : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so a server that did not start is
        // not reported as a printing error.
        ASSERT_TRUE(cups.Failure().isEmpty()) << cups.Failure().toStdString();
        ASSERT_TRUE(QPrinterInfo::availablePrinterNames().isEmpty());
        ASSERT_TRUE(folder.isValid());
        form.ReportRichEdit->Append("Trunc32ExtendedRVN1\tPassed");
    }

    bool PrintThroughDialog(const std::function<void(QPrintDialog&)>& answer)
    {
        return AnswerPrintDialog([this] { form.PrintSpeedButton->click(); }, answer);
    }

    // Members are built in this order and destroyed in reverse: the server is up before the form
    // exists, and the recorder and its list outlive the form.
    PrivateCupsd cups{PrivateCupsd::Queue::None};
    QTemporaryDir folder;
    QStringList shown;
    Seam<void(const QString&)>::Override presenter{ErrorPresenter().Replace([this](const QString& text) { shown.append(text); })};
    TMainForm form;
};

TEST_F(PrintWithoutPrinter, OpensThePrintDialogAndACancelPrintsNothing)
{
    EXPECT_TRUE(PrintThroughDialog([](QPrintDialog& dialog) { dialog.reject(); }));
    EXPECT_EQ(shown, QStringList());
    EXPECT_EQ(form.ReportRichEdit->Lines(), QStringList({"Trunc32ExtendedRVN1\tPassed"}));
}

TEST_F(PrintWithoutPrinter, PrintsToAPdfFileThroughTheDialogsFilePrinter)
{
    const QString pdf = folder.filePath("report.pdf");
    EXPECT_TRUE(PrintThroughDialog([&](QPrintDialog& dialog) {
        PrintToFileThroughDialog(dialog, pdf);
    }));
    EXPECT_EQ(shown, QStringList());
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no file printed";
    EXPECT_TRUE(file.readAll().startsWith("%PDF-"));
    QProcess text;
    // The bytes of a PDF need not hold its text in readable form, so pdftotext extracts it; "-"
    // sends the text to standard output.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000)) << "pdftotext (poppler-utils) did not run";
    EXPECT_EQ(text.exitCode(), 0);
    EXPECT_TRUE(text.readAllStandardOutput().contains("Trunc32ExtendedRVN1")) << "the PDF does not hold the report";
}

} // namespace
