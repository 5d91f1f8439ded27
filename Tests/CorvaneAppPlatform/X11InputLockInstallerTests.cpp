#include "CorvaneApp/Platform/X11InputLockInstaller.hpp"

#include <QtCore/QFile>
#include <QtGui/QMouseEvent>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include <unistd.h>

#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Maintenance/ScreenCleaningSession.hpp"
#include "Maintenance/ScreenCleaningSessionFakes.hpp"
#include "Support/TempDir.hpp"

namespace corvane::app {
namespace {

using Kind = ScreenCleaningInputEvent::Kind;
using corvane::testing::FakeScreenCleaningClock;

const std::string kX11LockXdotool = "/usr/bin/xdotool";

// Passes the session's decisions through and keeps every event with its decision.
class X11LockRecordingInstaller final : public EventTapInstalling {
public:
    explicit X11LockRecordingInstaller(std::shared_ptr<EventTapInstalling> inner) : inner_(std::move(inner)) {}

    std::optional<ScreenCleaningTapToken> installInputTap(ScreenCleaningEventMask mask, Handler handler) override {
        return inner_->installInputTap(mask, [this, handler](const ScreenCleaningInputEvent& event) {
            const auto decision = handler(event);
            std::lock_guard lock(mutex_);
            seen_.emplace_back(event, decision);
            return decision;
        });
    }
    void removeInputTap(ScreenCleaningTapToken token) override { inner_->removeInputTap(token); }

