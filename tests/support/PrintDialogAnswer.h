#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace trunc32 {

// Runs click, and hands the print dialog it opens to answer from inside the dialog's event loop;
// false when no print dialog came.
inline bool AnswerPrintDialog(const std::function<void()>& click, const std::function<void(QPrintDialog&)>& answer)
{
    bool opened = false;
    QTimer inDialog;   // stopped with this call when no dialog ran its event loop
    inDialog.setSingleShot(true);
    QObject::connect(&inDialog, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            answer(*dialog);
        }
    });
    inDialog.start(0);
    click();
    return opened;
}

// Picks the dialog's file printer and the file, as a user does in its printer list and name
// field, and accepts; rejects with a failure when it offers no file printer.
inline void PrintToFileThroughDialog(QPrintDialog& dialog, const QString& file)
{
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    const int toFile = printers ? printers->findText(QStringLiteral("PDF"), Qt::MatchContains) : -1;
    if (toFile < 0 || !fileName) {
        ADD_FAILURE() << "the print dialog offers no file printer";
        dialog.reject();
        return;
    }
    printers->setCurrentIndex(toFile);
    fileName->setText(file);
    dialog.accept();
}

} // namespace trunc32
