// The report commands: the two ordering passes, "Clear", save and print.

#include "MainUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <array>

#include "Exception.h"
#include "LocaleNumbers.h"
#include "MaskedConversions.h"
#include "ReportFields.h"
#include "ReportView.h"
#include "X87Arithmetic.h"

namespace {

// Second fields of two adjacent lines that stand the wrong way round by type.
struct TypeInversion {
    const char* upper;
    const char* lower;
};
constexpr std::array<TypeInversion, 3> TypeInversions = {{
    {"Single", "Extended"},
    {"Double", "Extended"},
    {"Single", "Double"},
}};

bool OutOfTypeOrder(const QString& upper, const QString& lower)
{
    for (const TypeInversion& inversion : TypeInversions)
        if (upper == QLatin1String(inversion.upper) && lower == QLatin1String(inversion.lower))
            return true;
    const QLatin1String failed("Failed");
    return upper == failed && lower != failed;
}

// A last field as a number: the conversion of "Develop", then rounded to double inside the
// same masked guard, so a typed value beyond the double range becomes an infinity.
double ScoreOf(const QString& field)
{
    return ExtendedToDouble(TextToExtended(field));
}

} // namespace

void TMainForm::SortReportByType()
{
    bool exchanged;
    do {
        exchanged = false;
        const int n = ReportRichEdit->Count();
        for (int i = 0; i + 1 < n; ++i) {
            // Read afresh: earlier steps of this pass may have moved these lines.
            const QString upper = SecondField(ReportRichEdit->Line(i));
            const QString lower = SecondField(ReportRichEdit->Line(i + 1));
            if (OutOfTypeOrder(upper, lower)) {
                ReportRichEdit->Exchange(i, i + 1);
                exchanged = true;
            }
        }
    } while (exchanged);
}

void TMainForm::SortReportByScore()
{
    bool exchanged;
    do {
        exchanged = false;
        const int n = ReportRichEdit->Count();
        for (int i = 0; i + 1 < n; ++i) {
            const QString upper = ReportRichEdit->Line(i);
            const QString lower = ReportRichEdit->Line(i + 1);
            // Both fields convert before anything is compared, so every line's last field is
            // checked in every pass.
            const double upperScore = ScoreOf(LastField(upper));
            const double lowerScore = ScoreOf(LastField(lower));
            if (X87LessDouble(&lowerScore, &upperScore) && SecondField(upper) == SecondField(lower)) {
                ReportRichEdit->Exchange(i, i + 1);
                exchanged = true;
            }
        }
    } while (exchanged);
}

void TMainForm::ClearButtonClick(QObject* /*Sender*/)
{
    ReportRichEdit->Clear();
}

void TMainForm::SaveReportSpeedButtonClick(QObject* /*Sender*/)
{
    // Qt's own dialog, so the behaviour is the same on every desktop. Folder, filter and name
    // are set on every click: each save proposes the same name in the same folder.
    SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite, false);
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setSizeGripEnabled(true);
    SaveDialog1->setDefaultSuffix(QString());
    // An installed program's folder is not the user's to write: then the documents folder, or the
    // home folder where there is none.
    QString folder = QCoreApplication::applicationDirPath();
    if (!QFileInfo(folder).isWritable()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(folder).isDir())
            folder = QDir::homePath();
    }
    SaveDialog1->setDirectory(folder + QDir::separator());
    // Name filters match regardless of letter case, so this lists .TXT and .Txt files as well.
    SaveDialog1->setNameFilter(QStringLiteral("Text files (*.txt)"));
    SaveDialog1->selectFile(QStringLiteral("Trunc32BenchReport.Txt"));
    if (SaveDialog1->exec() != QDialog::Accepted)
        return;
    const QStringList chosen = SaveDialog1->selectedFiles();
    if (chosen.isEmpty())
        return;
    ReportRichEdit->SaveToFile(chosen.first());
}

void TMainForm::PrintSpeedButtonClick(QObject* /*Sender*/)
{
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (defaultPrinter.isNull())
        throw Exception("There is no default printer currently selected");
    // At the screen's resolution the view's pixel-sized font and its tab stops keep their size.
    QPrinter printer(defaultPrinter, QPrinter::ScreenResolution);
    printer.setDocName(QStringLiteral("Trunc Report"));
    ReportRichEdit->Print(printer);
}
