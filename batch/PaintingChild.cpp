#include "batch/PaintingChild.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "fpcontrol/Exception.h"
#include "session/ProgramStart.h"

namespace trunc32 {

namespace {

// The font machinery's parse took under 192 KiB here; the rest is room for other configurations,
// small beside an address-space limit.
constexpr std::size_t PaintingStackSize = 1024 * 1024;

// What the child writes first: a picture follows, or the reason it has none.
constexpr char Drawn = 'P';
constexpr char Failed = 'E';

void WriteAll(int fd, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        done += written;
    }
}

struct Painting {
    const std::function<QByteArray()>* draw;
    int fd;
};

// The child's painting thread: a GUI application of its own, the picture or the reason to the
// pipe, and the end of the child with no teardown (the font machinery's would parse again).
void* Paint(void* argument)
{
    const Painting& painting = *static_cast<const Painting*>(argument);
    QByteArray message;
    try {
        static int argc = 1;
        static char name[] = "trunc32bench-batch";
        static char* argv[] = {name, nullptr};
        StartGuiApplication(argc, argv, Platform::Offscreen).release();
        message = Drawn + (*painting.draw)();
    } catch (const std::exception& error) {
        message = Failed + QByteArray(error.what());
    } catch (...) {
        message = QByteArray(1, Failed) + "an error of no known kind";
    }
    WriteAll(painting.fd, message);
    _exit(0);
}

[[noreturn]] void RunChild(const std::function<QByteArray()>& draw, int fd)
{
    // Its signals end it quietly, and what the font machinery says is not the runner's.
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        std::signal(signal, SIG_DFL);
    if (const int null = open("/dev/null", O_WRONLY); null >= 0)
        dup2(null, STDERR_FILENO);
    delete QCoreApplication::instance();
    // The thread allocates from the process's heap: an arena of its own would reserve 64 MiB of
    // the address space a limit leaves.
    mallopt(M_ARENA_MAX, 1);
    Painting painting{&draw, fd};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, PaintingStackSize);
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, Paint, &painting);
    if (error == 0)
        pthread_join(thread, nullptr);
    WriteAll(fd, Failed + QByteArray("no thread for the painting: ") + std::strerror(error));
    _exit(0);
}

} // namespace

QByteArray PaintInChild(const std::function<QByteArray()>& draw)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw Exception(std::string("the picture cannot be drawn: no pipe to its painting: ") + std::strerror(errno));
    const pid_t child = fork();
    if (child == 0)
        RunChild(draw, fds[1]);
    const int forkError = errno;
    close(fds[1]);
    QByteArray received;
    if (child > 0) {
        // Read in place: a buffer on the stack would not fit a small one.
        constexpr qsizetype Chunk = 65536;
        for (;;) {
            const qsizetype size = received.size();
            received.resize(size + Chunk);
            const ssize_t got = read(fds[0], received.data() + size, Chunk);
            received.resize(size + std::max<qsizetype>(got, 0));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
        }
    }
    close(fds[0]);
    if (child < 0)
        throw Exception(std::string("the picture cannot be drawn: no process for its painting: ") + std::strerror(forkError));
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        const char* signal = sigabbrev_np(WTERMSIG(status));
        throw Exception(std::string("the picture cannot be drawn: its painting ended by ")
            + (signal ? "SIG" + std::string(signal) : "signal " + std::to_string(WTERMSIG(status)))
            + " (the font machinery may not fit in the stack or address space a limit leaves: ulimit -s, ulimit -v)");
    }
    if (received.isEmpty() || (received[0] != Drawn && received[0] != Failed))
        throw Exception("the picture cannot be drawn: its painting ended with no picture");
    if (received[0] == Failed)
        throw Exception("the picture cannot be drawn: " + received.mid(1).toStdString());
    // An image too large for the memory left is a null one, which saves as nothing.
    if (received.size() == 1)
        throw Exception("the picture cannot be drawn: its painting made an empty picture (too little memory for its image?)");
    return received.mid(1);
}

} // namespace trunc32
