// Each thread that calls routines publishes its calls in a slot of its own: one of the published
// area's while the area has room, else a private one; a thread without a RoutineThread writes
// into one nobody reads, never through a null pointer.

#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "candidates/Invokers.h"
#include "candidates/Trunc32GYBUnit.h"
#include "fpcontrol/CallCheckpoint.h"
#include "fpcontrol/InFlight.h"
#include "fpcontrol/RoutineThread.h"
#include "tests/support/ContainedCall.h"
#include "tests/support/ForeignRoutines.h"

using namespace trunc32;

namespace {

using namespace std::chrono_literals;

// What a thread with a RoutineThread saw of its slot around one call of a correct routine on x.
struct ThreadCall {
    InFlight* slot = nullptr;
    InFlight* checkpointFlight = nullptr;
    std::uint64_t callsBefore = 0;
    InFlight after{};
};

// One thread per input, all alive until each has made its call.
std::vector<ThreadCall> CallOnThreads(const std::vector<double>& inputs)
{
    std::vector<ThreadCall> seen(inputs.size());
    std::barrier allCalled(static_cast<std::ptrdiff_t>(inputs.size()));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        threads.emplace_back([&, i] {
            const RoutineThread routineThread;
            ThreadCall& mine = seen[i];
            mine.slot = ThreadInFlight();
            mine.checkpointFlight = trunc32_call_checkpoint.flight;
            mine.callsBefore = mine.slot->calls;
            EXPECT_EQ(InvokeDouble(Trunc32DoubleGYBSSE3, &inputs[i]), static_cast<std::int32_t>(inputs[i]));
            mine.after = *mine.slot;
            allCalled.arrive_and_wait();
        });
    for (std::thread& thread : threads)
        thread.join();
    return seen;
}

void ExpectPublished(const ThreadCall& seen, double x)
{
    EXPECT_EQ(seen.checkpointFlight, seen.slot) << "the leaves write where the thread's slot is";
    EXPECT_EQ(seen.after.calls, seen.callsBefore + 2);
    EXPECT_EQ(std::memcmp(seen.after.input, &x, sizeof x), 0);
    EXPECT_EQ(seen.after.type, static_cast<std::uint8_t>(InputType::Double));
}

// The area published for one test, unpublished after it.
struct PublishedForTest {
    std::unique_ptr<InFlightArea> area = std::make_unique<InFlightArea>();
    PublishedForTest() { PublishInto(area.get()); }
    ~PublishedForTest() { PublishInto(nullptr); }
    bool Holds(const InFlight* slot) const { return slot >= area->slots && slot < area->slots + InFlightSlots; }
};

TEST(InFlight, TwoThreadsClaimTwoSlotsOfThePublishedAreaAndEachCallIsWrittenInItsThreadsOwn)
{
    const PublishedForTest published;
    const std::vector<double> inputs{123456789.25, -7.75};
    const std::vector<ThreadCall> seen = CallOnThreads(inputs);
    EXPECT_EQ(published.area->claimed.load(), 2u);
    const std::set<InFlight*> slots{seen[0].slot, seen[1].slot};
    EXPECT_EQ(slots, (std::set<InFlight*>{&published.area->slots[0], &published.area->slots[1]}));
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        ExpectPublished(seen[i], inputs[i]);
        // What the area holds once the thread is gone, as a supervisor reads it.
        EXPECT_EQ(seen[i].slot->calls, 2u);
        EXPECT_EQ(std::memcmp(seen[i].slot->input, &inputs[i], sizeof(double)), 0);
    }
}

TEST(InFlight, AThreadPastTheAreasLastSlotAndEveryThreadWithoutAnAreaPublishIntoPrivateSlots)
{
    {
        const PublishedForTest published;
        published.area->claimed = InFlightSlots;
        const ThreadCall past = CallOnThreads({3.0}).front();
        EXPECT_FALSE(published.Holds(past.slot));
        ExpectPublished(past, 3.0);
        for (const InFlight& slot : published.area->slots)
            ASSERT_EQ(slot.calls, 0u) << "a slot of the full area was written";
    }
    const std::vector<double> inputs{1.5, -1.5};
    const std::vector<ThreadCall> seen = CallOnThreads(inputs);
    EXPECT_NE(seen[0].slot, seen[1].slot);
    for (std::size_t i = 0; i < inputs.size(); ++i)
        ExpectPublished(seen[i], inputs[i]);
}

TEST(InFlight, AThreadWithoutARoutineThreadCallsThroughTheUnreadSlotAndGetsItBackAfterOne)
{
    std::thread([] {
        InFlight* const unread = trunc32_call_checkpoint.flight;
        ASSERT_NE(unread, nullptr);
        EXPECT_NE(unread, ThreadInFlight());
        const double x = 12.75;
        EXPECT_EQ(InvokeDouble(Trunc32DoubleGYBSSE3, &x), 12);
        {
            const RoutineThread routineThread;
            EXPECT_EQ(trunc32_call_checkpoint.flight, ThreadInFlight());
        }
        EXPECT_EQ(trunc32_call_checkpoint.flight, unread);
    }).join();
}

// A call that never returns to its leaf is over all the same: the count even, two up; the
// watchdog's probe leaves the call's progress in the slot (an invoker's: its count of armings).
TEST(InFlight, ACallLeftAtItsCheckpointByACrashOrAHangEndsEvenAndAHangLeavesItsProgress)
{
    const NoReturnLimit limit(200ms);
    const ForeignRoutines& foreign = ForeignRoutines::Get();
    for (const char* symbol : {"ForeignSegfault", "ForeignSpin"}) {
        SCOPED_TRACE(symbol);
        std::thread([&] {
            const RoutineThread routineThread;
            const InFlight& slot = *ThreadInFlight();
            const double x = 4.0;
            EXPECT_NE(Contained([&] { InvokeDouble(foreign.As<TTrunc32DoubleFunction>(symbol), &x); }), "no error");
            EXPECT_EQ(slot.calls, 2u);
            EXPECT_EQ(std::memcmp(slot.input, &x, sizeof x), 0);
            if (std::strcmp(symbol, "ForeignSpin") == 0) {
                EXPECT_EQ(slot.progress, static_cast<std::uint32_t>(trunc32_call_checkpoint.arms));
            }
            // The thread goes on publishing in step.
            EXPECT_EQ(InvokeDouble(Trunc32DoubleGYBSSE3, &x), 4);
            EXPECT_EQ(slot.calls, 4u);
        }).join();
    }
}

} // namespace
