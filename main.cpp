// The program entry: floating-point control first, then the application, the window and the loop.

#include "Application.h"
#include "MainUnit.h"

int main(int argc, char** argv)
{
    const auto application = StartApplication(argc, argv, Platform::Desktop);
    TMainForm form;
    form.show();
    return application->exec();
}
