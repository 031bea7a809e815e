/*
 * Checks how the selection and mode functions edit the x87 control word, and how Default8087CW
 * follows what is in force. The tests set a word, change one field and read the result back
 * through Get8087CW. The last two tests rely on that default: recovery from a fault and Reinit8087
 * must both load the current selection.
 */
#include <gtest/gtest.h>

#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Exception.h"
#include "fpcontrol/RtlTrunc.h"
#include "fpcontrol/Selections.h"
#include "tests/support/Settings.h"
#include "tests/support/X87State.h"

using namespace trunc32;

namespace {

// Precision control is bits 8-9 and rounding control bits 10-11: 0x1332 gives 3 (extended) and 0
// (nearest).
constexpr std::uint16_t PcBits(std::uint16_t word) { return (word >> 8) & 3; }
constexpr std::uint16_t RcBits(std::uint16_t word) { return (word >> 10) & 3; }

class ControlWordTest : public testing::Test {
protected:
    // Set on both sides of a test, because the word and its default persist from one test to the
    // next.
    void SetUp() override { Set8087CW(0x1332); }
    void TearDown() override { Set8087CW(0x1332); }
};

TEST_F(ControlWordTest, PrecisionItemsLoadTheirPcAndDoubleIsTwo)
{
    // The item is not the field value: the x87 encodes double as 2 and reserves 1, so items 0, 1,
    // 2 load 0, 2, 3.
    const struct { int index; std::uint16_t pc; } cases[] = {{0, 0}, {1, 2}, {2, 3}};
    for (const auto& c : cases) {
        ApplyPrecisionSelection(c.index);
        EXPECT_EQ(PcBits(Get8087CW()), c.pc) << "item " << c.index;
    }
}

TEST_F(ControlWordTest, RoundingItemsLoadTheirRc)
{
    const struct { int index; std::uint16_t rc; } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    for (const auto& c : cases) {
        ApplyRoundingSelection(c.index);
        EXPECT_EQ(RcBits(Get8087CW()), c.rc) << "item " << c.index;
    }
}

TEST_F(ControlWordTest, NoPrecisionItemLeavesTheWordAndNoRoundingItemLoadsNearest)
{
    ApplyPrecisionSelection(0);
    ApplyRoundingSelection(2);
    const std::uint16_t before = Get8087CW();
    for (int index : {-1, 3, 99})
        ApplyPrecisionSelection(index);
    EXPECT_EQ(Get8087CW(), before);
    for (int index : {-1, 4}) {
        // Rounding up is selected anew each time, so that the 0 read afterwards must come from the
        // invalid index and not from the previous pass.
        ApplyRoundingSelection(2);
        ApplyRoundingSelection(index);
        EXPECT_EQ(RcBits(Get8087CW()), 0) << "index " << index;
    }
}

TEST_F(ControlWordTest, EachFieldChangeLeavesEveryOtherBitAsRead)
{
    // A word with unusual masks, so that a change that rebuilt them from a constant would show.
    Set8087CW(0x1B7F);
    // Starting from 0x1B7F, the three steps below give 0x187F, 0x147F and 0x167F: only bits 8-11
    // move.
    const std::uint16_t start = Get8087CW();
    SetPrecisionMode(0);
    EXPECT_EQ(Get8087CW(), (start & 0xFCFF) | 0x0000);
    SetRoundMode(1);
    EXPECT_EQ(Get8087CW(), (start & 0xF0FF) | 0x0400);
    SetPrecisionMode(2);
    EXPECT_EQ(Get8087CW(), (start & 0xF0FF) | 0x0600);
}

TEST_F(ControlWordTest, DefaultTracksEverySet8087CW)
{
    for (std::uint16_t word : {0x1332, 0x1F32, 0x0232, 0x127F}) {
        Set8087CW(word);
        EXPECT_EQ(Default8087CW, word);
    }
    // Reloading the default must change nothing, which holds only if each setting also updated
    // Default8087CW.
    ForEachSetting([](const Setting& setting) {
        SCOPED_TRACE(SettingName(setting));
        const std::uint16_t inForce = Get8087CW();
        Set8087CW(Default8087CW);
        EXPECT_EQ(Get8087CW(), inForce);
    });
}

TEST_F(ControlWordTest, RecoveryAfterAFaultReloadsTheCurrentDefaultNotTheStartUpWord)
{
    ApplyPrecisionSelection(1);
    ApplyRoundingSelection(2);
    const std::uint16_t selected = Get8087CW();
    // Above 2^63, about 9.22e18, so not even a 64-bit integer can hold it and the conversion
    // faults.
    const Extended tooLarge = ExtendedFromDouble(9.3e18);
    EXPECT_THROW(RtlTrunc(tooLarge), EProcessorFault);
    EXPECT_EQ(Get8087CW(), selected);
    // The word from SetUp would read 3 and 0 here, so these two checks tell the selection from it.
    EXPECT_EQ(PcBits(Get8087CW()), 2);
    EXPECT_EQ(RcBits(Get8087CW()), 2);
    EXPECT_EQ(X87StackDepth(), 0);
}

TEST_F(ControlWordTest, Reinit8087EmptiesTheStackAndLoadsTheDefault)
{
    ApplyRoundingSelection(3);
    const std::uint16_t selected = Get8087CW();
    LeavesInvalidPending(0.0);   // one register occupied, an exception pending
    // Confirms the stack really is occupied; otherwise the empty stack seen at the end would prove
    // nothing.
    ASSERT_EQ(X87StackDepth(), 1);
    Reinit8087();
    EXPECT_EQ(Get8087CW(), selected);
    EXPECT_EQ(X87StackDepth(), 0);
}

} // namespace
