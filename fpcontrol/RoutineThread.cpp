#include "fpcontrol/RoutineThread.h"

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "fpcontrol/CallCheckpoint.h"
#include "fpcontrol/InFlight.h"

namespace trunc32 {

namespace {

constexpr std::int64_t DefaultLimit = 10'000'000'000;
std::atomic<std::int64_t> limitNanoseconds{DefaultLimit};
std::atomic<bool> probing{true};

struct Watched {
    pthread_t thread;
    const CallCheckpoint* checkpoint;
};

// Probes every thread that is inside a call a few times per limit; the probe itself, on the
// thread, tells a call that stalls from one that goes on. Never destroyed: the thread runs until
// the process ends.
class Watchdog {
public:
    void Add(pthread_t thread, const CallCheckpoint* checkpoint)
    {
        const std::lock_guard lock(mutex_);
        watched_.push_back({thread, checkpoint});
        if (!started_) {
            Start();
            started_ = true;
        }
    }

    void Remove(pthread_t thread)
    {
        const std::lock_guard lock(mutex_);
        std::erase_if(watched_, [thread](const Watched& w) { return pthread_equal(w.thread, thread); });
    }

private:
    // A small stack of its own: the default (8 MiB) would not fit a process under a tight
    // address-space limit, where the tool must still start and say why it cannot do more.
    void Start()
    {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, WatchdogStackSize);
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        pthread_t thread;
        const int error = pthread_create(&thread, &attributes, [](void* self) -> void* { static_cast<Watchdog*>(self)->Run(); }, this);
        pthread_attr_destroy(&attributes);
        if (error != 0)
            throw std::system_error(error, std::generic_category(), "the watchdog thread cannot be started");
    }

    static constexpr std::size_t WatchdogStackSize = 256 * 1024;

    [[noreturn]] void Run()
    {
        for (;;) {
            const std::int64_t tick = std::clamp<std::int64_t>(limitNanoseconds.load() / 5, 5'000'000, 1'000'000'000);
            std::this_thread::sleep_for(std::chrono::nanoseconds(tick));
            // Under the lock, so that every thread probed is alive.
            const std::lock_guard lock(mutex_);
            if (!probing.load(std::memory_order_relaxed))
                continue;
            for (const Watched& w : watched_) {
                auto& stackPointer = const_cast<std::uintptr_t&>(w.checkpoint->stackPointer);
                if (std::atomic_ref(stackPointer).load(std::memory_order_relaxed) != 0)
                    pthread_kill(w.thread, WatchdogSignal);
            }
        }
    }

    std::mutex mutex_;
    std::vector<Watched> watched_;
    bool started_ = false;
};

Watchdog& TheWatchdog()
{
    static Watchdog* const watchdog = new Watchdog;
    return *watchdog;
}

std::size_t SignalStackSize()
{
    const long minimum = sysconf(_SC_MINSIGSTKSZ);
    return std::max<std::size_t>(64 * 1024, minimum > 0 ? 4 * static_cast<std::size_t>(minimum) : 0);
}

} // namespace

RoutineThread::RoutineThread()
    : stack_(std::malloc(SignalStackSize())), previous_{}, thread_(pthread_self()), previousFlight_(trunc32_call_checkpoint.flight)
{
    if (stack_ == nullptr)
        throw std::bad_alloc();
    stack_t stack{};
    stack.ss_sp = stack_;
    stack.ss_size = SignalStackSize();
    if (sigaltstack(&stack, &previous_) != 0) {
        std::free(stack_);
        throw std::system_error(errno, std::generic_category(), "sigaltstack");
    }
    TheWatchdog().Add(thread_, &trunc32_call_checkpoint);
    trunc32_call_checkpoint.flight = ThreadInFlight();
}

RoutineThread::~RoutineThread()
{
    trunc32_call_checkpoint.flight = previousFlight_;
    TheWatchdog().Remove(thread_);
    // A previous stack that was off stays off; the kernel refuses SS_DISABLE with a size.
    if (previous_.ss_flags & SS_DISABLE)
        previous_ = stack_t{nullptr, SS_DISABLE, 0};
    sigaltstack(&previous_, nullptr);
    std::free(stack_);
}

NoReturnLimit::NoReturnLimit(std::chrono::milliseconds limit)
    : previous_(limitNanoseconds.exchange(std::chrono::nanoseconds(limit).count()))
{
}

NoReturnLimit::~NoReturnLimit() { limitNanoseconds.store(previous_); }

std::int64_t NoReturnLimit::Nanoseconds() { return limitNanoseconds.load(std::memory_order_relaxed); }

void LeaveHangsToTheSupervisor() { probing.store(false); }

} // namespace trunc32
