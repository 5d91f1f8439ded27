#pragma once

// The engine of Screen Cleaning mode: for a chosen number of seconds every keyboard, pointer,
// scroll and tablet event is swallowed through an input lock, and holding Command for the unlock
// hold duration ends it early. One object owns the state machine, the timers, the lock and the
// decision for every input event, and publishes a snapshot after every change.
//
//   idle/finished/unavailable/cancelled --start--> arming --lock installed--> active
//   arming --no lock--> unavailable(eventTapUnavailable)
//   active --Command held / deadline--> finished(unlockGesture / completed)
//   arming, active --hard cap / app quits / stop()--> finished(hardCapReached / appTerminated) / cancelled
//   finished, unavailable, cancelled --reset()--> idle
//
// Threads: the screen calls start/stop/reset/snapshot (main thread); the installer calls
// handleInput on its delivery thread; timers run on the clock's thread; the termination ending on
// the thread that announces the quit. One mutex guards every mutable field; the installer, the
// clock's schedule/cancel, the termination observer and onChange are always called with it
// released (the clock's now, the settings link and the passthrough region are read under it and
// must not call back). onChange may therefore see snapshots out of order: keep the highest
// sequence. Teardown is single-entry and takes every token out under the mutex before releasing
// it, so the lock, each timer and the observation are released exactly once.
//
// Every callback handed to a service holds the session weakly: once it is gone a timer does
// nothing and the input handler passes every event. Destruction releases the lock, the timers
// and the observation without publishing. Nothing throws.
//
// Services left out get the defaults: the system clock, the always-trusted permission provider,
// the process-wide AppTerminationObserver, and an installer that never locks (so a session
// without the app's platform installer says "Input lock unavailable" rather than pretending).

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "CorvaneCore/Maintenance/ScreenCleaningInputEvent.hpp"
#include "CorvaneCore/Maintenance/ScreenCleaningServices.hpp"
#include "CorvaneCore/Maintenance/ScreenCleaningSessionState.hpp"

namespace corvane {

// The installer of a platform without an input lock: never gives a token.
class UnavailableInputLockInstaller final : public EventTapInstalling {
public:
    std::optional<ScreenCleaningTapToken> installInputTap(ScreenCleaningEventMask, Handler) override { return std::nullopt; }
    void removeInputTap(ScreenCleaningTapToken) override {}
};

class ScreenCleaningSession final : public std::enable_shared_from_this<ScreenCleaningSession> {
    struct PrivateTag {};

public:
    using ChangeHandler = std::function<void(const ScreenCleaningSnapshot&)>;

    struct Services {
        std::shared_ptr<EventTapInstalling> installer;
        std::shared_ptr<ScreenCleaningClock> clock;
        std::shared_ptr<ScreenCleaningAccessibilityProviding> accessibility;
        std::shared_ptr<ScreenCleaningTerminationObserving> terminationObserver;
        std::shared_ptr<ScreenCleaningPassthroughRegionProviding> passthrough;  // optional
    };

    // Sessions live in a shared_ptr, so that their callbacks can hold them weakly.
    static std::shared_ptr<ScreenCleaningSession> create(Services services = {},
                                                         ScreenCleaningConfiguration configuration = ScreenCleaningConfiguration::standard(),
                                                         ChangeHandler onChange = {});

    ScreenCleaningSession(PrivateTag, Services services, ScreenCleaningConfiguration configuration, ChangeHandler onChange);
    ~ScreenCleaningSession();
    ScreenCleaningSession(const ScreenCleaningSession&) = delete;
    ScreenCleaningSession& operator=(const ScreenCleaningSession&) = delete;

    const ScreenCleaningConfiguration& configuration() const { return configuration_; }

    // Refreshes the trust flag, then builds a snapshot (each read takes a sequence number); never publishes.
    ScreenCleaningSnapshot snapshot();
    ScreenCleaningState currentState();
    // Re-reads the trust flag; publishes nothing.
    void refreshAccessibilityStatus();

    // Starts a lock of `durationSeconds` (none: the configuration's default), clamped to the
    // minimum and the hard cap. While arming or active it returns the current state and changes nothing.
    ScreenCleaningState start(std::optional<double> durationSeconds = std::nullopt);
    // Ends an arming or active lock as cancelled; otherwise nothing.
    void stop();
    // Returns a finished, unavailable or cancelled session to idle; otherwise nothing.
    void reset();
    // The decision for one intercepted event: the handler the session gives the installer.
    ScreenCleaningTapDecision handleInput(const ScreenCleaningInputEvent& event);

private:
    void activate();
    bool scheduleTimer(double intervalSeconds, bool repeats, std::function<void()> handler);
    void tick();
    void endIfRunning(ScreenCleaningFinishReason reason);
    void observeTermination();
    void teardown(ScreenCleaningState target);
    ScreenCleaningSnapshot makeSnapshotLocked(Date now);
    // A callback that runs `member` on the session while it exists.
    std::function<void()> weakCallback(void (ScreenCleaningSession::*member)());

    const std::shared_ptr<EventTapInstalling> installer_;
    const std::shared_ptr<ScreenCleaningClock> clock_;
    const std::shared_ptr<ScreenCleaningAccessibilityProviding> accessibility_;
    const std::shared_ptr<ScreenCleaningTerminationObserving> terminationObserver_;
    const std::shared_ptr<ScreenCleaningPassthroughRegionProviding> passthrough_;
    const ChangeHandler onChange_;
    const ScreenCleaningConfiguration configuration_;

    std::mutex mutex_;
    std::optional<ScreenCleaningTapToken> tapToken_;
    std::vector<ScreenCleaningTimerToken> timers_;
    std::optional<ScreenCleaningTerminationToken> terminationToken_;
    ScreenCleaningState state_;
    double requestedDuration_ = 0;
    double effectiveDuration_ = 0;
    double remaining_ = 0;
    std::optional<Date> deadline_;
    std::optional<Date> startedAt_;
    std::optional<Date> lastFinishedAt_;
    bool accessibilityGranted_ = false;
    std::optional<Date> commandHoldStartedAt_;
    double unlockProgress_ = 0;
    bool swallowing_ = false;
    bool isTearingDown_ = false;
    std::uint64_t sequence_ = 0;
};

} // namespace corvane
