#include "Application.h"

#include "FaultRecovery.h"
#include "RunContext.h"

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv, Platform platform)
{
    StartFloatingPointControl();
    if (platform == Platform::Offscreen || (platform == Platform::OffscreenByDefault && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto application = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationVersion(QString::fromLatin1(ProgramVersion()));
    QApplication::setOrganizationName(QStringLiteral("Quorvix"));
    return application;
}

const char* ProgramVersion() { return ToolVersion(); }
