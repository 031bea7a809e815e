// The table of kernels that the commands and the benchmark programs read: each row times its own
// type's sweep, the routine in the slot for a candidate row and never for a reference row.

#include "tests/benchmark/BenchmarkFixture.h"

#include <algorithm>
#include <set>
#include <string_view>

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
        for (KernelKind kind : {KernelKind::Candidate, KernelKind::Reference}) {
            const auto rows = std::count_if(Kernels().begin(), Kernels().end(),
                [&](const KernelRow& row) { return row.type == type && row.kind == kind; });
            EXPECT_EQ(rows, 1) << WordOf(type) << (kind == KernelKind::Reference ? " reference" : " candidate");
            EXPECT_EQ(KernelFor(type, kind).type, type);
            EXPECT_EQ(KernelFor(type, kind).kind, kind);
        }
}

TEST_F(BenchmarkTest, EveryRowHasANameOfItsOwn)
{
    std::set<std::string_view> names;
    for (const KernelRow& row : Kernels())
        EXPECT_TRUE(!row.name.empty() && names.insert(row.name).second) << row.name;
}

TEST_F(BenchmarkTest, EachRowTimesItsOwnTypesSweepAndCallsTheSlotOnlyForACandidate)
{
    Select("Extended", "rmNearest");
    for (const KernelRow& row : Kernels()) {
        const bool reference = row.kind == KernelKind::Reference;
        SCOPED_TRACE(std::string(WordOf(row.type)) + (reference ? " reference" : " candidate"));
        PutCountingRoutinesInEverySlot();
        CountedCalls = 0;
        QStringList shown;

        const KernelRun run = row.time(SlotCells(), [&](const QString& text) { shown.append(text); }, {});

        const bool single = row.type == InputType::Single;
        EXPECT_EQ(CountedCalls, reference ? 0 : CallsOfRun(single ? SingleNearestSteps : NearestSteps));
        EXPECT_EQ(shown, single ? QStringList({"2147481216", "-2147481216"}) : QStringList{"-1"});
        // The results the run hands back are the ones it showed.
        EXPECT_EQ(shown.join(u' '), single ? QStringLiteral("%1 %2").arg(run.results.r1).arg(run.results.r2)
                                           : QString::number(Int32Div(run.results.r1, run.results.r2)));
        EXPECT_EQ(run.steps, SweepsOfRun * (single ? SingleNearestSteps : NearestSteps));
    }
}

} // namespace
