/*
 * Keeps a fixed table of paths that a signal handler unlinks or removes before the process goes on
 * to its earlier handler or the default action. Registration moves a slot from Free through
 * Filling to Ready, and the handler acts on Ready slots alone; releasing sets the slot back to
 * Free. The earlier actions are saved at installation, for the handler to pass the signal on.
 */
#include "fpcontrol/SignalRemoval.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace trunc32 {

namespace {

// The handler reads only these, so it stays async-signal-safe: a slot's path is complete before
// its state says so.
enum SlotState : int { Free, Filling, Ready };

struct Slot {
    std::atomic<int> state = Free;
    RemovalKind kind = RemovalKind::File;
    char path[PATH_MAX];
};

Slot slots[256];
// A hung-up terminal ends the process as an interrupt or a termination does.
constexpr int RemovingSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[std::size(RemovingSignals)];

struct sigaction& PreviousOf(int signal)
{
    // The search has no end test, so signal must be one of RemovingSignals.
    std::size_t i = 0;
    while (RemovingSignals[i] != signal)
        ++i;
    return previous[i];
}

void RemoveAndGoOn(int signal, siginfo_t* info, void* context)
{
    for (const RemovalKind kind : {RemovalKind::File, RemovalKind::Folder})
        for (Slot& slot : slots)
            if (slot.state.load() == Ready && slot.kind == kind)
                kind == RemovalKind::File ? unlink(slot.path) : rmdir(slot.path);
    const struct sigaction& previous = PreviousOf(signal);
    // The flag tells which of the two handler members is valid, as they may share storage; it has
    // to be tested before sa_handler is read.
    if (previous.sa_flags & SA_SIGINFO) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // The default action, once this handler returns and the signal is unblocked.
    sigaction(signal, &previous, nullptr);
    raise(signal);
}

void Install(int signal, struct sigaction& previous)
{
    // The earlier action is stored before the new one is installed, so the handler finds it from
    // its first run.
    sigaction(signal, nullptr, &previous);
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN)
        return;
    struct sigaction action = {};
    action.sa_sigaction = RemoveAndGoOn;
    sigemptyset(&action.sa_mask);
    // Blocks all three during the handler, so a second one reaching this thread waits until the
    // removal is done.
    for (const int removing : RemovingSignals)
        sigaddset(&action.sa_mask, removing);
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    sigaction(signal, &action, nullptr);
}

} // namespace

int RegisterRemoval(std::string_view path, RemovalKind kind)
{
    [[maybe_unused]] static const bool installed = [] {
        for (const int signal : RemovingSignals)
            Install(signal, PreviousOf(signal));
        return true;
    }();
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < int(std::size(slots)); ++i) {
        int expected = Free;
        // The exchange claims the slot, so two threads cannot fill the same one. A failed exchange
        // overwrites expected, which is why it is set anew for each slot.
        if (slots[i].state.compare_exchange_strong(expected, Filling)) {
            slots[i].kind = kind;
            std::memcpy(slots[i].path, path.data(), path.size());
            slots[i].path[path.size()] = '\0';
            slots[i].state.store(Ready);
            return i;
        }
    }
    return -1;
}

void ReleaseRemoval(int slot)
{
    if (slot >= 0 && slot < int(std::size(slots)))
        slots[slot].state.store(Free);
}

void ReleaseRemovalsUnder(std::string_view folder)
{
    // The character after the prefix must end the name: folder /tmp/a matches /tmp/a and /tmp/a/x
    // but not /tmp/ab.
    for (Slot& slot : slots)
        if (slot.state.load() == Ready && std::strncmp(slot.path, folder.data(), folder.size()) == 0
            && (slot.path[folder.size()] == '/' || slot.path[folder.size()] == '\0'))
            slot.state.store(Free);
}

} // namespace trunc32
