// The batch runner's entry: the window's commands without a display, for scripts and CI.

#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>

#include "Application.h"
#include "BatchOptions.h"
#include "BatchRunner.h"
#include "MainUnit.h"

namespace {

// Standard error carries the runner's own lines only: Qt's notes about the machine (no runtime
// folder, no fonts found, and the like) would read as the run's results in a script's log.
void KeepQtQuiet(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message)
{
    if (type == QtFatalMsg || type == QtCriticalMsg)
        std::cerr << message.toLocal8Bit().constData() << '\n';
}

} // namespace

int main(int argc, char** argv)
try {
    const auto parsed = ParseBatchOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        if (usage->isUsage)
            std::cerr << usage->message;
        else
            std::cerr << "trunc32bench-batch: " << usage->message << "\nTry 'trunc32bench-batch --help'.\n";
        return ExitUsage;
    }
    const auto& options = std::get<BatchOptions>(parsed);
    switch (options.info) {
    case BatchOptions::Info::Help: std::cout << BatchUsage(); return ExitPassed;
    case BatchOptions::Info::Version: std::cout << ProgramVersion() << '\n'; return ExitPassed;
    case BatchOptions::Info::List: PrintCatalogue(std::cout); return ExitPassed;
    case BatchOptions::Info::None: break;
    }

    // No display is needed: the window is built on Qt's offscreen platform and never shown.
    qInstallMessageHandler(KeepQtQuiet);
    int qtArgc = 1;
    const auto application = StartApplication(qtArgc, argv, Platform::Offscreen);
    TMainForm form;
    return RunBatch(form, options, std::cout, std::cerr);
} catch (const std::bad_alloc&) {
    // Under a small address-space limit the window's start-up itself may not fit.
    std::cerr << "trunc32bench-batch: out of memory: " << std::strerror(ENOMEM) << '\n';
    return ExitError;
}
