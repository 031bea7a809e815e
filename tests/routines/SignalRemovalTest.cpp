#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/routines/RoutineFolder.h"
#include "tests/support/ChildProcess.h"

using namespace trunc32;

namespace {

// A save's temporary and a loader's folder share one removal on SIGTERM, and on SIGHUP (a hung-up
// terminal): both go, and a handler installed before them still runs after, with the signal's
// information, or the default ends the process.
TEST(SignalRemoval, ASigtermOrSighupRemovesARegisteredFileAndAPrivateFolderThenGoesOnToTheHandlerBefore)
{
    struct Case {
        int signal;
        bool chained;
        int status;
    };
    for (const Case c : {Case{SIGTERM, false, 128 + SIGTERM}, Case{SIGTERM, true, 40}, Case{SIGHUP, false, 128 + SIGHUP},
             Case{SIGHUP, true, 40}}) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.chained ? ", chained" : ", alone"));
        RoutineFolder folder;
        const std::string tmp = folder / "tmp";
        std::filesystem::create_directory(tmp);
        const std::string temporary = folder / "report.txt.part";
        std::vector<std::string> argv{"env", "TMPDIR=" + tmp, TRUNC32_REMOVAL_CHILD, std::to_string(c.signal), temporary, folder / "folder"};
        if (c.chained)
            argv.insert(argv.end(), {"chained", folder / "marker"});
        const ChildResult child = RunChild(argv);
        EXPECT_EQ(child.status, c.status) << child.err;
        std::string privateFolder;
        std::getline(std::ifstream(folder / "folder"), privateFolder);
        EXPECT_TRUE(privateFolder.starts_with(tmp + "/trunc32bench-")) << privateFolder;
        EXPECT_FALSE(std::filesystem::exists(temporary));
        EXPECT_TRUE(RoutineFolder::Entries(tmp).empty());
        EXPECT_EQ(std::filesystem::exists(folder / "marker"), c.chained);
    }
}

} // namespace
