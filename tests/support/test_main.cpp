/*
 * Pins the environment before GoogleTest starts, then returns its result.
 */
#include <gtest/gtest.h>

#include "support/test_environment.h"

int main(int argc, char** argv) {
    quorvane::test::pin_environment();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
