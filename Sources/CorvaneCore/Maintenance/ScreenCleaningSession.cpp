/*
 * Carries one timed input lock from request to release. A start publishes arming, then activate
 * installs the tap, sets the deadline and schedules a repeating tick and a one-shot cap timer.
 * From there tick, the input handler, the cap timer, a quit and stop() compete to end the lock,
 * and they meet in teardown, where the first one through decides the recorded outcome. State
 * changes follow one pattern: alter the fields and build the snapshot under mutex_, release it,
 * then call the services and the listener.
 */
#include "CorvaneCore/Maintenance/ScreenCleaningSession.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvane {

namespace {

double screenCleaningSecondsBetween(Date from, Date to) { return std::chrono::duration<double>(to - from).count(); }

Date screenCleaningAdding(Date date, double seconds) {
    return date + std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(seconds));
}

bool screenCleaningIsPointer(ScreenCleaningInputEvent::Kind kind) {
    using enum ScreenCleaningInputEvent::Kind;
    return kind == mouseDown || kind == mouseUp || kind == mouseMoved || kind == mouseDragged || kind == scrollWheel ||
           kind == tabletPointer;
}

} // namespace

std::shared_ptr<ScreenCleaningSession> ScreenCleaningSession::create(Services services,
                                                                     ScreenCleaningConfiguration configuration,
                                                                     ChangeHandler onChange) {
    return std::make_shared<ScreenCleaningSession>(PrivateTag{}, std::move(services), std::move(configuration),
                                                   std::move(onChange));
}

// The service pointers are moved from, so the trust flag is read through accessibility_, which is
// declared before accessibilityGranted_ and is therefore already initialised.
ScreenCleaningSession::ScreenCleaningSession(PrivateTag, Services services, ScreenCleaningConfiguration configuration,
                                             ChangeHandler onChange)
    : installer_(services.installer ? std::move(services.installer) : std::make_shared<UnavailableInputLockInstaller>()),
      clock_(services.clock ? std::move(services.clock) : std::make_shared<SystemScreenCleaningClock>()),
      accessibility_(services.accessibility ? std::move(services.accessibility)
                                            : std::make_shared<SystemAccessibilityPermissionProvider>()),
      terminationObserver_(services.terminationObserver ? std::move(services.terminationObserver)
                                                        : AppTerminationObserver::shared()),
      passthrough_(std::move(services.passthrough)),
      onChange_(std::move(onChange)),
      configuration_(std::move(configuration)),
      accessibilityGranted_(accessibility_->isAccessibilityTrusted()) {}

ScreenCleaningSession::~ScreenCleaningSession() {
    std::optional<ScreenCleaningTapToken> tap;
    std::vector<ScreenCleaningTimerToken> timers;
    std::optional<ScreenCleaningTerminationToken> termination;
    {
        std::lock_guard lock(mutex_);
        tap = std::exchange(tapToken_, std::nullopt);
        timers.swap(timers_);
        termination = std::exchange(terminationToken_, std::nullopt);
        swallowing_ = false;
    }
    if (tap) installer_->removeInputTap(*tap);
    for (const auto timer : timers) clock_->cancel(timer);
    if (termination) terminationObserver_->stopObserving(*termination);
}

// The locked shared_ptr keeps the session alive for the length of the call. It can become the last
// owner, in which case the destructor runs on the service's thread once the member returns.
std::function<void()> ScreenCleaningSession::weakCallback(void (ScreenCleaningSession::*member)()) {
    return [weak = weak_from_this(), member] {
        if (const auto session = weak.lock()) ((*session).*member)();
    };
}

ScreenCleaningSnapshot ScreenCleaningSession::makeSnapshotLocked(Date now) {
    ScreenCleaningSnapshot snapshot;
    snapshot.sequence = ++sequence_;
    snapshot.state = state_;
    snapshot.requestedDuration = requestedDuration_;
    snapshot.effectiveDuration = effectiveDuration_;
    // While active, the time left is measured from the deadline, so a read between two ticks is
    // current. Other states use the stored remaining_, which during arming is the full duration.
    snapshot.remaining = state_.isActive() && deadline_ ? std::max(0.0, screenCleaningSecondsBetween(now, *deadline_))
                                                        : remaining_;
    // With 60 seconds in effect and 45 left this gives 1 - 45/60 = 0.25. The test for a positive
    // duration avoids a division by zero, and states other than active report 0.
    snapshot.progress = state_.isActive() && effectiveDuration_ > 0
                            ? std::clamp(1 - snapshot.remaining / effectiveDuration_, 0.0, 1.0)
                            : 0;
    snapshot.hardCap = configuration_.hardCap;
    snapshot.durationPresets = configuration_.durationPresets;
    snapshot.unlockHint = configuration_.unlockHint;
    snapshot.unlockHoldDuration = configuration_.unlockHoldDuration;
    snapshot.unlockProgress = unlockProgress_;
    snapshot.accessibilityGranted = accessibilityGranted_;
    snapshot.accessibilitySettingsURL = std::string(accessibility_->accessibilitySettingsURL());
    snapshot.lastFinishedAt = lastFinishedAt_;
    return snapshot;
}

