// Candidates that join the registry at run time, before the window is made: their items, the
// grown group and window, and the "All" commands and the runner's list that include them; a
// loaded routine's tooltip, and a routine the window cannot load.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <sstream>

#include "batch/BatchRunner.h"
#include "mainwindow/Application.h"
#include "mainwindow/ErrorBox.h"
#include "mainwindow/MainUnit.h"
#include "mainwindow/RadioGroup.h"
#include "mainwindow/ReportView.h"
#include "tests/support/JoinedCandidate.h"
#include "tests/support/KeptCandidates.h"
#include "tests/support/KeptState.h"
#include "tests/support/LoadedCandidate.h"
#include "tests/validation/PlantedRoutines.h"
#include "validation/suite/Pause.h"

using namespace trunc32;

namespace {

class JoinedCandidatesTest : public testing::Test {
protected:
    const KeptState kept_;
    // Both pass the nineteen checks: one is correct, the other wrong on one input only.
    const JoinedCandidate recording_{"RecordingSingle", RecordingSingle};
    const JoinedCandidate wrongAtOne_{"PlantedSingleWrongAtOneInput", PlantedSingleWrongAtOneInput};
};

TEST_F(JoinedCandidatesTest, ShowAfterTheBuiltInsInAGroupThatGrowsAndPushesWhatLiesBelowIt)
{
    TMainForm form;
    TRadioGroup& group = *form.FunctionSingleSelectionRadioGroup;
    ASSERT_EQ(group.ItemCount(), 6);
    EXPECT_EQ(group.ItemText(4), "RecordingSingle");
    EXPECT_EQ(group.ItemText(5), "PlantedSingleWrongAtOneInput");
    // Two items beyond the four it has room for: 2 x 19 px.
    EXPECT_EQ(group.geometry(), QRect(184, 288, 185, 105 + 38));
    EXPECT_EQ(form.height(), 570 + 38);
    // Below the group's old bottom (393): moved; above it: where it was.
    EXPECT_EQ(form.Label5->pos(), QPoint(32, 408 + 38));
    EXPECT_EQ(form.ValidateAllButton->geometry(), QRect(480, 408 + 38, 89, 33));
    EXPECT_EQ(form.CloseBitBtn->geometry(), QRect(592, 520 + 38, 75, 25));
    EXPECT_EQ(form.SetRoundModeRadioGroup->geometry(), QRect(24, 288, 145, 105));
    EXPECT_EQ(form.ReportRichEdit->geometry(), QRect(384, 64, 297, 329));
    EXPECT_EQ(form.FunctionDoubleSelectionRadioGroup->geometry(), QRect(184, 176, 185, 105));

    group.SetItemIndex(4);
    EXPECT_EQ(Trunc32SingleFunction, RecordingSingle);
}

TEST_F(JoinedCandidatesTest, ValidateAllAndBenchmarkAllTakeThemAfterTheBuiltInsOfTheirType)
{
    TMainForm form;
    {
        const auto noPauses = PauseSleep().Replace({});
        form.ValidateAllButton->click();
    }
    const QStringList validated = form.ReportRichEdit->Lines();
    ASSERT_EQ(validated.size(), 13);
    EXPECT_EQ(validated[11], "RecordingSingle\tPassed");
    EXPECT_EQ(validated[12], "PlantedSingleWrongAtOneInput\tPassed");

    form.ClearButton->click();
    form.BenchmarkAllButton->click();
    QStringList timedSingles;
    for (const QString& line : form.ReportRichEdit->Lines())
        if (line.section(u'\t', 1, 1) == QLatin1String("Single"))
            timedSingles.append(line.section(u'\t', 0, 0));
    EXPECT_EQ(timedSingles.size(), 7) << timedSingles.join(u' ').toStdString();
    EXPECT_TRUE(timedSingles.contains("RecordingSingle"));
    EXPECT_TRUE(timedSingles.contains("PlantedSingleWrongAtOneInput"));
    EXPECT_EQ(form.FunctionSingleSelectionRadioGroup->SelectedText(), "PlantedSingleWrongAtOneInput");
}

TEST_F(JoinedCandidatesTest, TheRunnersListNamesThemUnderTheirType)
{
    std::ostringstream out;
    PrintCatalogue(out);
    EXPECT_NE(out.str().find("Single\n  Trunc32SingleRVN1\n  Trunc32SingleMWT\n  Trunc32SingleRVNSSE_2\n  Trunc32SingleGYB1SSE3\n"
                             "  RecordingSingle\n  PlantedSingleWrongAtOneInput\n"),
        std::string::npos)
        << out.str();
}

// Loaded routines stay in the process's registry: each test takes out what it loaded.
class LoadedRoutineItems : public testing::Test {
protected:
    const KeptState kept_;
    const KeptCandidates candidates_;
};

TEST_F(LoadedRoutineItems, TellTheirFileAndContractAndABuiltInsTellNothing)
{
    const LoadedCandidate cast("my_cast", RecordingDouble, "examples/cast.c", "indefinite");
    const LoadedCandidate wrapping("my_wrap", RecordingDouble, "lib/wrap.so", "wrap");
    TMainForm form;
    const TRadioGroup& group = *form.FunctionDoubleSelectionRadioGroup;
    ASSERT_EQ(group.ItemCount(), 6);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(group.Button(i)->toolTip(), QString()) << group.ItemText(i).toStdString();
    EXPECT_EQ(group.Button(4)->toolTip(), "examples/cast.c\ncontract: indefinite");
    EXPECT_EQ(group.Button(5)->toolTip(), "lib/wrap.so\ncontract: wrap");
    EXPECT_EQ(form.FunctionSingleSelectionRadioGroup->Button(0)->toolTip(), QString());
}

// Each routine the window is given loads on its own: one that cannot shows the error box with
// the runner's message, and the window opens as it would without it.
TEST_F(LoadedRoutineItems, ABadRoutineShowsTheRunnersMessageInTheErrorBoxAndTheWindowOpensWithoutIt)
{
    QStringList shown;
    const auto presenter = ErrorPresenter().Replace([&](const QString& text) { shown.append(text); });
    const std::vector<std::string> requests{"quad=cast.c", "double=cast.c,contract=sometimes"};
    LoadWindowRoutines({requests, std::nullopt, std::nullopt});
    ASSERT_EQ(shown.size(), 2) << shown.join(" | ").toStdString();
    for (std::size_t i = 0; i < requests.size(); ++i) {
        BatchOptions options;
        options.routines.requests = {requests[i]};
        std::ostringstream err;
        EXPECT_EQ(LoadBatchRoutines(options, err), ExitUsage);
        EXPECT_EQ("trunc32bench-batch: " + shown[static_cast<int>(i)].toStdString() + "\nTry 'trunc32bench-batch --help'.\n", err.str());
    }
    TMainForm form;
    EXPECT_EQ(form.FunctionDoubleSelectionRadioGroup->ItemCount(), 4);
    EXPECT_EQ(form.FunctionExtendedSelectionRadioGroup->ItemCount(), 3);
    EXPECT_EQ(form.height(), 570);
}

} // namespace

