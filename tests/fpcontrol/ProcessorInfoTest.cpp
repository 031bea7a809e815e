/*
 * Checks the reading of /proc/cpuinfo text on a fixed sample with two processors, then on the
 * machine the test runs on, where no more than a non-empty model and a positive family can be
 * expected.
 */
#include <gtest/gtest.h>

#include <optional>

#include "fpcontrol/ProcessorInfo.h"

using namespace trunc32;

namespace {

TEST(ProcessorInfo, TheFirstProcessorsEntryOfCpuInfo)
{
    // The second entry gives model 1, so a parser that read on past the blank line and let later
    // keys win would not return 158.
    const ProcessorInfo info = ParseCpuInfo("processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\n"
                                            "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\nstepping\t: 10\n"
                                            "microcode\t: 0xf4\ncpu MHz\t\t: 3192.000\n\nprocessor\t: 1\nmodel\t\t: 1\n");
    EXPECT_EQ(info.vendor, "GenuineIntel");
    EXPECT_EQ(info.model, "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz");
    EXPECT_EQ(info.family, 6);
    EXPECT_EQ(info.model_number, 158);
    EXPECT_EQ(info.stepping, 10);
    EXPECT_EQ(info.microcode, "0xf4");
    EXPECT_DOUBLE_EQ(info.mhz, 3192);
}

TEST(ProcessorInfo, OfThisMachineNamesItsProcessor)
{
    const std::optional<ProcessorInfo> info = ReadProcessorInfo();
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->model.empty());
    EXPECT_GT(info->family, 0);
}

} // namespace
