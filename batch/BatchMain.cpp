// The batch runner's entry: the window's commands without a display, for scripts and CI.

#include <iostream>

#include "Application.h"
#include "BatchOptions.h"
#include "BatchRunner.h"
#include "MainUnit.h"

int main(int argc, char** argv)
{
    const auto parsed = ParseBatchOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        std::cerr << "trunc32bench-batch: " << usage->message << "\nTry 'trunc32bench-batch --help'.\n";
        return 2;
    }
    const auto& options = std::get<BatchOptions>(parsed);
    switch (options.info) {
    case BatchOptions::Info::Help: std::cout << BatchUsage(); return 0;
    case BatchOptions::Info::Version: std::cout << ProgramVersion() << '\n'; return 0;
    case BatchOptions::Info::List: PrintCatalogue(std::cout); return 0;
    case BatchOptions::Info::None: break;
    }

    // No display is needed: the window is built on Qt's offscreen platform and never shown.
    int qtArgc = 1;
    const auto application = StartApplication(qtArgc, argv, Platform::Offscreen);
    TMainForm form;
    return RunBatch(form, options, std::cout, std::cerr);
}
