#include <gtest/gtest.h>

#include <QApplication>

#include "support/test_environment.h"

// Window tests need a QApplication (widgets), on Qt's offscreen platform.
int main(int argc, char** argv) {
    quorvane::test::pin_environment();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
