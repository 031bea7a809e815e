// The selection handlers and the radio-group rule they rely on.

#include <QRadioButton>

#include <array>
#include <stdexcept>

#include "fpcontrol/Exception.h"
#include "mainwindow/WindowTypes.h"
#include "session/ItemTexts.h"
#include "tests/support/AllCandidates.h"
#include "tests/support/WindowFixture.h"

using namespace trunc32;

namespace {

using SelectionTest = WindowTest;

// The start-up item is 2, so each index in the list is a real change; selecting the current item
// again would run no handler and test nothing.
TEST_F(SelectionTest, PrecisionItemsLoadTheirPrecisionControlAndLeaveTheRestOfTheWord)
{
    const struct {
        int index;
        std::uint16_t pc;
    } cases[] = {{0, 0}, {1, 2}, {2, 3}, {1, 2}, {0, 0}};
    form.SetRoundModeRadioGroup->SetItemIndex(1);   // rmDown, to see that RC stays
    for (const auto& c : cases) {
        const std::uint16_t before = Get8087CW();
        form.Set8087PrecisionRadioGroup->SetItemIndex(c.index);
        const std::uint16_t after = Get8087CW();
        EXPECT_EQ(PrecisionField(after), c.pc) << "item " << c.index;
        // 0xFCFF masks out bits 8 and 9, the precision field. The word is read anew in each round,
        // so the comparison covers just this one step.
        EXPECT_EQ(after & 0xFCFF, before & 0xFCFF) << "item " << c.index;
        // The word differs from item to item, yet Default8087CW must equal it each time: the
        // variable has to follow what the handler loads.
        EXPECT_EQ(after, Default8087CW);
    }
}

TEST_F(SelectionTest, RoundingItemsLoadTheirRoundingControlAndLeaveTheRestOfTheWord)
{
    form.Set8087PrecisionRadioGroup->SetItemIndex(1);   // Double, to see that PC stays
    // Starting from 0, each step changes the selection. The steps 3, 0, 3 clear and set both bits
    // of the field together.
    for (int index : {1, 2, 3, 0, 3}) {
        const std::uint16_t before = Get8087CW();
        form.SetRoundModeRadioGroup->SetItemIndex(index);
        const std::uint16_t after = Get8087CW();
        // Here the item index is the field value itself, unlike the precision items. The mask
        // 0xF3FF below leaves out bits 10 and 11.
        EXPECT_EQ(RoundingField(after), index);
        EXPECT_EQ(after & 0xF3FF, before & 0xF3FF) << "item " << index;
        EXPECT_EQ(after, Default8087CW);
    }
}

TEST_F(SelectionTest, NoPrecisionItemLeavesTheWordAndNoRoundingItemLoadsToNearest)
{
    // Both fields are moved off their start-up values, so a handler that reset the precision, or
    // left the rounding at 3, would be noticed.
    form.Set8087PrecisionRadioGroup->SetItemIndex(0);
    form.SetRoundModeRadioGroup->SetItemIndex(3);
    const std::uint16_t before = Get8087CW();

    form.Set8087PrecisionRadioGroup->SetItemIndex(-1);
    EXPECT_EQ(form.Set8087PrecisionRadioGroup->ItemIndex(), -1);
    EXPECT_EQ(Get8087CW(), before);

    form.SetRoundModeRadioGroup->SetItemIndex(-1);
    EXPECT_EQ(RoundingField(Get8087CW()), 0);
    EXPECT_EQ(Get8087CW() & 0xF3FF, before & 0xF3FF);
}

TEST_F(SelectionTest, EachEntryPutsItsRoutineIntoItsSlot)
{
    // One running index per input type. It works only while AllCandidates lists the routines of a
    // type in the order of that type's radio group. The first index of each type is already
    // selected, so no handler runs and the start-up routine is compared.
    std::array<int, InputTypes.size()> entry{};
    for (const CandidateUnderTest& candidate : AllCandidates()) {
        (form.*WindowRowOf(candidate.type).catalogueGroup)->SetItemIndex(entry[static_cast<std::size_t>(candidate.type)]++);
        // The slot's type depends on the input type, so the lambda is instantiated for the
        // matching T and hands the slot back as AnyRoutine, which one comparison can serve for all
        // types.
        const AnyRoutine slot = WithValueType(candidate.type, []<class T>() -> AnyRoutine { return *SlotCells().Of<T>(); });
        EXPECT_EQ(slot, candidate.routine) << candidate.name;
    }
    // The loop left the double group on its last entry, 3; going back to 2 must store again.
    EXPECT_EQ(Trunc32DoubleFunction, Trunc32DoubleGYBSSE3);
    form.FunctionDoubleSelectionRadioGroup->SetItemIndex(2);
    EXPECT_EQ(Trunc32DoubleFunction, Trunc32DoubleRVNSSE2_2);
}

TEST_F(SelectionTest, ItemTextsAreTheRoutinesNames)
{
    EXPECT_EQ(form.FunctionExtendedSelectionRadioGroup->ItemText(2), "Trunc32ExtendedGYBSSE3_1");
    EXPECT_EQ(form.FunctionDoubleSelectionRadioGroup->ItemText(2), "Trunc32DoubleRVNSSE2_2");
    EXPECT_EQ(form.FunctionSingleSelectionRadioGroup->ItemText(3), "Trunc32SingleGYB1SSE3");
}

TEST_F(SelectionTest, NoEntrySelectedRaisesInvalidFunctionSelectedAndKeepsTheSlot)
{
    const struct {
        TRadioGroup* group;
        void (TMainForm::*handler)(QObject*);
    } groups[] = {
        {form.FunctionExtendedSelectionRadioGroup, &TMainForm::FunctionExtendedSelectionRadioGroupClick},
        {form.FunctionDoubleSelectionRadioGroup, &TMainForm::FunctionDoubleSelectionRadioGroupClick},
        {form.FunctionSingleSelectionRadioGroup, &TMainForm::FunctionSingleSelectionRadioGroupClick},
    };
    for (const auto& g : groups) {
        g.group->SetItemIndex(1);
        // All three slots are saved, so that a handler writing into a neighbour's slot is caught
        // too.
        const auto extended = Trunc32ExtendedFunction;
        const auto doubleSlot = Trunc32DoubleFunction;
        const auto single = Trunc32SingleFunction;
        // LoadItemIndex changes the selection without running the handler. SetItemIndex(-1) would
        // raise right here, outside the try block.
        g.group->LoadItemIndex(-1);
        try {
            (form.*g.handler)(nullptr);
            // This failure does not end the test, so the remaining groups are still checked.
            ADD_FAILURE() << g.group->objectName().toStdString() << " did not raise";
        } catch (const Exception& error) {
            // The exception carries the text without a full stop; the error box adds one, as the
            // rule test further down shows.
            EXPECT_EQ(error.Message(), "Invalid function selected");
        }
        EXPECT_EQ(Trunc32ExtendedFunction, extended);
        EXPECT_EQ(Trunc32DoubleFunction, doubleSlot);
        EXPECT_EQ(Trunc32SingleFunction, single);
    }
}

TEST_F(SelectionTest, AUsersClickOnACandidateGoesThroughTheGuard)
{
    form.FunctionSingleSelectionRadioGroup->Button(3)->click();
    EXPECT_EQ(Trunc32SingleFunction, Trunc32SingleGYB1SSE3);
    EXPECT_EQ(form.FunctionSingleSelectionRadioGroup->ItemIndex(), 3);
    EXPECT_TRUE(presented.isEmpty());
}

// The rule on a group of its own, with a handler that counts and may raise.
class RadioGroupRuleTest : public testing::Test {
protected:
    void SetUp() override
    {
        group.SetItems({"a", "b", "c"});
        group.LoadItemIndex(0);
        group.SetClickHandler([this] {
            // Counted before the throw, so that a run that raises still counts.
            ++runs;
            // Read inside the handler, to show that the index has already changed when the handler
            // runs.
            seenIndex = group.ItemIndex();
            if (raise)
                throw Exception("raised by the handler");
        });
    }

