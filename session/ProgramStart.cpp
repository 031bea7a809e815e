#include "session/ProgramStart.h"

#include "benchmark/RunContext.h"
#include "fpcontrol/FaultRecovery.h"

namespace trunc32 {

void PrepareStart(Platform platform)
{
    StartFloatingPointControl();
    // Qt reads this variable while the application is constructed, so it must be set before.
    // Offscreen overrides the user's value; OffscreenByDefault replaces only an unset or empty
    // one.
    if (platform == Platform::Offscreen || (platform == Platform::OffscreenByDefault && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void NameApplication()
{
    QCoreApplication::setApplicationVersion(QString::fromLatin1(ProgramVersion()));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvix"));
}

std::unique_ptr<QGuiApplication> StartGuiApplication(int& argc, char** argv, Platform platform)
{
    PrepareStart(platform);
    auto application = std::make_unique<QGuiApplication>(argc, argv);
    NameApplication();
    return application;
}

std::unique_ptr<QCoreApplication> StartCoreApplication(int& argc, char** argv)
{
    StartFloatingPointControl();
    auto application = std::make_unique<QCoreApplication>(argc, argv);
    NameApplication();
    return application;
}

const char* ProgramVersion() { return ToolVersion(); }

std::string VersionText(std::string_view program)
{
    return std::string(program) + ' ' + ProgramVersion() + "\nQt " + qVersion() + '\n';
}

} // namespace trunc32
