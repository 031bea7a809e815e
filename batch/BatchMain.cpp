// The batch runner's entry: the window's commands without a display, for scripts and CI.

#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>

#include "batch/BatchOptions.h"
#include "batch/BatchRunner.h"
#include "session/ProgramStart.h"
#include "session/Session.h"

using namespace trunc32;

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
    case BatchOptions::Info::Version: std::cout << BatchVersion(); return ExitPassed;
    case BatchOptions::Info::List: PrintCatalogue(std::cout); return ExitPassed;
    case BatchOptions::Info::None: break;
    }

    // No display is needed: nothing is shown, and the plot draws on Qt's offscreen platform.
    qInstallMessageHandler(KeepQtQuiet);
    int qtArgc = 1;
    const auto application = StartGuiApplication(qtArgc, argv, Platform::Offscreen);
    Session session;
    session.Start();
    return RunBatch(session, options, std::cout, std::cerr);
} catch (const std::bad_alloc&) {
    // Under a small address-space limit the start-up itself may not fit.
    std::cerr << "trunc32bench-batch: out of memory: " << std::strerror(ENOMEM) << '\n';
    return ExitError;
}
