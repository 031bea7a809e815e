#include <gtest/gtest.h>

#include <QApplication>

#include "FaultRecovery.h"

// Window tests run on Qt's offscreen platform unless told otherwise.
int main(int argc, char** argv)
{
    StartFloatingPointControl();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