namespace {

// The window given two routines from real sources and one that does not exist: the missing one
// in the error box, the other two as items of their groups, validated and timed by the All
// commands after the built-ins of their type.
TEST_F(LoadedRoutineItems, TwoRoutinesFromSourcesJoinTheirGroupsAndTheAllCommands)
{
    QStringList shown;
    const auto presenter = ErrorPresenter().Replace([&](const QString& text) { shown.append(text); });
    const std::string examples = TRUNC32_EXAMPLES_DIR;
    LoadWindowRoutines({{"double=" + examples + "/cast.c,contract=indefinite", "extended=" + examples + "/missing.c",
                            "single=" + examples + "/saturate.c,contract=saturate"},
        std::nullopt, std::nullopt});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("missing.c")) << shown[0].toStdString();

    TMainForm form;
    ASSERT_EQ(form.FunctionDoubleSelectionRadioGroup->ItemCount(), 5);
    EXPECT_EQ(form.FunctionDoubleSelectionRadioGroup->ItemText(4), "trunc_cast");
    ASSERT_EQ(form.FunctionSingleSelectionRadioGroup->ItemCount(), 5);
    EXPECT_EQ(form.FunctionSingleSelectionRadioGroup->ItemText(4), "trunc_saturate");
    EXPECT_EQ(form.FunctionExtendedSelectionRadioGroup->ItemCount(), 3);
    EXPECT_EQ(form.height(), 570 + 2 * 19);

    {
        const auto noPauses = PauseSleep().Replace({});
        form.ValidateAllButton->click();
    }
    const QStringList validated = form.ReportRichEdit->Lines();
    ASSERT_EQ(validated.size(), 13) << validated.join(u'\n').toStdString();
    EXPECT_EQ(validated[7], "trunc_cast\tPassed");
    EXPECT_EQ(validated[12], "trunc_saturate\tPassed");

    form.ClearButton->click();
    form.BenchmarkAllButton->click();
    QStringList timed;
    for (const QString& line : form.ReportRichEdit->Lines())
        timed.append(line.section(u'\t', 0, 1));
    EXPECT_TRUE(timed.contains("trunc_cast\tDouble")) << timed.join(u' ').toStdString();
    EXPECT_TRUE(timed.contains("trunc_saturate\tSingle")) << timed.join(u' ').toStdString();
}

} // namespace
