// The app model's tests run inside a QCoreApplication: the view model's timers, queued calls and
// the link channel's socket need its event loop.

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
