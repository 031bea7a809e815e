// Every leaf that calls a routine publishes the call in its thread's InFlight slot: while the
// routine runs, the count is odd and the input's bytes are the routine's own argument; after it the
// count is even, two up per call (or per run, for the walk and the benchmark's sweeps, which arm
// once).

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>
#include <xmmintrin.h>

#include "benchmark/BenchmarkSweeps.h"
#include "candidates/InputTypes.h"
#include "candidates/Invokers.h"
#include "fpcontrol/CallCheckpoint.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/InFlight.h"
#include "tests/validation/SelectedSetting.h"
#include "tests/validation/SlotReadingRoutines.h"
#include "validation/MaskedCalls.h"
#include "validation/suite/ValidationSweeps.h"
#include "validation/wide/ListCalls.h"
#include "validation/wide/WideValidation.h"

// Qt's keyword, which the headers above bring in, would swallow the area's member.
#undef slots

using namespace trunc32;

namespace {

// What the routines saw of the slots they read, by slot.
struct SlotTally {
    std::uint64_t calls = 0;
    std::uint64_t evenCount = 0;       // calls that found no call under way
    std::uint64_t otherInput = 0;      // calls whose slot held another input
    std::uint64_t otherType = 0;
};

std::mutex tallyMutex;
std::map<const InFlight*, SlotTally> tallies;

std::map<const InFlight*, SlotTally> TakeTallies()
{
    const std::lock_guard lock(tallyMutex);
    return std::exchange(tallies, {});
}

std::uint64_t CallsOf(const std::map<const InFlight*, SlotTally>& seen)
{
    std::uint64_t calls = 0;
    for (const auto& [slot, tally] : seen)
        calls += tally.calls;
    return calls;
}

// Every call read a slot that said it was under way, with its type and, but for those that
// published less, its input.
void ExpectEveryCallPublished(const std::map<const InFlight*, SlotTally>& seen, std::uint64_t withOwnInput = 0)
{
    ASSERT_GT(CallsOf(seen), 0u) << "no routine call read its slot";
    for (const auto& [slot, tally] : seen) {
        EXPECT_EQ(tally.evenCount, 0u) << "of " << tally.calls << " calls";
        EXPECT_EQ(tally.otherInput, withOwnInput == 0 ? 0 : tally.calls - withOwnInput) << "of " << tally.calls << " calls";
        EXPECT_EQ(tally.otherType, 0u) << "of " << tally.calls << " calls";
    }
}

// How a leaf publishes: each call; one call for its whole run, each input as it is called (the
// walk); or one for the whole run, each element's input as its sweep starts (the benchmark's).
enum class Publishes { EachCall, OneRun, OneRunEachSweep };

// A family of leaves, one type: calls the leaf on that type's slot-reading routine.
struct LeafCall {
    const char* leaf;
    Publishes publishes;
    std::function<void()> call;
};

const Extended extendedInput = ExtendedFromDouble(-3.75);
const double doubleInput = 123456789.25;
const float singleInput = -2.5e6f;

// The validation sweep of a type from 1 while below 2^20, doubling.
template <class T, class Bound, class Sweep>
std::function<void()> SuiteSweep(T start, T factor, Bound bound, RoutineOf<T> routine, Sweep sweep)
{
    return [=] {
        T x = start;
        std::uint64_t agreed = 0;
        const auto batch = std::make_unique<SweepBatch>();
        const RoutineOf<T> slot = routine;
        EXPECT_EQ(sweep(&x, &factor, &bound, &slot, &agreed, batch.get()), SweepAtBound);
    };
}

// The benchmark sweep of a type over seven elements just below its bound, so that each takes a
// few dozen steps.
template <class T, class Sweep>
std::function<void()> BenchmarkSweep(T start, RoutineOf<T> routine, Sweep sweep)
{
    return [=] {
        std::array<T, 7> set;
        set.fill(start);
        SweepResults results{};
        const RoutineOf<T> slot = routine;
        // A kernel run: one sweep per element.
        for (T& element : set)
            sweep(&element, &results, &slot);
        EXPECT_NE(results.r1, 0);
    };
}

template <class T, class Call>
std::function<void()> Masked(const T& x, RoutineOf<T> routine, Call call)
{
    return [=, &x] {
        CallOutcome out{};
        const std::uint64_t noted = 0;
        call(&out, routine, &x, &noted);
    };
}

template <class T, class Call>
std::function<void()> Listed(const T& x, RoutineOf<T> routine, Call call)
{
    return [=, &x] {
        CallOutcome out{};
        const std::uint64_t noted = 0;
        CallerState state{};
        ListClearFlags();
        ReadCallerState(&state);
        call(&out, routine, &x, &noted, &state);
    };
}

// The walk over 64 singles from 1.0, all truncated to 1.
void WalkFromOne()
{
    constexpr std::uint64_t first = 0x3F800000;
    std::vector<std::int32_t> truncations(64, 1);
    const std::uint64_t refused = 0;
    std::vector<WalkedCall> calls(WalkSegment);
    const std::uint64_t noted = 0;
    SingleWalk walk{};
    walk.next = first;
    walk.end = first + 64;
    walk.candidate = SlotReadingSingle;
    walk.noted = &noted;
    walk.controlWord = Get8087CW();
    walk.mxcsr = _mm_getcsr();
    walk.calls = calls.data();
    walk.oracleFirst = first;
    walk.truncations = truncations.data();
    walk.refused = &refused;
    WalkSingle(&walk);
    EXPECT_EQ(walk.stop, SingleWalk::AtEnd);
    EXPECT_EQ(walk.next, first + 64);
}

const Extended extendedTwo = ExtendedFromDouble(2.0);
const Extended extendedBound = ExtendedFromDouble(1048576.0);

std::vector<LeafCall> LeafCalls()
{
    return {
        {"InvokeExtended", Publishes::EachCall, [] { InvokeExtended(SlotReadingExtended, &extendedInput); }},
        {"InvokeDouble", Publishes::EachCall, [] { InvokeDouble(SlotReadingDouble, &doubleInput); }},
        {"InvokeSingle", Publishes::EachCall, [] { InvokeSingle(SlotReadingSingle, &singleInput); }},
        {"InvokeFastExtended", Publishes::EachCall, [] { InvokeFastExtended(SlotReadingExtended, &extendedInput); }},
        {"InvokeFastDouble", Publishes::EachCall, [] { InvokeFastDouble(SlotReadingDouble, &doubleInput); }},
        {"InvokeFastSingle", Publishes::EachCall, [] { InvokeFastSingle(SlotReadingSingle, &singleInput); }},
        {"ValidationGrowthExtended", Publishes::EachCall, SuiteSweep(ExtendedFromDouble(1.0), extendedTwo, extendedBound, SlotReadingExtended, ValidationGrowthExtended)},
        {"ValidationGrowthDouble", Publishes::EachCall, SuiteSweep(1.0, 2.0, 1048576.0, SlotReadingDouble, ValidationGrowthDouble)},
        {"ValidationGrowthSingle", Publishes::EachCall, SuiteSweep(1.0f, 2.0f, extendedBound, SlotReadingSingle, ValidationGrowthSingle)},
        {"MaskedCallExtended", Publishes::EachCall, Masked(extendedInput, SlotReadingExtended, MaskedCallExtended)},
        {"MaskedCallDouble", Publishes::EachCall, Masked(doubleInput, SlotReadingDouble, MaskedCallDouble)},
        {"MaskedCallSingle", Publishes::EachCall, Masked(singleInput, SlotReadingSingle, MaskedCallSingle)},
        {"ListCallExtended", Publishes::EachCall, Listed(extendedInput, SlotReadingExtended, ListCallExtended)},
        {"ListCallDouble", Publishes::EachCall, Listed(doubleInput, SlotReadingDouble, ListCallDouble)},
        {"ListCallSingle", Publishes::EachCall, Listed(singleInput, SlotReadingSingle, ListCallSingle)},
        {"WalkSingle", Publishes::OneRun, WalkFromOne},
        {"SweepExtendedCandidate", Publishes::OneRunEachSweep, BenchmarkSweep(ExtendedFromDouble(2146000000.0), SlotReadingExtended, SweepExtendedCandidate)},
        {"SweepDoubleCandidate", Publishes::OneRunEachSweep, BenchmarkSweep(2146000000.0, SlotReadingDouble, SweepDoubleCandidate)},
        {"SweepSingleCandidate", Publishes::OneRunEachSweep, BenchmarkSweep(2146000000.0f, SlotReadingSingle, SweepSingleCandidate)},
    };
}

TEST(PublishedCalls, EveryLeafThatCallsARoutinePublishesEachCallInTheThreadsSlotWhileItRuns)
{
    const InFlight& slot = *ThreadInFlight();
    ASSERT_EQ(trunc32_call_checkpoint.flight, &slot);
    TakeTallies();
    for (const LeafCall& c : LeafCalls()) {
        SCOPED_TRACE(c.leaf);
        const std::uint64_t before = slot.calls;
        c.call();
        const std::map<const InFlight*, SlotTally> seen = TakeTallies();
        // The first call of each of the seven sweeps is on its element as published.
        ExpectEveryCallPublished(seen, c.publishes == Publishes::OneRunEachSweep ? 7 : 0);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen.begin()->first, &slot);
        const std::uint64_t calls = seen.begin()->second.calls;
        const std::uint64_t runs = c.publishes == Publishes::OneRunEachSweep ? 7 : 1;
        EXPECT_EQ(slot.calls - before, c.publishes == Publishes::EachCall ? 2 * calls : 2 * runs) << "after " << calls << " calls";
        if (c.publishes != Publishes::EachCall) {
            EXPECT_GT(calls, 7u) << "a run of calls";
        }
    }
}