// The refresh takes mutex_ itself and the mutex is not recursive, so it has to finish before the
// lock below.
ScreenCleaningSnapshot ScreenCleaningSession::snapshot() {
    refreshAccessibilityStatus();
    std::lock_guard lock(mutex_);
    return makeSnapshotLocked(clock_->now());
}

ScreenCleaningState ScreenCleaningSession::currentState() { return snapshot().state; }

void ScreenCleaningSession::refreshAccessibilityStatus() {
    const bool trusted = accessibility_->isAccessibilityTrusted();
    std::lock_guard lock(mutex_);
    accessibilityGranted_ = trusted;
}

ScreenCleaningState ScreenCleaningSession::start(std::optional<double> durationSeconds) {
    const bool trusted = accessibility_->isAccessibilityTrusted();
    const double asked = durationSeconds.value_or(configuration_.defaultDuration);
    ScreenCleaningSnapshot published;
    {
        std::lock_guard lock(mutex_);
        if (state_.isRunning()) return state_;
        accessibilityGranted_ = trusted;
        if (!trusted) {
            state_ = ScreenCleaningState::unavailable(ScreenCleaningUnavailableReason::accessibilityPermissionDenied);
            lastFinishedAt_.reset();
            tapToken_.reset();
            swallowing_ = false;
            published = makeSnapshotLocked(clock_->now());
        } else {
            // NaN is caught first because std::min and std::max would hand it through here. With
            // the standard limits 500 becomes 120, 2 becomes 5 and NaN becomes 5.
            requestedDuration_ = std::isnan(asked) ? configuration_.minimumDuration
                                                   : std::max(std::min(asked, configuration_.hardCap), configuration_.minimumDuration);
            // Differs from the request only when minimumDuration exceeds hardCap: with a minimum
            // of 200 and a cap of 120 the request reads 200 but the lock runs 120.
            effectiveDuration_ = std::min(configuration_.hardCap, requestedDuration_);
            remaining_ = effectiveDuration_;
            unlockProgress_ = 0;
            commandHoldStartedAt_.reset();
            state_ = ScreenCleaningState::arming();
            published = makeSnapshotLocked(clock_->now());
        }
    }
    // Arming is published before the tap is requested. The listener may call stop() here, after
    // which activate sees that arming is over and installs nothing.
    if (onChange_) onChange_(published);
    if (!trusted) return published.state;

    if (configuration_.armingDelay > 0) {
        scheduleTimer(configuration_.armingDelay, false, weakCallback(&ScreenCleaningSession::activate));
        return ScreenCleaningState::arming();
    }
    activate();
    std::lock_guard lock(mutex_);
    return state_;
}

