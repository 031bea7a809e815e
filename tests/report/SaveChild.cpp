// Saves one report as whichever user runs it, so the save tests can try it as another user:
//   report_save_child [--fsize BYTES] PATH [LINE...]
// Prints the error's message, if any; exits 0 when saved, 1 on an error.

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sys/resource.h>

#include "Exception.h"
#include "ReportFile.h"

int main(int argc, char** argv)
{
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--fsize") == 0) {
        struct rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = std::strtoull(argv[2], nullptr, 10);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        first = 3;
    }
    if (argc <= first)
        return 2;
    QStringList lines;
    for (int i = first + 1; i < argc; ++i)
        lines.append(QString::fromLocal8Bit(argv[i]));
    try {
        WriteReportFile(QByteArray(argv[first]), lines);
    } catch (const Exception& error) {
        std::cout << error.Message();
        return 1;
    }
    return 0;
}
