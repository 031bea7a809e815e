// The table of kernels that the commands and the benchmark programs read: each row times its own
// type's sweep, the routine in the slot for a candidate row and never for a reference row.

#include "tests/benchmark/BenchmarkFixture.h"

#include <algorithm>

#include "benchmark/IntegerDivision.h"
#include "benchmark/KernelTable.h"

using namespace trunc32;

namespace {

void PutCountingRoutinesInEverySlot()
{
    Trunc32ExtendedFunction = CountingExtended;
    Trunc32DoubleFunction = CountingDouble;
    Trunc32SingleFunction = CountingSingle;
}

TEST_F(BenchmarkTest, EveryTypeHasOneCandidateRowAndOneReferenceRow)
{
    for (InputType type : InputTypes)
        for (bool reference : {false, true}) {
            const auto rows = std::count_if(Kernels().begin(), Kernels().end(),
                [&](const KernelRow& row) { return row.type == type && row.reference == reference; });
            EXPECT_EQ(rows, 1) << WordOf(type) << (reference ? " reference" : " candidate");
            EXPECT_EQ(KernelFor(type, reference).type, type);
            EXPECT_EQ(KernelFor(type, reference).reference, reference);
        }
}

TEST_F(BenchmarkTest, EachRowTimesItsOwnTypesSweepAndCallsTheSlotOnlyForACandidate)
{
    Select("Extended", "rmNearest");
    for (const KernelRow& row : Kernels()) {
        SCOPED_TRACE(std::string(WordOf(row.type)) + (row.reference ? " reference" : " candidate"));
        PutCountingRoutinesInEverySlot();
        CountedCalls = 0;
        QStringList shown;

        const KernelRun run = row.time(SlotCells(), [&](const QString& text) { shown.append(text); });

        const bool single = row.type == InputType::Single;
        EXPECT_EQ(CountedCalls, row.reference ? 0 : CallsOfRun(single ? SingleNearestSteps : NearestSteps));
        EXPECT_EQ(shown, single ? QStringList({"2147481216", "-2147481216"}) : QStringList{"-1"});
        // The results the run hands back are the ones it showed.
        EXPECT_EQ(shown.join(u' '), single ? QStringLiteral("%1 %2").arg(run.results.r1).arg(run.results.r2)
                                           : QString::number(Int32Div(run.results.r1, run.results.r2)));
        EXPECT_EQ(row.name.empty(), !row.reference) << "a reference row names its run";
    }
}

} // namespace
