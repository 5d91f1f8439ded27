// The tests need a QCoreApplication (QtDBus) and a session bus of their own: they register a
// notification server, which must never happen on the user's real bus.

#include <cstdlib>
#include <iostream>
#include <string>

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const char* privateBus = std::getenv("CORVANE_PRIVATE_SESSION_BUS");
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!privateBus || std::string(privateBus) != "1" || !address || !*address) {
        std::cout << "Skipped: these tests run only on a private session bus (dbus-run-session).\n";
        return 77;
    }
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
