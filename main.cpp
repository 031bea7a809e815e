// The program entry: floating-point control first, then the application, the window and the loop.

#include <QApplication>

#include "FaultRecovery.h"
#include "MainUnit.h"

int main(int argc, char** argv)
{
    StartFloatingPointControl();
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.14"));
    QApplication::setOrganizationName(QStringLiteral("Quorvix"));
    TMainForm form;
    form.show();
    return application.exec();
}
