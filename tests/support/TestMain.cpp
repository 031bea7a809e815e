#include <gtest/gtest.h>

#include "FaultRecovery.h"

int main(int argc, char** argv)
{
    StartFloatingPointControl();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
