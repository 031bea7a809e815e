/*
 * Finds the judge program, starts it with posix_spawn and owns the process until it is reaped. The
 * constructor puts the job in a memfd, makes two pipes and lays them out with the shared area on
 * the child's fixed descriptors. Poll and Wait store the wait status in status_; once that is set,
 * the pid is neither signalled nor waited for again. Failures to start are raised through
 * CannotStart.
 */
#include "judge/JudgeSpawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "fpcontrol/Exception.h"

extern char** environ;

namespace trunc32 {

namespace {

constexpr const char* ProgramName = "trunc32bench-judge";

// Takes the error number as an argument because posix_spawn returns its error instead of setting
// errno.
[[noreturn]] void CannotStart(const std::string& what, int error)
{
    throw Exception("cannot start the judge: " + what + ": " + std::strerror(error));
}

// Descriptors the spawn moves into 1 to 5 must lie above them, so no dup2 overwrites another's source.
int Above(int fd)
{
    // Takes over fd and closes it even when it raises. A pipe end left at 3, for example, would be
    // replaced by the job's dup2 onto 3 before its own turn came.
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    // Saved first, because close may change errno.
    const int error = errno;
    close(fd);
    if (moved < 0)
        CannotStart("no descriptor", error);
    return moved;
}

// A descriptor closed with its holder, unless handed on.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int descriptor) : fd(descriptor) {}
    // The source is left at -1, so just one holder closes the descriptor.
    Fd(Fd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    ~Fd()
    {
        if (fd >= 0)
            close(fd);
    }
    int Release() { return std::exchange(fd, -1); }
};

struct Pipe {
    Fd read;
    Fd write;
};

Pipe MakePipe()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        CannotStart("no pipe", errno);
    // Both ends are close-on-exec, and the write end gets a holder before Above can raise, so
    // neither end leaks.
    Fd write(ends[1]);
    Fd read(Above(ends[0]));
    return {std::move(read), Fd(Above(write.Release()))};
}

Fd JobMemory(const std::string& frame)
{
    Fd job(memfd_create("trunc32bench-judge-job", MFD_CLOEXEC));
    if (job.fd < 0)
        CannotStart("no memory for the job", errno);
    std::size_t written = 0;
    // A write may be partial or interrupted. The file offset ends up behind the frame, which does
    // no harm as the child reads with pread from 0.
    while (written < frame.size()) {
        const ssize_t n = write(job.fd, frame.data() + written, frame.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            CannotStart("no memory for the job", errno);
        written += static_cast<std::size_t>(n);
    }
    return Fd(Above(job.Release()));
}

// The file actions and attributes of a spawn, released however it goes.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

} // namespace

const std::string& JudgeProgram()
{
    // The search runs once and its result is kept, an empty one included, so a later call raises
    // again without looking again.
    static const std::string program = [] {
        namespace fs = std::filesystem;
        std::error_code error;
        const fs::path self = fs::read_symlink("/proc/self/exe", error);
        std::vector<fs::path> places;
        if (!error) {
            places.push_back(self.parent_path() / ProgramName);
            places.push_back(self.parent_path() / ".." / "libexec" / "trunc32bench" / ProgramName);
        }
#ifdef TRUNC32_JUDGE_BUILD_PROGRAM
        places.emplace_back(TRUNC32_JUDGE_BUILD_PROGRAM);
#endif
        // The first executable place wins. Normalising is done on the text alone:
        // /usr/bin/../libexec/trunc32bench becomes /usr/libexec/trunc32bench.
        for (const fs::path& place : places)
            if (access(place.c_str(), X_OK) == 0)
                return place.lexically_normal().string();
        return std::string();
    }();
    if (program.empty())
        throw Exception(std::string("cannot start the judge: no ") + ProgramName + " beside this program nor in ../libexec/trunc32bench");
    return program;
}

JudgeProcess::JudgeProcess(const std::string& jobFrame)
{
    const std::string& program = JudgeProgram();
    const Fd job = JobMemory(jobFrame);
    Pipe records = MakePipe();
    Pipe capture = MakePipe();
    // area_ keeps its own descriptor, which may be a low number, so the child is given a duplicate
    // at 10 or above.
    const int areaCopy = fcntl(area_.Descriptor(), F_DUPFD_CLOEXEC, 10);
    if (areaCopy < 0)
        CannotStart("no descriptor", errno);
    const Fd area(areaCopy);
    int spawned;
    {
        SpawnSetup setup;
        posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&setup.actions, capture.write.fd, 1);
        posix_spawn_file_actions_adddup2(&setup.actions, capture.write.fd, 2);
        posix_spawn_file_actions_adddup2(&setup.actions, job.fd, 3);
        posix_spawn_file_actions_adddup2(&setup.actions, records.write.fd, 4);
        posix_spawn_file_actions_adddup2(&setup.actions, area.fd, 5);
        // File actions run in the order they were added. This one must come last, as it closes the
        // sources that the dup2 calls above copy from.
        posix_spawn_file_actions_addclosefrom_np(&setup.actions, 6);
        // The child starts with every signal at its default and none blocked, whatever the tool set.
        sigset_t none, every;
        sigemptyset(&none);
        sigfillset(&every);
        posix_spawnattr_setsigmask(&setup.attributes, &none);
        posix_spawnattr_setsigdefault(&setup.attributes, &every);
        // Without these flags posix_spawn ignores the mask and the default set given above.
        posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        spawned = posix_spawn(&pid_, program.c_str(), &setup.actions, &setup.attributes, argv, environ);
    }
    // Only the read ends are kept. The parent's write ends close when the constructor returns, so
    // the pipes can reach end of file once the child's side is closed.
    records_ = records.read.Release();
    capture_ = capture.read.Release();
    if (spawned != 0) {
        pid_ = -1;
        // The destructor does not run when a constructor raises, so both ends are closed by hand.
        CloseRecords();
        CloseCapture();
        CannotStart(program, spawned);
    }
    // The two ends of a pipe have separate status flags: reads here do not block, while the
    // child's writes still wait when the pipe is full.
    fcntl(records_, F_SETFL, O_NONBLOCK);
    fcntl(capture_, F_SETFL, O_NONBLOCK);
}

JudgeProcess::~JudgeProcess()
{
    if (pid_ > 0 && !status_) {
        Kill();
        Wait();
    }
    CloseRecords();
    CloseCapture();
}

void JudgeProcess::CloseRecords()
{
    if (records_ >= 0)
        close(records_);
    records_ = -1;
}

void JudgeProcess::CloseCapture()
{
    if (capture_ >= 0)
        close(capture_);
    capture_ = -1;
}

std::optional<int> JudgeProcess::Poll()
{
    // waitpid gives 0 while the child runs and can collect its status only once, so later calls
    // answer from status_.
    if (!status_ && pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_)
            status_ = status;
    }
    return status_;
}

// Blocks for as long as the child runs, so the destructor calls Kill first. A wait interrupted by
// a signal is repeated.
int JudgeProcess::Wait()
{
    while (!status_ && pid_ > 0) {
        int status = 0;
        const pid_t reaped = waitpid(pid_, &status, 0);
        if (reaped == pid_)
            status_ = status;
        else if (reaped < 0 && errno != EINTR)
            status_ = 0;
    }
    return status_.value_or(0);
}

void JudgeProcess::Kill()
{
    // A reaped pid may already belong to another process, hence the test of status_. Killing does
    // not reap; Poll or Wait must still collect the status.
    if (pid_ > 0 && !status_)
        kill(pid_, SIGKILL);
}

} // namespace trunc32
