// The batch runner's entry: the window's commands without a display, for scripts and CI.

#include <QLocale>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <iostream>
#include <new>
#include <unistd.h>

#include "batch/BatchOptions.h"
#include "batch/BatchRunner.h"
#include "batch/CheckedOutput.h"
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

// The run, its output to out.
int Run(int argc, char** argv, std::ostream& out)
try {
    const auto parsed = ParseBatchOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        if (usage->isUsage)
            std::cerr << usage->message;
        else
            std::cerr << "trunc32bench-batch: " << usage->message << "\nTry 'trunc32bench-batch --help'.\n";
        return ExitUsage;
    }
    BatchOptions options = std::get<BatchOptions>(parsed);
    switch (options.info) {
    case BatchOptions::Info::Help: out << BatchUsage(); return ExitPassed;
    case BatchOptions::Info::Version: out << BatchVersion(); return ExitPassed;
    case BatchOptions::Info::List:
    case BatchOptions::Info::None: break;
    }
    options.terminal = isatty(STDERR_FILENO) == 1;

    // No display is needed: nothing is shown. Every command runs on a core application, which fits
    // in a small stack or address space; the plot, which needs QtGui's painting and so its fonts,
    // is drawn in a child process of its own (PaintInChild).
    qInstallMessageHandler(KeepQtQuiet);
    int qtArgc = 1;
    const std::unique_ptr<QCoreApplication> application = StartCoreApplication(qtArgc, argv);
    // The application took the environment's locale; a script's numbers are the C locale's.
    if (!options.environmentLocale) {
        QLocale::setDefault(QLocale::c());
        std::setlocale(LC_NUMERIC, "C");
    }
    // The users' routines, all or none, before any command runs or a selection names one.
    if (const int status = LoadBatchRoutines(options, std::cerr); status != ExitPassed)
        return status;
    if (options.info == BatchOptions::Info::List)
        return ListCatalogue(options, out, std::cerr);
    Session session;
    session.Start();
    return RunBatch(session, options, out, std::cerr);
} catch (const std::bad_alloc&) {
    // Under a small address-space limit the start-up itself may not fit.
    std::cerr << "trunc32bench-batch: out of memory: " << std::strerror(ENOMEM) << '\n';
    return ExitError;
}

} // namespace

int main(int argc, char** argv)
{
    // A reader that went away, or a file size limit, is then a failed write with its reason, and
    // the run's status says so, instead of a silent death by the signal.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    CheckedOutput standardOutput(STDOUT_FILENO);
    std::ostream out(&standardOutput);
    const int status = Run(argc, argv, out);
    if (!standardOutput.Close()) {
        std::cerr << "trunc32bench-batch: standard output: " << standardOutput.Failure() << std::endl;
        return ExitError;
    }
    return status;
}
