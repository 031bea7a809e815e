#include "Application.h"

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv, Platform platform)
{
    PrepareStart(platform);
    auto application = std::make_unique<QApplication>(argc, argv);
    NameApplication();
    return application;
}