// The walk's worker threads (and the reference's) each publish into a slot of the area.
TEST(PublishedCalls, TheWalksWorkersPublishIntoSlotsOfThePublishedArea)
{
    const auto area = std::make_unique<InFlightArea>();
    PublishInto(area.get());
    TakeTallies();
    WideOptions options;
    options.settings = {SettingNamed("Extended", "rmNearest")};
    options.threads = 2;
    options.baseWord = Default8087CW;
    const std::vector<NamedRoutine> candidates{{"slot reading", SlotReadingSingle}};
    // Two chunks of the walk.
    const auto results = ValidateSingles(candidates, 0x3F800000, 0x3F800000 + (2u << 20) - 1, options);
    PublishInto(nullptr);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].disagreements, 0u);
    const std::map<const InFlight*, SlotTally> seen = TakeTallies();
    ExpectEveryCallPublished(seen);
    EXPECT_EQ(CallsOf(seen), 2u << 20);
    for (const auto& [slot, tally] : seen)
        EXPECT_TRUE(slot >= area->slots && slot < area->slots + area->claimed.load()) << "a worker wrote outside the area";
}

} // namespace

void trunc32::NoteSlotReading(const unsigned char* argument, std::uint32_t type)
{
    const InFlight* slot = ThreadInFlight();
    const std::size_t width = type == 0 ? 10 : type == 1 ? 8 : 4;
    const std::lock_guard lock(tallyMutex);
    SlotTally& tally = tallies[slot];
    ++tally.calls;
    tally.evenCount += (slot->calls & 1) == 0;
    tally.otherInput += std::memcmp(slot->input, argument, width) != 0;
    tally.otherType += slot->type != type;
}