    TRadioGroup group;
    int runs = 0;
    // Neither an item nor -1 for none, so it can't be confused with an index the handler saw.
    int seenIndex = -2;
    bool raise = false;
    QStringList presented;

private:
    // Declared after presented, so it is destroyed before the list its lambda appends to.
    const Seam<void(const QString&)>::Override presenter_ =
        ErrorPresenter().Replace([this](const QString& text) { presented.append(text); });
};

TEST_F(RadioGroupRuleTest, LoadingTheInitialSelectionRunsNothing)
{
    EXPECT_EQ(group.ItemIndex(), 0);
    EXPECT_TRUE(group.Button(0)->isChecked());
    group.LoadItemIndex(2);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(group.Button(2)->isChecked());
}

TEST_F(RadioGroupRuleTest, AChangeFromCodeRunsTheHandlerOnceAfterTheIndexChanged)
{
    group.SetItemIndex(2);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seenIndex, 2);
    EXPECT_TRUE(group.Button(2)->isChecked());
    EXPECT_FALSE(group.Button(0)->isChecked());
}

TEST_F(RadioGroupRuleTest, SelectingTheSelectedItemAgainRunsNothing)
{
    group.SetItemIndex(0);
    EXPECT_EQ(runs, 0);
    group.Button(0)->click();
    EXPECT_EQ(runs, 0);
    // Loading none is silent, so the two calls below find nothing to change: -1 is the current
    // state, and 7 is beyond the three items and counts as -1.
    group.LoadItemIndex(-1);
    group.SetItemIndex(-1);
    group.SetItemIndex(7);   // no such item: none, which is already the selection
    EXPECT_EQ(runs, 0);
}

