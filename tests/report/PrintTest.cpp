#include <gtest/gtest.h>

#include <optional>

#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTextDocument>
#include <QThread>
#include <QToolButton>

#include "mainwindow/ErrorBox.h"
#include "mainwindow/MainUnit.h"
#include "mainwindow/ReportView.h"
#include "report/ReportLines.h"
#include "report/ReportPrinting.h"
#include "tests/report/PrivateCupsd.h"

using namespace trunc32;

namespace {

QString Output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList CompletedJobs(const QString& pageLog)
{
    QFile file(pageLog);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral(" total "));
}

// Every test prints through the window's button to the default queue of one private server.
class PrintOnDefaultPrinter : public testing::Test {
protected:
    static void SetUpTestSuite() { cups = new PrivateCupsd(PrivateCupsd::Queue::DefaultFileQueue); }
    static void TearDownTestSuite()
    {
        delete cups;
        cups = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(cups->Failure().isEmpty()) << cups->Failure().toStdString();
        ASSERT_EQ(QPrinterInfo::defaultPrinterName(), PrivateCupsd::QueueName);
        presenter_.emplace(ErrorPresenter(), [this](const QString& text) { shownErrors.append(text); });
    }

    // Clicks Print and waits for the job to leave the queue; returns its page-log line.
    QString PrintAndWait()
    {
        const qsizetype before = CompletedJobs(cups->PageLog()).size();
        form.PrintSpeedButton->click();
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 90000) {
            const QStringList jobs = CompletedJobs(cups->PageLog());
            if (jobs.size() > before)
                return jobs.last();
            QThread::msleep(100);
        }
        return QString();
    }

    // The page count that the print layout gives for the default printer.
    int LaidOutPages()
    {
        QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::ScreenResolution);
        return std::max(1, LayOutForPaper(*form.ReportRichEdit->document(), form.ReportRichEdit->font(), printer)->pageCount());
    }

    static int PdfPages(const QString& pdf)
    {
        const QRegularExpressionMatch pages = QRegularExpression("Pages:\\s+(\\d+)").match(Output("pdfinfo", {pdf}));
        return pages.hasMatch() ? pages.captured(1).toInt() : -1;
    }

    static inline PrivateCupsd* cups = nullptr;
    TMainForm form;
    QStringList shownErrors;
    std::optional<Seam<void(const QString&)>::Override> presenter_;
};

TEST_F(PrintOnDefaultPrinter, PrintsEveryLineAsOneJobNamedTruncReportOverAsManyPagesAsTheLayoutNeeds)
{
    const int lineCount = 200;
    for (int i = 0; i < lineCount; ++i)
        form.ReportRichEdit->Append(CandidateBenchmarkLine(QStringLiteral("Trunc32Line%1").arg(i, 3, 10, QChar(u'0')),
            QStringLiteral("Double"), ScoreText(i * 10.0)));
    const int pages = LaidOutPages();
    ASSERT_GT(pages, 1) << "the report should need several pages";

    const QString job = PrintAndWait();
    ASSERT_FALSE(job.isEmpty()) << "no job completed; see " << cups->ErrorLog().toStdString();
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(' ').toStdString();
    EXPECT_TRUE(job.contains(QStringLiteral(" Trunc Report "))) << job.toStdString();
    EXPECT_TRUE(job.contains(QStringLiteral(" total %1 ").arg(pages))) << job.toStdString();
    EXPECT_EQ(PdfPages(cups->OutputFile()), pages);

    // Every line, in order, with its fields apart.
    const QString text = Output("pdftotext", {"-layout", cups->OutputFile(), "-"});
    qsizetype from = 0;
    for (int i = 0; i < lineCount; ++i) {
        const QRegularExpression line(
            QStringLiteral("Trunc32Line%1 +Double +%2\\s").arg(i, 3, 10, QChar(u'0')).arg(i * 10));
        const QRegularExpressionMatch match = line.match(text, from);
        ASSERT_TRUE(match.hasMatch()) << "line " << i;
        from = match.capturedEnd();
    }
}

// The first line's words on the first page: where they start and how high they stand, in points.
struct Word {
    double xMin;
    double height;
};

TEST_F(PrintOnDefaultPrinter, KeepsTheViewsFontAndTabStopsFromTheEdgeOfThePrintableArea)
{
    // A short first field: the default stops of every 60 points would put the fields elsewhere.
    form.ReportRichEdit->Append(CandidateBenchmarkLine("E", "Double", "5"));
    ASSERT_FALSE(PrintAndWait().isEmpty());

    const QString boxes = Output("pdftotext", {"-bbox", "-f", "1", "-l", "1", cups->OutputFile(), "-"});
    const QRegularExpression wordPattern(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    QList<Word> words;
    for (const QRegularExpressionMatch& m : wordPattern.globalMatch(boxes))
        words.append({m.captured(1).toDouble(), m.captured(3).toDouble() - m.captured(2).toDouble()});
    ASSERT_EQ(words.size(), 3) << boxes.toStdString();
    // The printer's imageable area starts 18 points from the paper's left edge; no margin is added.
    EXPECT_NEAR(words[0].xMin, 18.0, 1.0);
    EXPECT_NEAR(words[1].xMin - words[0].xMin, 120.0, 1.0);
    EXPECT_NEAR(words[2].xMin - words[0].xMin, 170.0, 1.0) << boxes.toStdString();
    // 11 pixels at 96 per inch: a font of 8.25 points, whose boxes stand a little higher.
    EXPECT_GT(words[0].height, 7.0);
    EXPECT_LT(words[0].height, 12.0);
}

TEST_F(PrintOnDefaultPrinter, AnEmptyReportGivesAJobOfOnePage)
{
    const QString job = PrintAndWait();
    ASSERT_FALSE(job.isEmpty());
    EXPECT_TRUE(job.contains(QStringLiteral(" total 1 "))) << job.toStdString();
    EXPECT_EQ(PdfPages(cups->OutputFile()), 1);
    EXPECT_TRUE(shownErrors.isEmpty());
}

} // namespace
