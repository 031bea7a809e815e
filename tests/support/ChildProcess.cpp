/*
 * Spawns a program, gathers its standard output and error through two pipes, then reaps it. Both
 * public functions go through Run, and only RunChildSignalledAt gives it a mark to watch for. The
 * pipes are read until both end before the wait, so the exit status is collected last.
 */
#include "tests/support/ChildProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace trunc32 {



namespace {

ChildResult Run(const std::vector<std::string>& argv, const std::string* mark, int signal)
{
    int outPipe[2], errPipe[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copies made on 1 and 2 do
    // not inherit that flag.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        return {-1, {}, "pipe failed"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t pid;
    const int spawned = posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write ends must go, or the reads below would never see end of file.
    close(outPipe[1]);
    close(errPipe[1]);

    ChildResult result = {-1, {}, {}};
    // Both pipes at once, so a child that fills one never waits on the other.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (spawned == 0 && open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !fds[i].revents)
                continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, size_t(got));
                // Searching all the output so far finds a mark split across two reads; clearing
                // mark makes the signal go out once.
                if (mark && result.out.find(*mark) != std::string::npos) {
                    kill(pid, signal);
                    mark = nullptr;
                }
            } else if (got == 0 || errno != EINTR) {
                // poll skips a negative descriptor, so the finished pipe is no longer watched.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    close(outPipe[0]);
    close(errPipe[0]);
    if (spawned != 0)
        return {-1, {}, "cannot start " + argv[0]};
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // SIGTERM, number 15, gives 143.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace

ChildResult RunChild(const std::vector<std::string>& argv)
{
    return Run(argv, nullptr, 0);
}

ChildResult RunChildSignalledAt(const std::vector<std::string>& argv, const std::string& mark, int signal)
{
    return Run(argv, &mark, signal);
}

} // namespace trunc32
