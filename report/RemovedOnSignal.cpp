#include "report/RemovedOnSignal.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace trunc32 {

namespace {

// The handler reads only these, so it stays async-signal-safe: a slot's name is complete before
// its state says so.
enum SlotState : int { Free, Filling, Ready };

struct Slot {
    std::atomic<int> state = Free;
    char name[PATH_MAX];
};

Slot registered[16];
struct sigaction previousInt;
struct sigaction previousTerm;

void RemoveAndGoOn(int signal)
{
    for (Slot& slot : registered) {
        if (slot.state.load() == Ready)
            unlink(slot.name);
    }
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

} // namespace

RemovedOnSignal::RemovedOnSignal(const QByteArray& name)
{
    [[maybe_unused]] static const bool installed = [] {
        Install(SIGINT, previousInt);
        Install(SIGTERM, previousTerm);
        return true;
    }();
    if (name.size() >= PATH_MAX)
        return;
    for (int i = 0; i < int(std::size(registered)); ++i) {
        int expected = Free;
        if (registered[i].state.compare_exchange_strong(expected, Filling)) {
            std::memcpy(registered[i].name, name.constData(), size_t(name.size()) + 1);
            registered[i].state.store(Ready);
            slot_ = i;
            return;
        }
    }
}

RemovedOnSignal::~RemovedOnSignal()
{
    Release();
}

void RemovedOnSignal::Release()
{
    if (slot_ >= 0)
        registered[slot_].state.store(Free);
    slot_ = -1;
}

} // namespace trunc32
