// The hardening tests' entry. Started with --hold-file, the exe is the second process that holds
// a file open (tests/removal's helpers); otherwise it runs the tests.
#include <gtest/gtest.h>

#include <cstring>

#include "RemovalSupport.h"

int main(int argc, char** argv)
{
    if (argc > 1 && strcmp(argv[1], removal_test::kHoldArgument) == 0)
        return removal_test::HoldFileMain(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