void ScreenCleaningSession::activate() {
    ScreenCleaningEventMask mask;
    {
        std::lock_guard lock(mutex_);
        if (state_.value != ScreenCleaningState::Case::arming) return;
        mask = configuration_.eventMask;
    }
    // Called without mutex_ because the handler may be entered on the delivery thread at once and
    // needs it. Until tapToken_ and swallowing_ are set below, handleInput passes those early
    // events.
    const auto token = installer_->installInputTap(mask, [weak = weak_from_this()](const ScreenCleaningInputEvent& event) {
        const auto session = weak.lock();
        return session ? session->handleInput(event) : ScreenCleaningTapDecision::pass;
    });

    ScreenCleaningSnapshot published;
    {
        std::unique_lock lock(mutex_);
        if (!token) {
            state_ = ScreenCleaningState::unavailable(ScreenCleaningUnavailableReason::eventTapUnavailable);
            tapToken_.reset();
            swallowing_ = false;
            published = makeSnapshotLocked(clock_->now());
            lock.unlock();
            if (onChange_) onChange_(published);
            return;
        }
        if (state_.value != ScreenCleaningState::Case::arming) {
            // Stopped while the lock was being put in place.
            lock.unlock();
            installer_->removeInputTap(*token);
            return;
        }
        tapToken_ = token;
        swallowing_ = true;
        // Time counts from the installed lock, not from start(): with an armingDelay of 2 and a
        // duration of 60 the deadline falls about 62 seconds after the request.
        const Date now = clock_->now();
        startedAt_ = now;
        remaining_ = effectiveDuration_;
        deadline_ = screenCleaningAdding(now, std::min(configuration_.hardCap, effectiveDuration_));
        state_ = ScreenCleaningState::active();
        published = makeSnapshotLocked(now);
    }
    scheduleTimer(configuration_.tickInterval, true, weakCallback(&ScreenCleaningSession::tick));
    // A second limit that does not depend on ticks. If tickInterval is 0 no tick is scheduled, and
    // this timer is then what ends a lock that nobody ends by hand.
    scheduleTimer(configuration_.hardCap, false, [weak = weak_from_this()] {
        if (const auto session = weak.lock()) session->endIfRunning(ScreenCleaningFinishReason::hardCapReached);
    });
    observeTermination();
    if (onChange_) onChange_(published);
}

bool ScreenCleaningSession::scheduleTimer(double intervalSeconds, bool repeats, std::function<void()> handler) {
    // Written as a negation so that NaN is refused along with zero and negative intervals.
    if (!(intervalSeconds > 0)) return false;
    {
        std::lock_guard lock(mutex_);
        if (!tapToken_ && state_.value != ScreenCleaningState::Case::arming) return false;
    }
    const auto token = clock_->schedule(intervalSeconds, repeats, std::move(handler));
    {
        // The session may have ended while the clock was scheduling, after teardown had already
        // emptied timers_. A token added then would be left behind, so the state is checked again
        // and the timer cancelled.
        std::lock_guard lock(mutex_);
        if (tapToken_ || state_.value == ScreenCleaningState::Case::arming) {
            timers_.push_back(token);
            return true;
        }
    }
    clock_->cancel(token);
    return false;
}

// Moves unlockProgress_ along while no input events arrive, then checks the deadline, then
// publishes what is left. The hold is checked first, so when both fall due in one tick the reason
// is unlockGesture.
void ScreenCleaningSession::tick() {
    const Date now = clock_->now();
    ScreenCleaningSnapshot published;
    {
        std::unique_lock lock(mutex_);
        if (!state_.isActive() || !deadline_ || !swallowing_) return;
        if (commandHoldStartedAt_) {
            const double held = screenCleaningSecondsBetween(*commandHoldStartedAt_, now);
            // A hold of 0.4 seconds against 1 gives 0.4. The small floor keeps an
            // unlockHoldDuration of 0 from dividing by zero.
            unlockProgress_ = std::clamp(held / std::max(configuration_.unlockHoldDuration, 0.0001), 0.0, 1.0);
            if (held >= configuration_.unlockHoldDuration) {
                unlockProgress_ = 1;
                lock.unlock();
                teardown(ScreenCleaningState::finished(ScreenCleaningFinishReason::unlockGesture));
                return;
            }
        }
        if (now >= *deadline_) {
            lock.unlock();
            teardown(ScreenCleaningState::finished(ScreenCleaningFinishReason::completed));
            return;
        }
        remaining_ = std::max(0.0, screenCleaningSecondsBetween(now, *deadline_));
        published = makeSnapshotLocked(now);
    }
    if (onChange_) onChange_(published);
}

void ScreenCleaningSession::endIfRunning(ScreenCleaningFinishReason reason) {
    {
        std::lock_guard lock(mutex_);
        if (!state_.isRunning()) return;
    }
    teardown(ScreenCleaningState::finished(reason));
}

void ScreenCleaningSession::observeTermination() {
    const auto token = terminationObserver_->observeTermination([weak = weak_from_this()] {
        if (const auto session = weak.lock()) session->endIfRunning(ScreenCleaningFinishReason::appTerminated);
    });
    {
        // The lock can end between activate and this point. teardown then had no termination token
        // to release, so a token that arrives late is given back below instead of being stored.
        std::lock_guard lock(mutex_);
        if (tapToken_) {
            terminationToken_ = token;
            return;
        }
    }
    terminationObserver_->stopObserving(token);
}

