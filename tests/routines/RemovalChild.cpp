// Makes a save's temporary file and a loader's private folder with a file in it, each registered
// for removal, then raises the signal given by its number. With "chained", a handler of its own
// that was installed first writes the marker and ends the process with status 40.
#include <QByteArray>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

#include "report/RemovedOnSignal.h"
#include "routines/PrivateFolder.h"

using namespace trunc32;

namespace {

const char* marker = nullptr;
int raised = 0;

void WriteMarkerAndEnd(int signal, siginfo_t* info, void*)
{
    const int fd = open(marker, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const char text[] = "previous handler";
    const bool told = fd >= 0 && write(fd, text, sizeof text - 1) == ssize_t(sizeof text - 1) && close(fd) == 0;
    _exit(told && signal == raised && info != nullptr && info->si_signo == raised ? 40 : 41);
}

bool Made(const std::string& path)
{
    std::ofstream file(path);
    return bool(file << "made\n");
}

} // namespace

// usage: removal_child <signal number> <temporary file> <folder path file> [chained <marker>]
int main(int argc, char** argv)
{
    if (argc != 4 && !(argc == 6 && std::strcmp(argv[4], "chained") == 0))
        return 2;
    raised = std::atoi(argv[1]);
    ++argv;
    if (argc == 6) {
        marker = argv[4];
        struct sigaction action = {};
        action.sa_sigaction = WriteMarkerAndEnd;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO;
        if (sigaction(raised, &action, nullptr) != 0)
            return 3;
    }
    const RemovedOnSignal temporary{QByteArray(argv[1])};
    PrivateFolder folder;
    std::ofstream told(argv[2]);
    if (!Made(argv[1]) || !Made(folder.File("r.o")) || !(told << folder.Path() << std::endl))
        return 4;
    raise(raised);
    return 5;
}
