// One widget per family and user: the claim in the private runtime folder, and the built program
// started a second time for a family that is already shown.

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"
#include "CorvaneWidget/Qt/WidgetInstance.hpp"
#include "Support/TempDir.hpp"

namespace corvane::widget::testing {
namespace {

using corvane::testing::TempDir;
namespace fs = std::filesystem;

fs::path widgetRuntimeFolder(const TempDir& root) {
    const auto folder = root.path() / "runtime";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    return folder;
}

TEST(WidgetInstanceTest, OneWidgetPerFamilyALaterClaimKnocksOnTheShownOne) {
    const TempDir root;
    const auto folder = widgetRuntimeFolder(root);
    WidgetInstance shown(folder);
    QSignalSpy raised(&shown, &WidgetInstance::raiseRequested);
    ASSERT_EQ(shown.claim(WidgetFamily::small), WidgetInstance::Claim::shown) << shown.problem();
    EXPECT_EQ(shown.family(), WidgetFamily::small);

    {
        WidgetInstance later(folder);
        EXPECT_EQ(later.claim(WidgetFamily::small), WidgetInstance::Claim::raisedRunning) << later.problem();
        EXPECT_EQ(later.family(), std::nullopt);
        EXPECT_TRUE(raised.count() == 1 || raised.wait(5000));
        EXPECT_EQ(raised.count(), 1);

        // The other family is free; claiming it again in the same process changes nothing.
        EXPECT_EQ(later.claim(WidgetFamily::medium), WidgetInstance::Claim::shown) << later.problem();
        EXPECT_EQ(later.claim(WidgetFamily::medium), WidgetInstance::Claim::shown);

        // Moving to a family another widget shows keeps what was held, and knocks on that one.
        EXPECT_EQ(later.claim(WidgetFamily::small), WidgetInstance::Claim::raisedRunning);
        EXPECT_EQ(later.family(), WidgetFamily::medium);
        EXPECT_TRUE(raised.count() == 2 || raised.wait(5000));
        EXPECT_EQ(shown.claim(WidgetFamily::medium), WidgetInstance::Claim::raisedRunning);
        EXPECT_EQ(shown.family(), WidgetFamily::small);
    }

    // A family let go of can be claimed at once: the widget that showed it ended (above), or moved
    // on to another family; a socket file a crashed holder left is replaced.
    EXPECT_EQ(shown.claim(WidgetFamily::medium), WidgetInstance::Claim::shown) << shown.problem();
    EXPECT_FALSE(fs::exists(WidgetInstance::socketPath(folder, WidgetFamily::small)));
    {
        std::ofstream stale(WidgetInstance::socketPath(folder, WidgetFamily::small));
    }
    WidgetInstance next(folder);
    QSignalSpy nextRaised(&next, &WidgetInstance::raiseRequested);
    EXPECT_EQ(next.claim(WidgetFamily::small), WidgetInstance::Claim::shown) << next.problem();
    WidgetInstance knocking(folder);
    EXPECT_EQ(knocking.claim(WidgetFamily::small), WidgetInstance::Claim::raisedRunning) << knocking.problem();
    EXPECT_TRUE(nextRaised.count() == 1 || nextRaised.wait(5000));
}

TEST(WidgetInstanceTest, ALockNobodyAnswersForAndAnUnfitFolder) {
    const TempDir root;
    const auto folder = widgetRuntimeFolder(root);
    // Held, but nobody listens: still one widget, so the claim does not show a second.
    const UniqueFileDescriptor held(
        ::open(WidgetInstance::lockPath(folder, WidgetFamily::medium).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(held.valid());
    ASSERT_EQ(::flock(held.get(), LOCK_EX | LOCK_NB), 0);
    WidgetInstance instance(folder);
    EXPECT_EQ(instance.claim(WidgetFamily::medium), WidgetInstance::Claim::running);
    EXPECT_NE(instance.problem().find("did not answer"), std::string::npos) << instance.problem();

    // A folder others may enter is not used at all.
    const auto open = root.path() / "open";
    fs::create_directories(open);
    fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    WidgetInstance unfit(open);
    EXPECT_EQ(unfit.claim(WidgetFamily::small), WidgetInstance::Claim::unavailable);
    EXPECT_FALSE(unfit.problem().empty());
    EXPECT_FALSE(fs::exists(WidgetInstance::lockPath(open, WidgetFamily::small)));
}

TEST(WidgetInstanceTest, TheProgramStartedForAShownFamilyRaisesItAndEnds) {
    const char* program = std::getenv("CORVANE_WIDGET_PROGRAM");
    ASSERT_TRUE(program && *program);
    const TempDir home;
    const auto runtime = widgetRuntimeFolder(home);
    WidgetInstance shown(runtime / "corvane");
    QSignalSpy raised(&shown, &WidgetInstance::raiseRequested);
    ASSERT_EQ(shown.claim(WidgetFamily::medium), WidgetInstance::Claim::shown) << shown.problem();

    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", QString::fromStdString(home.path().string()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    environment.remove("XDG_DATA_HOME");
    environment.remove("XDG_CONFIG_HOME");
    environment.remove("CORVANE_HOME_LAYOUT");
    environment.remove("CORVANE_SNAPSHOT_DIR");
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    process.setProcessEnvironment(environment);
    process.start(QString::fromLocal8Bit(program), {"--family", "medium"});
    // A knock needs no answer from this test's event loop: the connection alone is the request.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "a second widget of the family stayed open";
    }
    const QString log = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << log.toStdString();
    EXPECT_TRUE(log.contains("The medium widget is already shown; it was brought to the front.")) << log.toStdString();
    EXPECT_TRUE(raised.count() == 1 || raised.wait(5000));
    // It ended before it wrote anything of its own.
    EXPECT_FALSE(fs::exists(home.path() / ".config/autostart"));
    EXPECT_FALSE(fs::exists(home.path() / ".local/share/Corvane/widget-defaults.json"));
}

} // namespace
} // namespace corvane::widget::testing