ScreenCleaningTapDecision ScreenCleaningSession::handleInput(const ScreenCleaningInputEvent& event) {
    using enum ScreenCleaningInputEvent::Kind;
    const Date now = clock_->now();
    std::unique_lock lock(mutex_);
    if (!state_.isActive() || !swallowing_ || !tapToken_) return ScreenCleaningTapDecision::pass;

    if (event.kind == flagsChanged) {
        if (event.modifiers.contains(ScreenCleaningModifierFlags::command)) {
            // Only the first Command event sets the start. Command at 10.0 and Shift added at 10.4
            // are two flag changes, yet the hold still counts from 10.0 and a one-second hold
            // completes at 11.0.
            if (!commandHoldStartedAt_) commandHoldStartedAt_ = now;
        } else {
            commandHoldStartedAt_.reset();
            unlockProgress_ = 0;
        }
    }
    // Tested for every event kind, so any event that arrives once the hold is long enough unlocks
    // without waiting for the next tick. Keys pressed meanwhile do not restart the hold.
    if (commandHoldStartedAt_ &&
        screenCleaningSecondsBetween(*commandHoldStartedAt_, now) >= configuration_.unlockHoldDuration) {
        unlockProgress_ = 1;
        lock.unlock();
        teardown(ScreenCleaningState::finished(ScreenCleaningFinishReason::unlockGesture));
        return ScreenCleaningTapDecision::pass;
    }

    if (!event.isSwallowable()) return ScreenCleaningTapDecision::pass;
    if (passthrough_ && screenCleaningIsPointer(event.kind) && event.location &&
        passthrough_->containsPassthroughPoint(*event.location)) {
        return ScreenCleaningTapDecision::pass;
    }
    return ScreenCleaningTapDecision::swallow;
}

// Can run inside a callback of the very service it calls: a tick cancels its own timer, and
// handleInput removes the tap that is delivering the event. The installer and the clock must
// accept that.
void ScreenCleaningSession::teardown(ScreenCleaningState target) {
    std::optional<ScreenCleaningTapToken> tap;
    std::vector<ScreenCleaningTimerToken> timers;
    std::optional<ScreenCleaningTerminationToken> termination;
    ScreenCleaningSnapshot published;
    {
        std::lock_guard lock(mutex_);
        // Only a running lock is torn down: an ending that raced another one and lost (it read the
        // state before the winner changed it) must neither overwrite the winner's reason nor publish.
        if (isTearingDown_ || !state_.isRunning()) return;
        isTearingDown_ = true;
        tap = std::exchange(tapToken_, std::nullopt);
        timers.swap(timers_);
        termination = std::exchange(terminationToken_, std::nullopt);
        swallowing_ = false;
        commandHoldStartedAt_.reset();
        unlockProgress_ = 0;
        remaining_ = 0;
        deadline_.reset();
        startedAt_.reset();
        state_ = target;
        const Date now = clock_->now();
        if (target.value == ScreenCleaningState::Case::finished || target.value == ScreenCleaningState::Case::cancelled) {
            lastFinishedAt_ = now;
        }
        published = makeSnapshotLocked(now);
    }
    if (tap) installer_->removeInputTap(*tap);
    for (const auto timer : timers) clock_->cancel(timer);
    if (termination) terminationObserver_->stopObserving(*termination);
    if (onChange_) onChange_(published);
    std::lock_guard lock(mutex_);
    isTearingDown_ = false;
}

void ScreenCleaningSession::stop() {
    {
        std::lock_guard lock(mutex_);
        if (!state_.isRunning()) return;
    }
    teardown(ScreenCleaningState::cancelled());
}

// Does nothing while a lock runs, so stop() has to come first. sequence_ keeps counting through a
// reset, since listeners that keep the highest number would otherwise ignore later snapshots.
void ScreenCleaningSession::reset() {
    std::optional<ScreenCleaningTapToken> tap;
    ScreenCleaningSnapshot published;
    {
        std::lock_guard lock(mutex_);
        if (!state_.isTerminal()) return;
        tap = std::exchange(tapToken_, std::nullopt);
        swallowing_ = false;
        state_ = ScreenCleaningState::idle();
        requestedDuration_ = 0;
        effectiveDuration_ = 0;
        remaining_ = 0;
        unlockProgress_ = 0;
        commandHoldStartedAt_.reset();
        deadline_.reset();
        lastFinishedAt_.reset();
        accessibilityGranted_ = accessibility_->isAccessibilityTrusted();
        published = makeSnapshotLocked(clock_->now());
    }
    if (tap) installer_->removeInputTap(*tap);
    if (onChange_) onChange_(published);
}

} // namespace corvane
