// Prints the folder the window's Save dialog proposes, then cancels it. Run from wherever the
// test copies it, as whichever user the test chooses; a folder given stands for the program's.

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>

#include "fpcontrol/FaultRecovery.h"
#include "mainwindow/MainUnit.h"
#include "report/SaveFolder.h"

using namespace trunc32;

int main(int argc, char** argv)
{
    StartFloatingPointControl();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString pretended = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const auto programFolder = ProgramFolder().Replace(
        pretended.isEmpty() ? ProgramFolder().Current() : std::function<QString()>([pretended] { return pretended; }));
    TMainForm form;
    QTimer::singleShot(0, [&form] {
        std::printf("%s\n", qPrintable(QDir(form.SaveDialog1->directory()).canonicalPath()));
        form.SaveDialog1->reject();
    });
    form.SaveReportSpeedButton->click();
    return 0;
}
