// The report commands: "Clear", save and print, handed to report/.

#include "mainwindow/MainUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>
#include <QStandardPaths>

#include "fpcontrol/Exception.h"
#include "mainwindow/ErrorBox.h"
#include "mainwindow/ReportView.h"
#include "report/ReportFile.h"
#include "report/ReportPrinting.h"
#include "report/SaveFolder.h"

namespace trunc32 {

void TMainForm::ClearButtonClick(QObject* /*Sender*/)
{
    session_.Clear();
}

void TMainForm::SaveReportSpeedButtonClick(QObject* /*Sender*/)
{
    // Qt's own dialog, so the behaviour is the same on every desktop. It writes its state into
    // the user's settings when it goes; the program keeps nothing, so the user's settings are
    // pointed below a file, where no folder and no file can be made. Folder, filter and name are
    // set on every click: each save proposes the same name in the same folder.
    if (!SaveDialog1) {
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
        SaveDialog1 = new QFileDialog(this);
        SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    }
    SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite, false);
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setSizeGripEnabled(true);
    SaveDialog1->setDefaultSuffix(QString());
    // An installed program's folder is not the user's to write: then the documents folder, or the
    // home folder where there is none.
    SaveDialog1->setDirectory(ProposedSaveFolder() + QDir::separator());
    // Name filters match regardless of letter case, so this lists .TXT and .Txt files as well.
    SaveDialog1->setNameFilter(QStringLiteral("Text files (*.txt)"));
    SaveDialog1->selectFile(QStringLiteral("Trunc32BenchReport.Txt"));
    if (SaveDialog1->exec() != QDialog::Accepted)
        return;
    const QStringList chosen = SaveDialog1->selectedFiles();
    if (chosen.isEmpty())
        return;
    // A FIFO without a reader or a stalled device fails rather than hold the window; a copy left
    // by an interrupted save is named in the error box before the save goes on.
    SaveOptions options;
    options.leftover = [](const QString& note) { ErrorPresenter().Current()(ErrorBoxText(note)); };
    WriteReportFile(chosen.first(), session_.Report().Lines(), options);
}

void TMainForm::PrintSpeedButtonClick(QObject* /*Sender*/)
{
    // At the screen's resolution the view's pixel-sized font and its tab stops keep their size.
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    QPrinter printer(defaultPrinter, QPrinter::ScreenResolution);
    printer.setDocName(QStringLiteral("Trunc Report"));
    // With no default printer the print dialog chooses one, or a PDF file through its file printer.
    if (defaultPrinter.isNull()) {
        QPrintDialog dialog(&printer, this);
        dialog.setObjectName(QStringLiteral("PrintDialog1"));
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    PaintReport(*ReportRichEdit->document(), ReportRichEdit->font(), printer);
    if (printer.printerState() == QPrinter::Error)
        throw Exception("Printing failed");
}

} // namespace trunc32
