// The window program's command line: the answers it gives without a window, and what opens one.

#include <gtest/gtest.h>

#include <QtGlobal>

#include <string>
#include <vector>

#include "mainwindow/Application.h"
#include "tests/support/ChildProcess.h"

using namespace trunc32;

namespace {

using Action = WindowCommandLine::Action;

// Here the command line is only read: no window opens and no process starts. The rows pin how the
// two sets of options mix. A Qt option that takes a value swallows the next word whatever it looks
// like, so "--help" after "-qwindowtitle" is a title and the window opens, while "-h" after
// "-platform offscreen" stands on its own and gives Help. Of two answers the first wins, as "-V
// --help" gives Version, but a bad word after an answer still turns the whole line into BadUsage.
TEST(WindowCommandLine, QtsOptionsOpenTheWindowOursAnswerAndAnythingElseIsBadUsage)
{
    // The spelling of a value depends on the option: "-style" takes it as the next word or after
    // '=', "-platform" only as the next word, "-qmljsdebugger" only after '=', and a plain switch
    // such as "-reverse" takes none.
    const struct {
        std::vector<std::string> arguments;
        Action action;
        std::string mentioned;   // in the message, for bad usage
    } cases[] = {
        {{}, Action::OpenWindow, ""},
        {{"-platform", "offscreen", "-style", "fusion"}, Action::OpenWindow, ""},
        {{"--platform", "offscreen", "-style=fusion", "-stylesheet=a.qss", "-reverse"}, Action::OpenWindow, ""},
        {{"-qwindowgeometry", "640x480+0+0", "-qwindowtitle", "--help", "-display", ":1"}, Action::OpenWindow, ""},
        {{"-qmljsdebugger=port:1234", "-widgetcount", "-nograb"}, Action::OpenWindow, ""},
        {{"--help"}, Action::Help, ""},
        {{"-platform", "offscreen", "-h"}, Action::Help, ""},
        {{"--version"}, Action::Version, ""},
        {{"-V", "--help"}, Action::Version, ""},
        {{"--bogus"}, Action::BadUsage, "'--bogus'"},
        {{"--help", "-x"}, Action::BadUsage, "'-x'"},
        {{"report.txt"}, Action::BadUsage, "'report.txt'"},
        {{"-"}, Action::BadUsage, "'-'"},
        {{"-style"}, Action::BadUsage, "needs a value"},
        {{"-platform=offscreen"}, Action::BadUsage, "'-platform' takes no '='"},
        {{"-reverse=yes"}, Action::BadUsage, "'-reverse' takes no '='"},
        {{"-qmljsdebugger", "port:1"}, Action::BadUsage, "needs '='"},
        {{"--routine", "double=a.c", "-style", "fusion"}, Action::OpenWindow, ""},
        {{"--routine"}, Action::BadUsage, "'--routine' needs a value"},
        {{"--routine-cache"}, Action::BadUsage, "'--routine-cache' needs a value"},
        {{"--routine-cache="}, Action::BadUsage, "'--routine-cache' needs a folder's name"},
        {{"--routines", "x"}, Action::BadUsage, "'--routines'"},
    };
    for (const auto& c : cases) {
        std::string words;
        for (const std::string& word : c.arguments)
            words += word + ' ';
        const WindowCommandLine read = ReadWindowCommandLine(c.arguments);
        EXPECT_EQ(read.action, c.action) << words;
        // A search, not a comparison, so the wording around the fragment can change without
        // touching the table.
        EXPECT_NE(read.message.find(c.mentioned), std::string::npos) << words << ": " << read.message;
    }
}

// The routines' options as the runner takes them, each value exactly as given; the last flags and
// cache win.
TEST(WindowCommandLine, TakesTheRoutinesTheirFlagsAndCacheAsGiven)
{
    // "--routine=single=lib/b.so:f" is cut at its first '=' only, since the value has one of its
    // own. "-O3 -DX" starts with a hyphen and holds a blank but is still one value, and the byte
    // \xff is not valid UTF-8, so a detour through QString would not bring it back unchanged.
    const WindowCommandLine read = ReadWindowCommandLine({"--routine", "double=a.c,contract=wrap", "-platform", "offscreen",
        "--routine=single=lib/b.so:f", "--routine-flags", "-O3 -DX", "--routine-flags=-O1", "--routine-cache", "c\xff"});
    EXPECT_EQ(read.action, Action::OpenWindow) << read.message;
    // Requests add up in the order given, whichever way they are spelled, while a second
    // "--routine-flags" replaces the first.
    EXPECT_EQ(read.routines.requests, (std::vector<std::string>{"double=a.c,contract=wrap", "single=lib/b.so:f"}));
    EXPECT_EQ(read.routines.flags, "-O1");
    EXPECT_EQ(read.routines.cache, "c\xff");
    EXPECT_EQ(read.forQt, (std::vector<std::string>{"-platform", "offscreen"})) << "Qt sees no routine's word";
    EXPECT_TRUE(ReadWindowCommandLine({"-platform", "offscreen"}).routines.requests.empty());
}

// The built program: the answers need no display, and each goes where a shell expects it.
TEST(WindowExecutable, AnswersHelpVersionAndBadUsageWithoutADisplay)
{
    const std::string program = TRUNC32_WINDOW_EXECUTABLE;
    // qVersion() reports the Qt this test runs with, so the program must load the same one for the
    // texts to agree.
    const std::string version = std::string("trunc32bench 1.0.0.14\nQt ") + qVersion() + '\n';
    const struct {
        std::string command;
        int status;
        std::string out;   // exactly; the usage where empty and the status is 0
        std::string errStart;
    } cases[] = {
        {"--version", 0, version, ""},
        {"-V", 0, version, ""},
        {"--help", 0, "", ""},
        {"-h -platform offscreen", 0, "", ""},
        {"--frobnicate", 2, "", "trunc32bench: unknown option '--frobnicate'\n\nUsage: trunc32bench [options]\n"},
        {"--version >/dev/full", 3, "", "trunc32bench: cannot write to standard output: No space left on device\n"},
    };
    for (const auto& c : cases) {
        // The shell is needed for the redirection to /dev/full, a device that refuses every write
        // for lack of space. Unsetting the three variables keeps a desktop session, or a platform
        // chosen for the tests, from supplying the display that these answers must do without.
        const ChildResult run = RunChild({"sh", "-c", "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + program + ' ' + c.command});
        EXPECT_EQ(run.status, c.status) << c.command << ": " << run.err;
        if (c.status == 0 && c.out.empty()) {
            EXPECT_EQ(run.out, WindowUsage()) << c.command;
        } else {
            EXPECT_EQ(run.out, c.out) << c.command;
        }
        // Only the start is compared, because the rest of the usage follows the bad-usage message.
        // An empty start would match any text, hence the separate check below that nothing was
        // written.
        EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart) << c.command;
        if (c.errStart.empty()) {
            EXPECT_EQ(run.err, "") << c.command;
        }
    }
}

} // namespace