    std::vector<std::pair<ScreenCleaningInputEvent, ScreenCleaningTapDecision>> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    // Whether an event of this kind (and, for flagsChanged, with Command held or not) was decided so.
    bool saw(Kind kind, ScreenCleaningTapDecision decision, std::optional<bool> command = std::nullopt) {
        for (const auto& [event, decided] : seen()) {
            if (event.kind != kind || decided != decision) continue;
            if (command && event.modifiers.contains(ScreenCleaningModifierFlags::command) != *command) continue;
            return true;
        }
        return false;
    }

private:
    std::shared_ptr<EventTapInstalling> inner_;
    std::mutex mutex_;
    std::vector<std::pair<ScreenCleaningInputEvent, ScreenCleaningTapDecision>> seen_;
};

// The cleaning window's stop control: the top-left corner of the screen.
class X11LockStopControlRegion final : public ScreenCleaningPassthroughRegionProviding {
public:
    bool containsPassthroughPoint(const ScreenCleaningPoint& point) const override { return point.x < 100 && point.y < 100; }
};

// A cleaning window that counts the clicks it receives.
class X11LockCountingWindow final : public QWindow {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

std::shared_ptr<ScreenCleaningSession> x11LockSession(
    std::shared_ptr<EventTapInstalling> installer,
    std::shared_ptr<ScreenCleaningPassthroughRegionProviding> passthrough = nullptr) {
    ScreenCleaningSession::Services services;
    services.installer = std::move(installer);
    services.passthrough = std::move(passthrough);
    services.clock = std::make_shared<FakeScreenCleaningClock>();  // the lock ends only when the test says
    services.terminationObserver = std::make_shared<AppTerminationObserver>();
    return ScreenCleaningSession::create(services);
}

ProcessOutput x11LockXdotool(const std::vector<std::string>& arguments) {
    return ProcessRunner().run(kX11LockXdotool, arguments, 20.0);
}

std::string x11LockFileText(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

TEST(X11InputLockInstaller, LocksOnlyOnAnX11DisplayOutsideWayland) {
    const struct {
        const char* platform;
        std::map<std::string, std::string> environment;
        bool available;
    } cases[] = {
        {"xcb", {}, true},
        {"xcb", {{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {"xcb", {{"WAYLAND_DISPLAY", ""}}, true},
        {"offscreen", {}, false},
        {"wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {"minimal", {}, false},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(X11InputLockInstaller::lockAvailable(QString::fromLatin1(row.platform), row.environment), row.available)
            << row.platform << " " << row.environment.size();
    }
}

TEST(X11InputLockInstaller, AWaylandSessionGivesInputLockUnavailable) {
    QWindow window;
    const auto installer =
        std::make_shared<X11InputLockInstaller>(&window, std::map<std::string, std::string>{{"WAYLAND_DISPLAY", "wayland-0"}});
    const auto session = x11LockSession(installer);
    const auto state = session->start(30);
    EXPECT_EQ(state, ScreenCleaningState::unavailable(ScreenCleaningUnavailableReason::eventTapUnavailable));
    EXPECT_EQ(screenCleaningUnavailableTitle(*state.unavailableReason), "Input lock unavailable");
    EXPECT_FALSE(window.isVisible());
}

// Run on its own under the offscreen platform (the next test starts it so when on X11).
TEST(X11InputLockOffscreen, GivesInputLockUnavailable) {
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) GTEST_SKIP() << "runs on the offscreen platform";
    QWindow window;
    const auto session = x11LockSession(std::make_shared<X11InputLockInstaller>(&window, std::map<std::string, std::string>{}));
    EXPECT_EQ(session->start(30), ScreenCleaningState::unavailable(ScreenCleaningUnavailableReason::eventTapUnavailable));
    EXPECT_FALSE(window.isVisible());
}

TEST(X11InputLockInstaller, TheOffscreenPlatformGivesInputLockUnavailable) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) GTEST_SKIP() << "runs directly on this platform";
    const auto self = std::filesystem::read_symlink("/proc/self/exe").string();
    const auto output = ProcessRunner().run(
        self, {"-platform", "offscreen", "--gtest_filter=X11InputLockOffscreen.GivesInputLockUnavailable"}, 120.0);
    EXPECT_EQ(output.terminationStatus, 0) << output.standardOutput << output.standardError;
    EXPECT_NE(output.standardOutput.find("[  PASSED  ] 1 test."), std::string::npos) << output.standardOutput;
}

// With an arming delay the lock is put in place from the session's clock thread, and a lock that
// runs out is released from there too: the installer does its Qt work on the GUI thread either way.
TEST(X11InputLockInstaller, ALockArmedAndEndedOnTheClockThreadIsHeldAndReleasedOnTheGuiThread) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display (xvfb-run)";
    QWindow cleaningWindow;
    const auto installer = std::make_shared<X11InputLockInstaller>(&cleaningWindow, std::map<std::string, std::string>{});
    ScreenCleaningConfiguration configuration;
    configuration.armingDelay = 0.05;
    configuration.minimumDuration = 0.2;
    configuration.tickInterval = 0.05;
    std::mutex mutex;
    std::vector<ScreenCleaningState> states;
    ScreenCleaningSession::Services services;
    services.installer = installer;
    services.terminationObserver = std::make_shared<AppTerminationObserver>();
    const auto session = ScreenCleaningSession::create(services, configuration, [&](const ScreenCleaningSnapshot& snapshot) {
        std::lock_guard lock(mutex);
        if (states.empty() || states.back() != snapshot.state) states.push_back(snapshot.state);
    });
    const auto seen = [&] {
        std::lock_guard lock(mutex);
        return states;
    };

    EXPECT_EQ(session->start(0.2), ScreenCleaningState::arming());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !seen().empty() && seen().back() == ScreenCleaningState::finished(ScreenCleaningFinishReason::completed); },
        20'000));
    EXPECT_EQ(seen(), (std::vector<ScreenCleaningState>{ScreenCleaningState::arming(), ScreenCleaningState::active(),
                                                        ScreenCleaningState::finished(ScreenCleaningFinishReason::completed)}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cleaningWindow.isVisible(); }, 20'000));
    // Released for good: the next lock is granted again (long enough to be seen held).
    EXPECT_EQ(session->start(60), ScreenCleaningState::arming());
    EXPECT_TRUE(QTest::qWaitFor([&] { return session->currentState() == ScreenCleaningState::active(); }, 20'000));
    session->stop();
    EXPECT_FALSE(cleaningWindow.isVisible());
}

// Another program's window has the keyboard focus: what xdotool types reaches it before the lock
// and after it, never while locked; while locked our handler sees every key and swallows it.
TEST(X11InputLockInstaller, KeysTypedWhileLockedReachTheHandlerAndNoOtherProgram) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display (xvfb-run)";
    if (!std::filesystem::exists(kX11LockXdotool)) GTEST_SKIP() << "xdotool is not installed";

    const corvane::testing::TempDir folder;
    const auto keys = folder / "keys.txt";
    const auto stop = folder / "stop";
    const std::string title = "CorvaneKeyWitness-" + std::to_string(::getpid());
    ProcessOutput witnessOutput;
    std::thread witness([&] {
        const auto self = std::filesystem::read_symlink("/proc/self/exe").string();
        witnessOutput = ProcessRunner().run(self, {"--key-witness", title, keys.string(), stop.string()}, 90.0);
    });
    struct StopWitness {
        const std::filesystem::path& stop;
        std::thread& witness;
        ~StopWitness() {
            QFile marker(QString::fromStdString(stop.string()));
            (void)marker.open(QIODevice::WriteOnly);
            marker.close();
            witness.join();
        }
    } stopWitness{stop, witness};

    const auto found = x11LockXdotool({"search", "--sync", "--onlyvisible", "--name", title});
    ASSERT_EQ(found.terminationStatus, 0) << found.standardError;
    const std::string witnessWindow = found.standardOutput.substr(0, found.standardOutput.find('\n'));
    const auto focusWitnessAndType = [&](const std::string& key) {
        ASSERT_EQ(x11LockXdotool({"windowfocus", "--sync", witnessWindow}).terminationStatus, 0);
        ASSERT_EQ(x11LockXdotool({"key", key}).terminationStatus, 0);
    };
    focusWitnessAndType("a");
    ASSERT_TRUE(QTest::qWaitFor([&] { return x11LockFileText(keys) == "a"; }, 20'000)) << x11LockFileText(keys);

    X11LockCountingWindow cleaningWindow;
    const auto recording =
        std::make_shared<X11LockRecordingInstaller>(std::make_shared<X11InputLockInstaller>(&cleaningWindow, std::map<std::string, std::string>{}));
    const auto session = x11LockSession(recording, std::make_shared<X11LockStopControlRegion>());
    ASSERT_EQ(session->start(60), ScreenCleaningState::active());
    EXPECT_TRUE(cleaningWindow.isVisible());

    // The other program takes the focus back, as a click or a window manager could: the grab
    // still holds the keyboard.
    focusWitnessAndType("b");
    EXPECT_TRUE(QTest::qWaitFor([&] { return recording->saw(Kind::keyUp, ScreenCleaningTapDecision::swallow); }, 20'000));
    EXPECT_TRUE(recording->saw(Kind::keyDown, ScreenCleaningTapDecision::swallow));
    // Super is Command: held and released, the session sees the hold start and end.
    ASSERT_EQ(x11LockXdotool({"keydown", "super"}).terminationStatus, 0);
    ASSERT_EQ(x11LockXdotool({"keyup", "super"}).terminationStatus, 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return recording->saw(Kind::flagsChanged, ScreenCleaningTapDecision::swallow, false); }, 20'000));
    EXPECT_TRUE(recording->saw(Kind::flagsChanged, ScreenCleaningTapDecision::swallow, true));
    // A click outside the stop control is swallowed; one on it reaches our window.
    ASSERT_EQ(x11LockXdotool({"mousemove", "600", "400", "click", "1"}).terminationStatus, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return recording->saw(Kind::mouseUp, ScreenCleaningTapDecision::swallow); }, 20'000));
    EXPECT_TRUE(recording->saw(Kind::mouseDown, ScreenCleaningTapDecision::swallow));
    EXPECT_EQ(cleaningWindow.presses, 0);
    ASSERT_EQ(x11LockXdotool({"mousemove", "40", "30", "click", "1"}).terminationStatus, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cleaningWindow.presses == 1; }, 20'000));
    EXPECT_TRUE(recording->saw(Kind::mouseDown, ScreenCleaningTapDecision::pass));
    EXPECT_EQ(session->currentState(), ScreenCleaningState::active());

    session->stop();
    EXPECT_FALSE(cleaningWindow.isVisible());
    const auto seenWhileLocked = recording->seen().size();
    focusWitnessAndType("c");
    ASSERT_TRUE(QTest::qWaitFor([&] { return x11LockFileText(keys).find('c') != std::string::npos; }, 20'000));
    EXPECT_EQ(x11LockFileText(keys), "ac");  // "b" never reached the other program
    QTest::qWait(0);
    EXPECT_EQ(recording->seen().size(), seenWhileLocked);
}

} // namespace
} // namespace corvane::app
