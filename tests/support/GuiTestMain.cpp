#include <gtest/gtest.h>

#include "session/ProgramStart.h"

using namespace trunc32;

// Session tests: the report is a text document, which wants a GUI application but no widgets.
int main(int argc, char** argv)
{
    const auto application = StartGuiApplication(argc, argv, Platform::OffscreenByDefault);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
