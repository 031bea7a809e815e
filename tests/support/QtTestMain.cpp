#include <gtest/gtest.h>

#include "mainwindow/Application.h"

using namespace trunc32;

// Window tests run on Qt's offscreen platform unless told otherwise.
int main(int argc, char** argv)
{
    const auto application = StartApplication(argc, argv, Platform::OffscreenByDefault);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
