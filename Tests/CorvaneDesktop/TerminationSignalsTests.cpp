// SIGTERM, SIGINT and SIGHUP end the event loop the way Quit does, in this process and in the
// agent and the widget as built (started on temporary folders and this test's private bus).

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "CorvaneDesktop/TerminationSignals.hpp"
#include "Support/SignalReadiness.hpp"
#include "Support/TempDir.hpp"

namespace corvane::desktop {
namespace {

const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

TEST(TerminationSignalsTest, EachSignalQuitsTheEventLoopAndLeavesTheNextOneToTheDefaultAction) {
    for (const int signal : kSignals) {
        SCOPED_TRACE(::strsignal(signal));
        quitOnTerminationSignals();
        // A guard, not a timing: without the handler the loop would only end here (or the
        // signal would end the test binary).
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(60'000);
        QTimer::singleShot(0, [signal] { ::raise(signal); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
        struct sigaction current {};
        ASSERT_EQ(::sigaction(signal, nullptr, &current), 0);
        EXPECT_EQ(current.sa_handler, SIG_DFL) << "a second signal ends a clean-up that hangs";
    }
}

#if defined(CORVANE_MENU_PROGRAM) && defined(CORVANE_WIDGET_PROGRAM)

// Started as the desktop starts them, then signalled once they handle the signal: each leaves its
// event loop and exits normally instead of being killed.
TEST(TerminationSignalsTest, TheAgentAndTheWidgetQuitNormallyOnEachSignal) {
    for (const char* program : {CORVANE_MENU_PROGRAM, CORVANE_WIDGET_PROGRAM}) {
        for (const int signal : kSignals) {
            SCOPED_TRACE(std::string(program) + " " + ::strsignal(signal));
            const corvane::testing::TempDir home;
            std::filesystem::create_directories(home.path() / "runtime");
            std::filesystem::permissions(home.path() / "runtime", std::filesystem::perms::owner_all);
            auto environment = QProcessEnvironment::systemEnvironment();
            const auto at = [&home](const char* relative) { return QString::fromStdString((home.path() / relative).string()); };
            environment.insert("HOME", at(""));
            environment.insert("XDG_DATA_HOME", at(".local/share"));
            environment.insert("XDG_CONFIG_HOME", at(".config"));
            environment.insert("XDG_CACHE_HOME", at(".cache"));
            environment.insert("XDG_RUNTIME_DIR", at("runtime"));
            environment.insert("TMPDIR", at(""));
            environment.insert("QT_QPA_PLATFORM", "offscreen");
            environment.insert("ASAN_OPTIONS", "detect_leaks=0");
            environment.remove("CORVANE_SNAPSHOT_DIR");
            QProcess process;
            process.setProcessEnvironment(environment);
            process.start(QString::fromLocal8Bit(program), {});
            ASSERT_TRUE(process.waitForStarted());
            const auto pid = static_cast<pid_t>(process.processId());
            ASSERT_TRUE(corvane::testing::waitUntilCatchesSignal(pid, signal));
            ::kill(pid, signal);
            ASSERT_TRUE(process.waitForFinished(120'000));
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << process.readAllStandardError().toStdString();
            EXPECT_EQ(process.exitCode(), 0);
        }
    }
}

#endif

} // namespace
} // namespace corvane::desktop
