/*
 * Drives RtlTrunc through a million faults in one process and checks that each is caught, that
 * resident memory grows by less than 1024 kB meanwhile, and that the x87 stack ends empty. One
 * more fault must then still arrive.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fpcontrol/Exception.h"
#include "fpcontrol/RtlTrunc.h"
#include "tests/support/X87State.h"

using namespace trunc32;

namespace {

// Resident set size in kB, from the kernel's own account.
long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
        // Skips the rest of the line, so that the next key read is the first word of the following
        // line.
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

long FaultRepeatedly(int count)
{
    // Far beyond the 64-bit integer range, which ends just below 9.3e18.
    const Extended outOfRange = ExtendedFromDouble(1e300);
    long caught = 0;
    for (int i = 0; i < count; ++i) {
        try {
            RtlTrunc(outOfRange);
        } catch (const Exception&) {
            ++caught;
        }
    }
    return caught;
}

TEST(FaultRecovery, AMillionConsecutiveFaultsAreEachCaughtWithMemoryFlat)
{
    ASSERT_EQ(FaultRepeatedly(10000), 10000);   // warm up allocator and unwinder caches
    const long before = ResidentKilobytes();
    ASSERT_EQ(FaultRepeatedly(1000000), 1000000);
    const long after = ResidentKilobytes();
    EXPECT_LT(after - before, 1024) << "resident set grew from " << before << " kB to " << after << " kB";
    EXPECT_EQ(X87StackDepth(), 0);
    // The signal is still delivered afterwards.
    EXPECT_THROW(RtlTrunc(ExtendedFromDouble(-1e300)), EProcessorFault);
}

} // namespace
