// Misbehaving routines through the window's own buttons: each is judged in a process of its own,
// so the window shows a Failed line with the verdict, or the error box for Develop, and stays
// usable for the next command.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <string>

#include "candidates/CandidateRegistry.h"
#include "judge/JudgedRoutine.h"
#include "mainwindow/ReportView.h"
#include "routines/RoutineOptions.h"
#include "tests/support/WindowFixture.h"

using namespace trunc32;
using namespace std::chrono_literals;

namespace {

// The routines loaded into the tool's registry before the window is made, as --routine does,
// under a short hang limit; all taken away afterwards.
class LoadedBeforeTheWindow {
protected:
    // As the first base this is built before WindowTest and its form, so the three routines are
    // already in the registry when the window fills its groups. They fail in different ways: exits
    // ends its process during a call, pauses does not return, and aborts dies while its library
    // loads, before any call.
    LoadedBeforeTheWindow()
    {
        // limits_ took its copy before this body ran, so the destructor can put back the limits
        // from before this line.
        CurrentJudgeLimits().SetHangLimit(500ms);
        const auto write = [this](const std::string& name, const std::string& source) {
            const std::string path = folder_.filePath(QString::fromStdString(name)).toStdString();
            // The stream is a temporary that closes at the end of this statement, so the source is
            // completely on disk before its path goes into a request. The two headers declare
            // exit, abort and pause.
            std::ofstream(path) << "#include <stdlib.h>\n#include <unistd.h>\n" << source << '\n';
            return path;
        };
        RoutineOptions options;
        options.requests = {"double=" + write("exits.c", "int exits(double x) { exit(0); return (int)x; }"),
                             "single=" + write("pauses.c", "int pauses(float x) { pause(); return (int)x; }"),
                             "extended=" + write("aborts.c", "__attribute__((constructor)) static void start(void) { abort(); }\n"
                                                             "int aborts(long double x) { return (int)x; }")};
        LoadAllRoutines(options, Candidates());
    }
    // Runs after WindowTest is destroyed, so no window still shows these items when they leave the
    // registry. The folder with the sources goes last, as a member.
    ~LoadedBeforeTheWindow()
    {
        for (const char* name : {"exits", "pauses", "aborts"})
            Candidates().Remove(name);
        CurrentJudgeLimits() = limits_;
    }

private:
    const JudgeLimits limits_ = CurrentJudgeLimits();
    QTemporaryDir folder_;
};

// The order of the bases matters: with WindowTest first, the form would be made before the
// routines are loaded and its groups would lack them.
class JudgedRoutinesWindow : protected LoadedBeforeTheWindow, public WindowTest {};

TEST_F(JudgedRoutinesWindow, ValidateOfARoutineThatExitsOrHangsShowsItsFailedLineWithTheVerdictAndTheNextCommandRuns)
{
    SelectText(*form.FunctionDoubleSelectionRadioGroup, "exits");
    form.ValidateDoubleButton->click();
    SelectText(*form.FunctionSingleSelectionRadioGroup, "pauses");
    // Times the hanging routine alone; validating exits came before.
    const auto began = std::chrono::steady_clock::now();
    form.ValidateSingleButton->click();
    const double hung = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    SelectText(*form.FunctionDoubleSelectionRadioGroup, "Trunc32DoubleMWT");
    form.ValidateDoubleButton->click();

    ASSERT_EQ(form.ReportRichEdit->Count(), 3);
    EXPECT_EQ(form.ReportRichEdit->Line(0), "exits\tFailed");
    EXPECT_EQ(form.ReportRichEdit->Line(1), "pauses\tFailed");
    EXPECT_EQ(form.ReportRichEdit->Line(2), "Trunc32DoubleMWT\tPassed");
    const std::string exited = form.ReportRichEdit->LineNote(0).toStdString();
    const std::string paused = form.ReportRichEdit->LineNote(1).toStdString();
    // Exit status 0 still counts as a failure, because the routine ended its process instead of
    // returning a result.
    EXPECT_NE(exited.find("got ended the judge with exit status 0"), std::string::npos) << exited;
    EXPECT_NE(exited.find("(0x"), std::string::npos) << "the input in flight is named: " << exited;
    EXPECT_NE(paused.find("no return from pauses"), std::string::npos) << "note: [" << paused << "] " << form.ReportRichEdit->Line(1).toStdString();
    // Ten times the 500 ms limit, which leaves a slow machine room for starting processes.
    EXPECT_LT(hung, 5) << "the hang was cut soon after its limit";
    EXPECT_TRUE(presented.isEmpty()) << presented.join(u'\n').toStdString();
}

TEST_F(JudgedRoutinesWindow, DevelopWithARoutineWhoseConstructorAbortsShowsTheVerdictInTheErrorBox)
{
    SelectText(*form.FunctionExtendedSelectionRadioGroup, "aborts");
    Develop("2.5");
    ASSERT_EQ(presented.size(), 1);
    EXPECT_NE(presented.front().indexOf(QLatin1String("killed by SIGABRT")), -1) << presented.front().toStdString();
    // The verdict names the loading stage, since the constructor function aborts before aborts
    // itself can be called.
    EXPECT_NE(presented.front().indexOf(QLatin1String("loading")), -1) << presented.front().toStdString();
    SelectText(*form.FunctionExtendedSelectionRadioGroup, "Trunc32ExtendedMWT");
    Develop("2.5");
    EXPECT_EQ(form.IEdit->text(), "2");
    // Still the one message from the first Develop: the second added none and gave 2 for 2.5.
    EXPECT_EQ(presented.size(), 1);
}

} // namespace
