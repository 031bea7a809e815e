/*
 * Starts a program with its output and error streams caught in two pipes, collects both until they
 * end, then reaps it and turns its wait status into one number. The order matters: the parent
 * gives up its write ends before Drain, and Drain comes before waitpid, since a child blocked on a
 * full pipe would never exit. The descriptors close themselves on the early returns.
 */
#include "routines/ChildProgram.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace trunc32 {

namespace {

// Closes a descriptor when it goes.
struct Descriptor {
    int fd = -1;
    ~Descriptor() { Close(); }
    void Close()
    {
        if (fd >= 0)
            close(fd);
        // Makes a second Close do nothing, so the destructor can follow an explicit call.
        fd = -1;
    }
};

struct Pipe {
    Descriptor read, write;
    bool Open()
    {
        int fds[2];
        // O_CLOEXEC keeps these descriptors out of the started program; the copies that dup2 makes
        // lack the flag and stay open there.
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        read.fd = fds[0];
        write.fd = fds[1];
        return true;
    }
};

// Reads both pipes to their ends, so that neither fills while the child writes the other.
void Drain(int outFd, int errFd, std::string& out, std::string& err)
{
    std::array<pollfd, 2> fds{{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}}};
    std::array<std::string*, 2> into{&out, &err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                // poll skips a negative descriptor, so a pipe that has ended is not waited on
                // again.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

} // namespace

std::optional<ProgramRun> RunProgram(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return std::nullopt;
    Pipe out, err;
    if (!out.Open() || !err.Open())
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write.fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write.fd, STDERR_FILENO);
    std::vector<char*> words;
    for (const std::string& word : argv)
        words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    pid_t child = 0;
    const int started = posix_spawnp(&child, words[0], &actions, nullptr, words.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return std::nullopt;
    // A pipe ends only when its last writer closes; with these ends open here, Drain would wait
    // for ever.
    out.write.Close();
    err.write.Close();

    ProgramRun run{0, {}, {}};
    Drain(out.read.fd, err.read.fd, run.out, run.err);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Exit code 3 stays 3; death by signal 11 gives 139.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

} // namespace trunc32
