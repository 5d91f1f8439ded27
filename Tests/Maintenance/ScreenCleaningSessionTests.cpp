/*
 * Drives ScreenCleaningSession through starting, counting down, unlocking, failing and being
 * destroyed, then compares the snapshots it published with what the fakes counted. Each test
 * builds a rig, whose session talks to a fake clock, input lock installer, accessibility provider
 * and termination observer. Fake time moves when a test calls advance or setNowWithoutFiring, so
 * timing checks need no real waiting. Input reaches the session through the installer's handler,
 * or through handleInput directly. The recurring rule is that an ending is published once and
 * removes the lock, the observer and the timers exactly once. The last test leaves the fakes aside
 * and runs the real clock on real threads.
 */
#include "CorvaneCore/Maintenance/ScreenCleaningSession.hpp"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "ScreenCleaningSessionFakes.hpp"

namespace corvane {
namespace {

using Kind = ScreenCleaningInputEvent::Kind;
using Decision = ScreenCleaningTapDecision;
using corvane::testing::FakeAccessibilityProvider;
using corvane::testing::FakeInputLockInstaller;
using corvane::testing::FakeScreenCleaningClock;
using corvane::testing::FakeTerminationObserver;
using corvane::testing::screenCleaningKey;
using corvane::testing::screenCleaningModifiers;
using corvane::testing::screenCleaningPointer;

constexpr auto kScreenCleaningCommand = ScreenCleaningModifierFlags::command;
constexpr auto kScreenCleaningShift = ScreenCleaningModifierFlags::shift;

// Pointer input left of x = 100 may reach the app (its stop control).
class ScreenCleaningLeftStrip final : public ScreenCleaningPassthroughRegionProviding {
public:
    // The comparison is strict and ignores y: a point at x = 40 is inside the strip, while x = 100
    // itself and x = 400 are outside.
    bool containsPassthroughPoint(const ScreenCleaningPoint& point) const override { return point.x < 100; }
};

// One session over fakes, with every published snapshot recorded.
struct ScreenCleaningSessionRig {
    explicit ScreenCleaningSessionRig(ScreenCleaningConfiguration configuration = ScreenCleaningConfiguration::standard(),
                                      bool withPassthrough = false) {
        ScreenCleaningSession::Services services{installer, clock, accessibility, termination, nullptr};
        if (withPassthrough) services.passthrough = std::make_shared<ScreenCleaningLeftStrip>();
        // The callback keeps the rig's address, so a rig must stay where it was built. Its
        // std::mutex member already rules out copying and moving.
        session = ScreenCleaningSession::create(services, std::move(configuration), [this](const ScreenCleaningSnapshot& snapshot) {
            // Snapshots can arrive from a thread other than the test's own, as in the race test
            // below, so writes and reads of the list share this mutex.
            std::lock_guard lock(publishedMutex);
            published.push_back(snapshot);
        });
    }

    // Returns a copy made under the mutex, so a test can loop over it without holding the lock
    // while the session goes on publishing.
    std::vector<ScreenCleaningSnapshot> publishedSnapshots() {
        std::lock_guard lock(publishedMutex);
        return published;
    }
    std::size_t publishedCount() { return publishedSnapshots().size(); }
    // Needs at least one published snapshot, since back() on an empty vector is undefined. Call it
    // after a start or an ending, not on a fresh rig.
    ScreenCleaningSnapshot lastPublished() { return publishedSnapshots().back(); }

    // Every timer the session scheduled was cancelled exactly once.
    void expectEveryTimerCancelledOnce() const {
        // A timer that has already fired counts too: the session still has to cancel it once. With
        // no timers scheduled the loop checks nothing, so tests that depend on a timer look for it
        // separately.
        for (const auto& [token, timer] : clock->timers()) EXPECT_EQ(timer.cancelCount, 1) << "timer " << token;
    }

