/*
 * Starts floating-point control before GoogleTest is initialised and runs the tests.
 */
#include <gtest/gtest.h>

#include "fpcontrol/FaultRecovery.h"

using namespace trunc32;

int main(int argc, char** argv)
{
    StartFloatingPointControl();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
