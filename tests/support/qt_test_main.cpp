#include <gtest/gtest.h>

#include <QCoreApplication>

#include "support/test_environment.h"

// Tests of the Qt layers run inside an application object so that sockets and timers work.
int main(int argc, char** argv) {
    quorvane::test::pin_environment();
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
