/*
 * Checks that fault recovery and integer-overflow recording are kept per thread. Workers load a
 * control word, register it through a ThreadRecoveryWord, provoke faults with a float beyond the
 * 32-bit range and read the word back. A thread with no registered word must come back under
 * Default8087CW instead.
 */
#include <gtest/gtest.h>

#include <barrier>
#include <thread>
#include <xmmintrin.h>

#include "candidates/IntegerOverflow.h"
#include "candidates/Invokers.h"
#include "candidates/Trunc32GYBUnit.h"
#include "candidates/Trunc32RVNUnit.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Exception.h"
#include "fpcontrol/FaultRecovery.h"

using namespace trunc32;

namespace {

constexpr int Faults = 200;

// What one worker saw: faults caught, and how often the word after one was not its own.
struct WorkerTally {
    int caught = 0;
    int wrongWord = 0;
};

TEST(ThreadRecovery, TwoWorkersUnderDifferentWordsEachGetTheirOwnWordBackAfterEveryFault)
{
    // Base of both words below: 0xF0FE clears bit 0, the invalid mask, and bits 8 to 11, precision
    // and rounding, before the new fields are set.
    const std::uint16_t windowWord = Default8087CW;
    // Invalid unmasked in both; precision and rounding differ (Single/rmUp, Double/rmDown).
    const std::uint16_t words[2] = {static_cast<std::uint16_t>((windowWord & 0xF0FE) | 0x0800),
        static_cast<std::uint16_t>((windowWord & 0xF0FE) | 0x0600)};
    // Each worker writes only its own element, and the main thread reads them after the joins, so
    // no lock is needed.
    WorkerTally tallies[2];
    std::barrier inStep(2);
    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w)
        workers.emplace_back([&, w] {
            LoadThreadControl(words[w], _mm_getcsr());
            // Read back from the unit, because the check after each fault compares with what
            // Get8087CW returns, not with the bits loaded.
            const std::uint16_t stored = Get8087CW();
            const ThreadRecoveryWord recovery(stored);
            const float huge = 3e9f;
            for (int i = 0; i < Faults; ++i) {
                // Makes the two workers fault at about the same time in each round. Both must run
                // the full count of rounds, or the other would wait here forever.
                inStep.arrive_and_wait();
                try {
                    Invoke(Trunc32SingleGYB1SSE3, huge);
                } catch (const EProcessorFault&) {
                    ++tallies[w].caught;
                }
                tallies[w].wrongWord += Get8087CW() != stored;
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    for (const WorkerTally& tally : tallies) {
        EXPECT_EQ(tally.caught, Faults);
        EXPECT_EQ(tally.wrongWord, 0);
    }
    EXPECT_EQ(Default8087CW, windowWord);
}

TEST(ThreadRecovery, WithoutAWordOfItsOwnAThreadRecoversToTheDefault)
{
    const std::uint16_t windowWord = Default8087CW;
    const std::uint16_t storedWindowWord = Get8087CW();   // as the unit stores it
    std::uint16_t after = 0;
    std::thread([&] {
        // Flips both rounding bits, so this thread's word is sure to differ from the default.
        LoadThreadControl(static_cast<std::uint16_t>(windowWord ^ 0x0C00), _mm_getcsr());
        {
            // Registered and destroyed again before the fault, so recovery must no longer use this
            // word.
            const ThreadRecoveryWord own(Get8087CW());
        }
        try {
            Invoke(Trunc32SingleGYB1SSE3, 3e9f);
        } catch (const EProcessorFault&) {
        }
        after = Get8087CW();
    }).join();
    EXPECT_EQ(after, storedWindowWord);
}

TEST(IntegerOverflowRecording, OnlyTheRecordingThreadGetsTheIndefiniteResultTheOthersKeepTheThrow)
{
    // -2^31 fits the result type, but its bits equal the indefinite 0x80000000, and this routine
    // is expected to report it as an overflow.
    const float minimum = -2147483648.0f;
    std::uint64_t noted = 0;
    std::int32_t result = 0;
    bool throwsMeanwhile = false;
    std::thread([&] {
        const RecordIntegerOverflows record;
        const std::uint64_t before = *RecordIntegerOverflows::Count();
        result = Invoke(Trunc32SingleRVNSSE_2, minimum);
        noted = *RecordIntegerOverflows::Count() - before;
        // Runs while record is still alive in the enclosing thread, so a recording state shared
        // between threads would suppress this throw.
        std::thread([&] {
            try {
                Invoke(Trunc32SingleRVNSSE_2, minimum);
            } catch (const Exception& error) {
                throwsMeanwhile = error.Message() == IntegerOverflowMessage;
            }
        }).join();
    }).join();
    EXPECT_EQ(result, static_cast<std::int32_t>(0x80000000u));
    EXPECT_EQ(noted, 1u);
    EXPECT_TRUE(throwsMeanwhile);
    EXPECT_THROW(Invoke(Trunc32SingleRVNSSE_2, minimum), Exception);
}

} // namespace
