// Prints the folder the window's Save dialog proposes, then cancels it. Run from wherever the
// test copies it, as whichever user the test chooses.

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

#include "fpcontrol/FaultRecovery.h"
#include "mainwindow/MainUnit.h"

using namespace trunc32;

int main(int argc, char** argv)
{
    StartFloatingPointControl();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    TMainForm form;
    QTimer::singleShot(0, [&form] {
        std::printf("%s\n", qPrintable(QDir(form.SaveDialog1->directory()).canonicalPath()));
        form.SaveDialog1->reject();
    });
    form.SaveReportSpeedButton->click();
    return 0;
}