    std::shared_ptr<FakeInputLockInstaller> installer = std::make_shared<FakeInputLockInstaller>();
    std::shared_ptr<FakeScreenCleaningClock> clock = std::make_shared<FakeScreenCleaningClock>();
    std::shared_ptr<FakeAccessibilityProvider> accessibility = std::make_shared<FakeAccessibilityProvider>();
    std::shared_ptr<FakeTerminationObserver> termination = std::make_shared<FakeTerminationObserver>();
    std::mutex publishedMutex;
    std::vector<ScreenCleaningSnapshot> published;
    // Declared last so that it is destroyed first. The publishing callback writes to the mutex and
    // the list above, which therefore have to outlive the session.
    std::shared_ptr<ScreenCleaningSession> session;
};

// Fields other than these two keep their defaults. Tests pass a long tick interval, such as 30 or
// 500 seconds, to keep the countdown from ending the lock before the event they are about.
ScreenCleaningConfiguration screenCleaningConfigurationWith(double tickInterval, double armingDelay = 0) {
    ScreenCleaningConfiguration configuration;
    configuration.tickInterval = tickInterval;
    configuration.armingDelay = armingDelay;
    return configuration;
}

TEST(ScreenCleaningSession, StartClampsTheDurationAndLocksAtOnce) {
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    const struct {
        std::optional<double> asked;
        // Expected length after limiting the request to 5 to 120 seconds: 300 becomes 120, while 2
        // and -4 become 5. No request means 60. NaN compares false with both limits, so it would
        // slip through a plain comparison; the session has to turn it into 5.
        double requested;
    } cases[] = {{std::nullopt, 60}, {2, 5}, {300, 120}, {30, 30}, {notANumber, 5}, {-4, 5}};
    for (const auto& row : cases) {
        ScreenCleaningSessionRig rig;
        const auto state = rig.session->start(row.asked);
        const auto label = row.asked ? std::to_string(*row.asked) : "none";
        // The standard configuration has no wait before locking, so start goes through arming and
        // is already active when it returns.
        EXPECT_EQ(state, ScreenCleaningState::active()) << label;
        const auto published = rig.publishedSnapshots();
        // ASSERT rather than EXPECT, because the lines below index both elements.
        ASSERT_EQ(published.size(), 2u) << label;
        EXPECT_EQ(published[0].state, ScreenCleaningState::arming()) << label;
        EXPECT_EQ(published[1].state, ScreenCleaningState::active()) << label;
        EXPECT_EQ(published[1].requestedDuration, row.requested) << label;
        EXPECT_EQ(published[1].effectiveDuration, row.requested) << label;
        EXPECT_EQ(published[1].remaining, row.requested) << label;
        EXPECT_EQ(published[0].sequence + 1, published[1].sequence) << label;
        // Numbering begins at 1 with the arming snapshot, which makes the active one number 2.
        // Reading snapshot() before this point would use up a number and shift both.
        EXPECT_EQ(published[0].sequence, 1u) << label;
        EXPECT_TRUE(rig.installer->isLocked()) << label;
    }
}

TEST(ScreenCleaningSession, CountsDownToCompletionAndReleasesEverythingOnce) {
    ScreenCleaningSessionRig rig;
    rig.session->start(60);
    // Leaves 60 - 59.6 = 0.4 seconds. The text rounds that up to a whole second, so it does not
    // show 0:00 while input is still locked.
    rig.clock->advance(59.6);
    auto snapshot = rig.session->snapshot();
    EXPECT_TRUE(snapshot.isRunning());
    EXPECT_NEAR(snapshot.remaining, 0.4, 1e-6);
    EXPECT_EQ(snapshot.remainingText(), "0:01");
    EXPECT_NEAR(snapshot.progress, 59.6 / 60, 1e-6);
    // Between ticks a read still counts down.
    rig.clock->setNowWithoutFiring(59.65);
    EXPECT_NEAR(rig.session->snapshot().remaining, 0.35, 1e-6);
    const auto ticksSeen = rig.publishedCount();
    // The bound is well below the roughly 596 ticks expected in 59.6 seconds, so rounding in the
    // tick times cannot fail the test.
    EXPECT_GT(ticksSeen, 500u);  // about ten a second

    // advance is relative while setNowWithoutFiring took an absolute time, so this lands on 59.65
    // + 0.35 = 60, the moment the countdown ends.
    rig.clock->advance(0.35);
    snapshot = rig.lastPublished();
    EXPECT_EQ(snapshot.state, ScreenCleaningState::finished(ScreenCleaningFinishReason::completed));
    EXPECT_EQ(snapshot.state.statusText(), "Finished");
    EXPECT_EQ(snapshot.remaining, 0);
    // Progress falls back to 0 at the end instead of staying at 1, whereas the requested and
    // effective durations below are kept for display after the lock.
    EXPECT_EQ(snapshot.progress, 0);
    EXPECT_EQ(snapshot.remainingText(), "0:00");
    EXPECT_EQ(snapshot.requestedDuration, 60);
    EXPECT_EQ(snapshot.effectiveDuration, 60);
    EXPECT_EQ(snapshot.lastFinishedAt, rig.clock->start + FakeScreenCleaningClock::toDuration(60));
    EXPECT_EQ(rig.installer->removeCount(1), 1);
    EXPECT_EQ(rig.termination->stopCount(), 1);
    EXPECT_EQ(rig.clock->timers().size(), 2u);  // the countdown and the hard cap
    rig.expectEveryTimerCancelledOnce();

    // Nothing more happens afterwards.
    const auto count = rig.publishedCount();
    // Reaches 260 seconds, well past the 120-second hard cap, so a cap left running after
    // completion would show up as an extra snapshot.
    rig.clock->advance(200);
    EXPECT_EQ(rig.publishedCount(), count);
}

TEST(ScreenCleaningSnapshot, RemainingTextRoundsUpToWholeSeconds) {
    const struct {
        // Rounding up carries into the minutes: 59.2 becomes 60 seconds and reads 1:00. Seconds
        // are padded to two digits, so 125 reads 2:05. Negative and NaN values read 0:00.
        double remaining;
        const char* text;
    } cases[] = {{0.4, "0:01"}, {60, "1:00"}, {59.2, "1:00"}, {125, "2:05"}, {0, "0:00"}, {-3, "0:00"},
                 {std::numeric_limits<double>::quiet_NaN(), "0:00"}};
    for (const auto& row : cases) {
        ScreenCleaningSnapshot snapshot;
        snapshot.remaining = row.remaining;
        EXPECT_EQ(snapshot.remainingText(), row.text) << row.remaining;
    }
}

TEST(ScreenCleaningSession, DecidesEachEventKindWithAndWithoutAPassthroughRegion) {
    // The region matters to pointer events alone: those at x = 10 or 40 pass when the strip is
    // present, those at x = 400 or 900 do not. Keys, modifier changes and tablet proximity are
    // swallowed either way, while systemDefined and other pass either way.
    const struct {
        ScreenCleaningInputEvent event;
        Decision withoutRegion;
        Decision withRegion;
    } cases[] = {
        {screenCleaningKey(Kind::keyDown, 12), Decision::swallow, Decision::swallow},
        {screenCleaningKey(Kind::keyUp, 12), Decision::swallow, Decision::swallow},
        {screenCleaningModifiers(kScreenCleaningShift), Decision::swallow, Decision::swallow},
        {screenCleaningPointer(Kind::mouseDown, 40, 40), Decision::swallow, Decision::pass},
        {screenCleaningPointer(Kind::mouseUp, 40, 40), Decision::swallow, Decision::pass},
        {screenCleaningPointer(Kind::mouseDown, 400, 40), Decision::swallow, Decision::swallow},
        {screenCleaningPointer(Kind::mouseMoved, 10, 10), Decision::swallow, Decision::pass},
        {screenCleaningPointer(Kind::mouseDragged, 900, 10), Decision::swallow, Decision::swallow},
        {screenCleaningPointer(Kind::scrollWheel, 10, 10), Decision::swallow, Decision::pass},
        {screenCleaningPointer(Kind::tabletPointer, 10, 10), Decision::swallow, Decision::pass},
        {screenCleaningKey(Kind::tabletProximity), Decision::swallow, Decision::swallow},
        {screenCleaningKey(Kind::systemDefined), Decision::pass, Decision::pass},
        {screenCleaningKey(Kind::other), Decision::pass, Decision::pass},
    };
    ScreenCleaningSessionRig plain;
    ScreenCleaningSessionRig withRegion(ScreenCleaningConfiguration::standard(), true);
    // Before a lock everything passes.
    EXPECT_EQ(plain.session->handleInput(screenCleaningKey(Kind::keyDown, 12)), Decision::pass);
    plain.session->start();
    withRegion.session->start();
    for (const auto& row : cases) {
        const auto kind = static_cast<int>(row.event.kind);
        EXPECT_EQ(plain.installer->deliver(row.event), row.withoutRegion) << "kind " << kind;
        EXPECT_EQ(withRegion.installer->deliver(row.event), row.withRegion) << "kind " << kind;
    }
    // Working through the whole table, with its Shift press and its passed events, must not end
    // the lock.
    EXPECT_EQ(plain.session->currentState(), ScreenCleaningState::active());
}

TEST(ScreenCleaningSession, HoldingCommandUnlocksAndReleasingEarlyStartsOver) {
    ScreenCleaningSessionRig rig;
    rig.session->start(60);
    EXPECT_EQ(rig.installer->deliver(screenCleaningModifiers(kScreenCleaningCommand)), Decision::swallow);
    // Half of the one-second hold, so progress reads 0.5. The value comes from the last published
    // snapshot, which shows that ticks publish hold progress.
    rig.clock->advance(0.5);
    EXPECT_NEAR(rig.lastPublished().unlockProgress, 0.5, 1e-6);
    EXPECT_EQ(rig.installer->deliver(screenCleaningModifiers(0)), Decision::swallow);
    EXPECT_EQ(rig.session->snapshot().unlockProgress, 0);  // reset on the release, not on the next tick

    // Again, with Shift held too and a key pressed on the way: the hold restarts from 0 and unlocks.
    EXPECT_EQ(rig.installer->deliver(screenCleaningModifiers(kScreenCleaningCommand | kScreenCleaningShift)), Decision::swallow);
    rig.clock->advance(0.3);
    // Another key during the hold is swallowed and does not restart it: progress below is 0.3 +
    // 0.6 = 0.9. Had the earlier half second been carried over, the lock would already be gone by
    // then.
    EXPECT_EQ(rig.installer->deliver(screenCleaningKey(Kind::keyDown, 1)), Decision::swallow);
    rig.clock->advance(0.6);
    EXPECT_NEAR(rig.lastPublished().unlockProgress, 0.9, 1e-6);
    EXPECT_TRUE(rig.installer->isLocked());
    // Completes one second since the second press. The countdown tick ends the lock here, as no
    // further input event is delivered.
    rig.clock->advance(0.1);
    const auto ended = rig.lastPublished();
    EXPECT_EQ(ended.state, ScreenCleaningState::finished(ScreenCleaningFinishReason::unlockGesture));
    EXPECT_EQ(ended.state.statusText(), "Unlocked");
    EXPECT_EQ(ended.unlockProgress, 0);
    EXPECT_FALSE(rig.installer->isLocked());
    rig.expectEveryTimerCancelledOnce();
}

TEST(ScreenCleaningSession, AnEventAfterALongEnoughHoldUnlocksAndIsPassed) {
    // Ticks far apart, so the event and not the countdown ends the lock.
    ScreenCleaningSessionRig rig(screenCleaningConfigurationWith(30));
    rig.session->start(60);
    rig.installer->deliver(screenCleaningModifiers(kScreenCleaningCommand));
    // Brings the hold to exactly one second, which is enough, without running any timer. The
    // session then has to notice the elapsed hold while handling the next event.
    rig.clock->setNowWithoutFiring(1.0);
    // The hold is checked before the event is judged, so the key that finds it complete ends the
    // lock and is passed on, not swallowed.
    EXPECT_EQ(rig.installer->deliver(screenCleaningKey(Kind::keyDown, 7)), Decision::pass);
    EXPECT_EQ(rig.session->currentState(), ScreenCleaningState::finished(ScreenCleaningFinishReason::unlockGesture));
    EXPECT_EQ(rig.installer->removeCount(1), 1);
    // The lock is gone: later events pass.
    EXPECT_EQ(rig.session->handleInput(screenCleaningKey(Kind::keyDown, 7)), Decision::pass);
}

TEST(ScreenCleaningSession, EndsOnTheHardCapStopAndQuit) {
    const struct {
        const char* name;
        std::function<void(ScreenCleaningSessionRig&)> end;
        ScreenCleaningState state;
        const char* statusText;
    } cases[] = {
        // The countdown is slower than the hard cap here, so only the cap can end the lock.
        {"hard cap", [](ScreenCleaningSessionRig& rig) { rig.clock->advance(120); },
         ScreenCleaningState::finished(ScreenCleaningFinishReason::hardCapReached), "Time limit reached"},
        {"stop", [](ScreenCleaningSessionRig& rig) { rig.session->stop(); }, ScreenCleaningState::cancelled(), "Stopped"},
        {"quit", [](ScreenCleaningSessionRig& rig) { rig.termination->terminate(); },
         ScreenCleaningState::finished(ScreenCleaningFinishReason::appTerminated), "Released on quit"},
    };
    for (const auto& row : cases) {
        // With a tick every 500 seconds no countdown tick falls within the 120-second lock, so
        // each row's own action is what ends it.
        ScreenCleaningSessionRig rig(screenCleaningConfigurationWith(500));
        rig.session->start(120);
        // Puts the ending in the middle of a lock. For the hard cap row the total becomes 10 + 120
        // = 130 seconds, past the cap at 120.
        rig.clock->advance(10);
        row.end(rig);
        const auto ended = rig.lastPublished();
        EXPECT_EQ(ended.state, row.state) << row.name;
        EXPECT_EQ(ended.state.statusText(), row.statusText) << row.name;
        EXPECT_TRUE(ended.lastFinishedAt.has_value()) << row.name;
        EXPECT_EQ(rig.installer->removeCount(1), 1) << row.name;
        EXPECT_EQ(rig.termination->stopCount(), 1) << row.name;
        EXPECT_EQ(rig.termination->observing(), 0u) << row.name;
        rig.expectEveryTimerCancelledOnce();
        // A second ending of any kind changes nothing.
        const auto count = rig.publishedCount();
        rig.session->stop();
        rig.termination->terminate();
        // Goes to at least 510 seconds, beyond the 500-second tick as well as the cap, so either
        // timer would fire here if it had survived the ending.
        rig.clock->advance(500);
        EXPECT_EQ(rig.publishedCount(), count) << row.name;
    }
}

TEST(ScreenCleaningSession, AHardCapRacingTheUnlockReleasesTheLockAndTimersOnce) {
    // Which thread wins depends on scheduling, so the race is repeated to give both orders and
    // close overlaps a chance to occur.
    for (int round = 0; round < 200; ++round) {
        ScreenCleaningSessionRig rig(screenCleaningConfigurationWith(500));
        rig.session->start(120);
        // Finds the hard cap by its 120-second interval and by not repeating; the countdown runs
        // at 500 seconds, so the two cannot be confused. A token of 0 means no such timer.
        const auto hardCap = rig.clock->timerWith(120, false);
        // Checked before the threads exist: a failing ASSERT returns from the test, and destroying
        // a std::thread that is still joinable terminates the program.
        ASSERT_NE(hardCap, 0u);
        rig.installer->deliver(screenCleaningModifiers(kScreenCleaningCommand));
        // Past the one-second hold, so the next key event will unlock. The cap is not due at this
        // time; the second thread fires it by hand.
        rig.clock->setNowWithoutFiring(2);
        std::atomic<int> ready = 0;
        // Starting gate: each thread adds one and waits until both have arrived, so that the two
        // endings start as close together as possible. Yielding lets the other thread get there
        // even on a single core.
        const auto together = [&ready] {
            ++ready;
            while (ready.load() < 2) std::this_thread::yield();
        };
        std::thread unlock([&] {
            together();
            rig.installer->deliver(screenCleaningKey(Kind::keyDown, 3));
        });
        std::thread cap([&] {
            together();
            rig.clock->fire(hardCap);
        });
        unlock.join();
        cap.join();

        // Either reason is correct. What matters is that the loser finds the session already
        // ended, so that it neither releases again nor publishes a second terminal snapshot.
        const auto state = rig.session->currentState();
        EXPECT_TRUE(state == ScreenCleaningState::finished(ScreenCleaningFinishReason::unlockGesture) ||
                    state == ScreenCleaningState::finished(ScreenCleaningFinishReason::hardCapReached))
            << state.description();
        EXPECT_EQ(rig.installer->totalRemoveCount(), 1);
        EXPECT_EQ(rig.termination->stopCount(), 1);
        rig.expectEveryTimerCancelledOnce();
        int terminal = 0;
        for (const auto& snapshot : rig.publishedSnapshots()) terminal += snapshot.state.isTerminal() ? 1 : 0;
        EXPECT_EQ(terminal, 1);
        // Stops at the first failing round, which keeps the log to one set of messages instead of
        // up to 200.
        if (::testing::Test::HasFailure()) break;
    }
}

TEST(ScreenCleaningSession, StartWhileRunningAndResetWhileRunningChangeNothing) {
    ScreenCleaningSessionRig rig;
    rig.session->stop();
    EXPECT_EQ(rig.publishedCount(), 0u);  // stop while idle

    rig.session->start(30);
    const auto count = rig.publishedCount();
    // A start during a lock reports the current state and drops the new request: the requested
    // duration checked below is still 30, not 90.
    EXPECT_EQ(rig.session->start(90), ScreenCleaningState::active());
    rig.session->reset();
    EXPECT_EQ(rig.publishedCount(), count);
    EXPECT_EQ(rig.installer->installCount(), 1);
    EXPECT_EQ(rig.session->snapshot().requestedDuration, 30);

    rig.session->stop();
    // Changed after the ending and before reset, so the idle snapshot can show false only if reset
    // asks the provider again.
    rig.accessibility->trusted = false;
    rig.session->reset();
    const auto idle = rig.lastPublished();
    EXPECT_EQ(idle.state, ScreenCleaningState::idle());
    EXPECT_EQ(idle.state.statusText(), "Ready");
    EXPECT_FALSE(idle.lastFinishedAt.has_value());
    EXPECT_EQ(idle.requestedDuration, 0);
    EXPECT_EQ(idle.effectiveDuration, 0);
    EXPECT_FALSE(idle.accessibilityGranted);  // re-read on reset
    EXPECT_EQ(rig.accessibility->prompts.load(), 0);  // the session never prompts
}

TEST(ScreenCleaningSession, StartIsAcceptedStraightAfterAnEnding) {
    ScreenCleaningSessionRig rig;
    rig.session->start(30);
    rig.session->stop();
    // Starts from the cancelled state with no reset in between; an ended session is as ready for a
    // new lock as an idle one.
    EXPECT_EQ(rig.session->start(60), ScreenCleaningState::active());
    EXPECT_EQ(rig.installer->installCount(), 2);
    // The argument is the number of the install, counted from 1. The first lock has been removed
    // once, and isLocked below refers to the second.
    EXPECT_EQ(rig.installer->removeCount(1), 1);
    EXPECT_TRUE(rig.installer->isLocked());
}

TEST(ScreenCleaningSession, AStopDuringTheArmingDelayCancelsThePendingActivation) {
    // A two-second arming delay splits start in two: it returns while still arming, and the
    // installer is not used until the delay has passed.
    ScreenCleaningSessionRig stopped(screenCleaningConfigurationWith(0.1, 2));
    EXPECT_EQ(stopped.session->start(), ScreenCleaningState::arming());
    EXPECT_EQ(stopped.installer->installCount(), 0);
    stopped.session->stop();
    EXPECT_EQ(stopped.lastPublished().state, ScreenCleaningState::cancelled());
    // Runs past the moment the activation was due. Without the cancel in stop, a lock would appear
    // here for a session the user has already stopped.
    stopped.clock->advance(5);
    EXPECT_EQ(stopped.installer->installCount(), 0);
    stopped.expectEveryTimerCancelledOnce();

    ScreenCleaningSessionRig armed(screenCleaningConfigurationWith(0.1, 2));
    armed.session->start(30);
    armed.clock->advance(2);
    EXPECT_EQ(armed.session->currentState(), ScreenCleaningState::active());
    EXPECT_EQ(armed.installer->installCount(), 1);
    EXPECT_NEAR(armed.session->snapshot().remaining, 30, 1e-6);  // the lock's time starts when it is in place
}

TEST(ScreenCleaningSession, ReportsWhyALockCouldNotStart) {
    ScreenCleaningSessionRig refused;
    refused.installer->refuse = true;
    EXPECT_EQ(refused.session->start(), ScreenCleaningState::unavailable(ScreenCleaningUnavailableReason::eventTapUnavailable));
    EXPECT_EQ(refused.lastPublished().state.statusText(), "Permission needed");
    // A refused install leaves no timers behind, so there is no countdown or hard cap running for
    // a lock that never existed.
    EXPECT_TRUE(refused.clock->timers().empty());
    refused.session->reset();
    refused.installer->refuse = false;
    EXPECT_EQ(refused.session->start(), ScreenCleaningState::active());  // tries again

    ScreenCleaningSessionRig untrusted;
    untrusted.accessibility->trusted = false;
    // A missing permission is reported with its own reason, and no lock is installed. The message
    // can then send the user to the settings instead of blaming the event tap.
    EXPECT_EQ(untrusted.session->start(),
              ScreenCleaningState::unavailable(ScreenCleaningUnavailableReason::accessibilityPermissionDenied));
    EXPECT_EQ(untrusted.installer->installCount(), 0);
    EXPECT_FALSE(untrusted.lastPublished().accessibilityGranted);
    EXPECT_EQ(untrusted.lastPublished().accessibilitySettingsURL, "settings:accessibility");

    const struct {
        ScreenCleaningUnavailableReason reason;
        const char* title;
        PermissionReadinessStatus status;
    } texts[] = {
        {ScreenCleaningUnavailableReason::accessibilityPermissionDenied, "Accessibility permission required",
         PermissionReadinessStatus::needsAction},
        {ScreenCleaningUnavailableReason::eventTapUnavailable, "Input lock unavailable", PermissionReadinessStatus::unavailable},
    };
    for (const auto& row : texts) {
        EXPECT_EQ(screenCleaningUnavailableTitle(row.reason), row.title);
        EXPECT_EQ(screenCleaningUnavailableReadinessStatus(row.reason), row.status);
        EXPECT_FALSE(screenCleaningUnavailableMessage(row.reason).empty());
        EXPECT_FALSE(screenCleaningUnavailableRecovery(row.reason).empty());
        // Both reasons lead to the same settings page, although their titles and readiness
        // statuses differ.
        EXPECT_EQ(screenCleaningUnavailableSettingsURL(row.reason), SystemAccessibilityPermissionProvider::settingsURL);
    }
}

TEST(ScreenCleaningSession, WithoutAPlatformInstallerTheLockIsUnavailable) {
    const auto session = ScreenCleaningSession::create();
    EXPECT_EQ(session->start(), ScreenCleaningState::unavailable(ScreenCleaningUnavailableReason::eventTapUnavailable));
    // Accessibility reads as granted with the default services, so the failure above comes from
    // the lack of an installer and not from a permission.
    EXPECT_TRUE(session->snapshot().accessibilityGranted);
}

TEST(ScreenCleaningSession, DestructionWhileLockedReleasesEverythingSilently) {
    ScreenCleaningSessionRig rig;
    rig.session->start(60);
    // Copied out before the session goes away, to play the part of a platform callback that
    // arrives late.
    const auto handler = rig.installer->lastHandler();
    const auto count = rig.publishedCount();
    // Resets the shared_ptr, which destroys the session as its last owner. It is not the session's
    // own reset(), which is ignored while a lock is running.
    rig.session.reset();
    EXPECT_EQ(rig.publishedCount(), count);
    EXPECT_EQ(rig.installer->removeCount(1), 1);
    EXPECT_EQ(rig.termination->stopCount(), 1);
    rig.expectEveryTimerCancelledOnce();
    // Callbacks kept past the session reach nothing: the handler passes, timers do nothing.
    EXPECT_EQ(handler(screenCleaningKey(Kind::keyDown, 1)), Decision::pass);
    for (const auto& [token, timer] : rig.clock->timers()) rig.clock->fire(token);
    EXPECT_EQ(rig.publishedCount(), count);
}

TEST(ScreenCleaningSession, SnapshotsCountUpAndReadsConsumeNumbers) {
    ScreenCleaningSessionRig rig;
    const auto first = rig.session->snapshot();
    EXPECT_EQ(first.sequence, 1u);
    EXPECT_EQ(first.state, ScreenCleaningState::idle());
    EXPECT_EQ(rig.publishedCount(), 0u);  // a read never publishes
    rig.session->start(5);
    rig.clock->advance(5);
    // Starts from the read above, which took number 1, so the first published snapshot must
    // already be higher.
    std::uint64_t last = first.sequence;
    for (const auto& snapshot : rig.publishedSnapshots()) {
        EXPECT_GT(snapshot.sequence, last);
        last = snapshot.sequence;
    }
    // A read takes the next number from the same counter as publishing, so a consumer can order
    // snapshots from either source by sequence alone.
    EXPECT_EQ(rig.session->snapshot().sequence, last + 1);

    const auto initial = ScreenCleaningSnapshot::initial(ScreenCleaningConfiguration::standard(), false, "link");
    EXPECT_EQ(initial.sequence, 0u);
    EXPECT_EQ(initial.hardCap, 120);
    // The extra parentheses keep the commas in the braces from being taken as separators between
    // macro arguments.
    EXPECT_EQ(initial.durationPresets, (std::vector<double>{30, 60, 120}));
    EXPECT_EQ(initial.unlockHint, "Hold the \u2318 Command key for one second to unlock at any time.");
}

TEST(ScreenCleaningState, LabelsAndDescriptions) {
    const struct {
        ScreenCleaningState state;
        const char* statusText;
        const char* description;
    } cases[] = {
        {ScreenCleaningState::idle(), "Ready", "idle"},
        {ScreenCleaningState::arming(), "Locking input", "arming"},
        {ScreenCleaningState::active(), "Input locked", "active"},
        {ScreenCleaningState::cancelled(), "Stopped", "cancelled"},
        {ScreenCleaningState::finished(ScreenCleaningFinishReason::systemDisabledTap), "Released by macOS",
         "finished(systemDisabledTap)"},
        {ScreenCleaningState::unavailable(ScreenCleaningUnavailableReason::accessibilityPermissionDenied),
         "Permission needed", "unavailable(accessibilityPermissionDenied)"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(row.state.statusText(), row.statusText);
        EXPECT_EQ(row.state.description(), row.description);
    }
    // Equality covers the reason as well as the kind of state, so two finished states can differ.
    EXPECT_NE(ScreenCleaningState::finished(ScreenCleaningFinishReason::completed),
              ScreenCleaningState::finished(ScreenCleaningFinishReason::hardCapReached));
    EXPECT_EQ(parseScreenCleaningFinishReason("appTerminated"), ScreenCleaningFinishReason::appTerminated);
    EXPECT_FALSE(parseScreenCleaningFinishReason("released").has_value());
}

// A timer handler may let go of the last owner of its clock (a session that ends inside its own
// tick); the clock then goes away on its own worker without touching freed memory.
TEST(SystemScreenCleaningClock, AHandlerMayDestroyItsOwnClock) {
    for (const bool repeats : {false, true}) {
        auto clock = std::make_shared<SystemScreenCleaningClock>();
        std::mutex mutex;
        std::condition_variable done;
        bool destroyed = false;
        // The handler gets the address of the shared_ptr, not a copy. A copy stored in the handler
        // would be another owner and keep the clock alive.
        auto* holder = &clock;
        {
            // Held while scheduling, because the handler is due after 10 ms and would otherwise be
            // able to move the pointer out while schedule is still being called through it.
            std::lock_guard lock(mutex);
            clock->schedule(0.01, repeats, [&mutex, &done, &destroyed, holder] {
                std::shared_ptr<SystemScreenCleaningClock> last;
                {
                    std::lock_guard lock(mutex);
                    // A repeating timer might run again after the first pass; by then the holder
                    // is empty and there is no clock left to release.
                    if (destroyed) return;
                    last = std::move(*holder);
                }
                // Done with the mutex released. The lines after it still use the handler's
                // captures, so the clock has to keep a running handler alive until it returns,
                // even when the clock itself is gone.
                last.reset();  // the clock is destroyed here, on its own queue
                std::lock_guard lock(mutex);
                destroyed = true;
                // Notifying under the mutex keeps the waiting test from waking, leaving the loop
                // body and destroying the condition variable while notify_all is still running.
                done.notify_all();
            });
        }
        std::unique_lock lock(mutex);
        // The predicate covers a handler that finished before the wait began, as well as spurious
        // wakeups. Thirty seconds is only the limit for a hang; a normal run leaves as soon as the
        // flag is set.
        ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(30), [&] { return destroyed; })) << repeats;
    }
}

} // namespace
} // namespace corvane