TEST_F(RadioGroupRuleTest, SelectingNoneIsAChangeAndUnchecksEveryItem)
{
    group.SetItemIndex(-1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_EQ(group.SelectedText(), "");
    // Qt does not let the checked button of an exclusive group be unchecked by a plain
    // setChecked(false), so clearing needs special care in the group.
    for (int i = 0; i < group.ItemCount(); ++i)
        EXPECT_FALSE(group.Button(i)->isChecked());
    group.SetItemIndex(1);   // and the group still selects afterwards
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(group.Button(1)->isChecked());
}

TEST_F(RadioGroupRuleTest, ACodeSelectionsExceptionReachesTheCallerWithTheNewSelection)
{
    raise = true;
    EXPECT_THROW(group.SetItemIndex(1), Exception);
    // The selection is not rolled back when the handler raises: the index stays at 1.
    EXPECT_EQ(group.ItemIndex(), 1);
    EXPECT_TRUE(presented.isEmpty());
}

TEST_F(RadioGroupRuleTest, AUsersClickRunsTheHandlerOnceAndItsExceptionGoesToTheErrorBox)
{
    raise = true;
    // A click enters through Qt's signal, where an exception must not escape, so it has to end in
    // the error box instead of reaching this caller.
    group.Button(2)->click();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(group.ItemIndex(), 2);
    EXPECT_EQ(presented, QStringList({"raised by the handler."}));
}

TEST_F(RadioGroupRuleTest, OnlyTheCheckedItemIsATabStop)
{
    group.SetItemIndex(1);
    // One tab stop per group is what lets the window's tab chain treat a group as a single
    // control.
    for (int i = 0; i < group.ItemCount(); ++i)
        EXPECT_EQ(bool(group.Button(i)->focusPolicy() & Qt::TabFocus), i == 1) << i;
    EXPECT_EQ(group.TabStop(), group.Button(1));
    group.SetItemIndex(-1);
    // With nothing checked the first item takes over, so that Tab can still get into the group.
    EXPECT_EQ(group.TabStop(), group.Button(0));
}

} // namespace
