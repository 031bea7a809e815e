#include "routines/PrivateFolder.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "routines/RoutineLoader.h"

namespace trunc32 {

namespace {

// The handler reads only these, so it stays async-signal-safe: a slot's path is complete before
// its state says so. Files come before folders in the removal, so a folder is empty by then.
enum SlotState : int { Free, Filling, Ready };
enum class SlotKind : int { File, Folder };

struct Slot {
    std::atomic<int> state = Free;
    SlotKind kind = SlotKind::File;
    char path[PATH_MAX];
};

Slot slots[32];
struct sigaction previousInt;
struct sigaction previousTerm;

void RemoveAndGoOn(int signal)
{
    for (const SlotKind kind : {SlotKind::File, SlotKind::Folder})
        for (Slot& slot : slots)
            if (slot.state.load() == Ready && slot.kind == kind)
                kind == SlotKind::File ? unlink(slot.path) : rmdir(slot.path);
    const struct sigaction& previous = signal == SIGINT ? previousInt : previousTerm;
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler != SIG_DFL) {
        previous.sa_handler(signal);
        return;
    }
    // The default action, once this handler returns and the signal is unblocked.
    sigaction(signal, &previous, nullptr);
    raise(signal);
}

void Install(int signal, struct sigaction& previous)
{
    sigaction(signal, nullptr, &previous);
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN)
        return;
    struct sigaction action = {};
    action.sa_handler = RemoveAndGoOn;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

int Register(const std::string& path, SlotKind kind)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < int(std::size(slots)); ++i) {
        int expected = Free;
        if (slots[i].state.compare_exchange_strong(expected, Filling)) {
            slots[i].kind = kind;
            std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
            slots[i].state.store(Ready);
            return i;
        }
    }
    return -1;
}

} // namespace

PrivateFolder::PrivateFolder()
{
    [[maybe_unused]] static const bool installed = [] {
        Install(SIGINT, previousInt);
        Install(SIGTERM, previousTerm);
        return true;
    }();
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/trunc32bench-XXXXXX";
    // mkdtemp makes it 0700.
    if (!mkdtemp(pattern.data()))
        throw RoutineFileError("cannot make a temporary folder in " + pattern.substr(0, pattern.rfind('/')) + ": "
            + std::strerror(errno));
    path_ = pattern;
    Register(path_, SlotKind::Folder);
}

PrivateFolder::~PrivateFolder()
{
    std::error_code error;
    std::filesystem::remove_all(path_, error);
    // A file's slot names it by its folder: a slot under this path is this folder's.
    for (Slot& slot : slots)
        if (slot.state.load() == Ready && std::strncmp(slot.path, path_.c_str(), path_.size()) == 0
            && (slot.path[path_.size()] == '/' || slot.path[path_.size()] == '\0'))
            slot.state.store(Free);
}

std::string PrivateFolder::File(const std::string& name)
{
    std::string path = path_ + "/" + name;
    Register(path, SlotKind::File);
    return path;
}

} // namespace trunc32
