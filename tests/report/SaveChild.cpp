// Saves one report as whichever user runs it, so the save tests can try it as another user, under
// a file size limit, or killed at a step of the save:
//   report_save_child [--fsize BYTES] [--wait] [--pause-at STEP] PATH [LINE...]
// --wait waits for a FIFO's reader; --pause-at stops at that step (0 to 3, the order of SaveStep)
// after printing "paused" on standard output. Notes of the save go to standard error. Prints the
// error's message, if any; exits 0 when saved, 1 on an error.

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

#include "fpcontrol/Exception.h"
#include "report/ReportFile.h"

using namespace trunc32;

int main(int argc, char** argv)
{
    int first = 1;
    SaveOptions options;
    options.leftover = [](const QString& note) { std::cerr << note.toStdString() << std::endl; };
    std::optional<int> pauseAt;
    for (; first + 1 < argc; ++first) {
        if (std::strcmp(argv[first], "--fsize") == 0) {
            struct rlimit limit;
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = std::strtoull(argv[++first], nullptr, 10);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 2;
        } else if (std::strcmp(argv[first], "--wait") == 0) {
            options.waiting = options.leftover;
        } else if (std::strcmp(argv[first], "--pause-at") == 0) {
            pauseAt = std::atoi(argv[++first]);
        } else {
            break;
        }
    }
    if (argc <= first)
        return 2;
    QStringList lines;
    for (int i = first + 1; i < argc; ++i)
        lines.append(QString::fromLocal8Bit(argv[i]));
    const auto pause = SaveStepHook().Replace([&](SaveStep step) {
        if (!pauseAt || int(step) != *pauseAt)
            return;
        std::cout << "paused" << std::endl;
        for (;;)
            ::pause();
    });
    try {
        WriteReportFile(QByteArray(argv[first]), lines, options);
    } catch (const Exception& error) {
        std::cout << error.Message();
        return 1;
    }
    return 0;
}
