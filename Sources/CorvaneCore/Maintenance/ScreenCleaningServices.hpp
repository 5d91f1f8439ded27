#pragma once

// The screen-cleaning session reaches time, the permission to lock input and the end of the app
// only through these three interfaces, each handing out tokens numbered from 1 per instance and
// never reused, by which the caller later cancels what it asked for.
//
// Here no permission grant exists for locking input (the lock is a grab of our own full-screen
// window), so the system provider is always trusted; the app fires the termination observer when
// it is about to quit.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/SerialQueue.hpp"

namespace corvane {

using ScreenCleaningTimerToken = std::uint64_t;
using ScreenCleaningTerminationToken = std::uint64_t;

class ScreenCleaningClock {
public:
    virtual ~ScreenCleaningClock() = default;
    virtual Date now() const = 0;
    // Runs the handler once after the interval, or every interval when repeating, until cancelled.
    virtual ScreenCleaningTimerToken schedule(double intervalSeconds, bool repeats, std::function<void()> handler) = 0;
    // An unknown token is ignored.
    virtual void cancel(ScreenCleaningTimerToken token) = 0;
};

// Timers on one serial worker: handlers of one clock run one at a time, never more often than
// every 10 ms (shorter intervals are raised to 0.01 s). A one-shot timer stays known until
// cancelled. Destroying the clock drops its pending timers.
class SystemScreenCleaningClock final : public ScreenCleaningClock {
public:
    static constexpr double minimumIntervalSeconds = 0.01;

    explicit SystemScreenCleaningClock(std::string_view label = "com.corvane.screencleaning.clock");
    ~SystemScreenCleaningClock() override;

    Date now() const override;
    ScreenCleaningTimerToken schedule(double intervalSeconds, bool repeats, std::function<void()> handler) override;
    void cancel(ScreenCleaningTimerToken token) override;

private:
    // Shared with the queued items (weakly), so a handler that lets go of the last owner of the
    // clock, and so destroys it on its own queue, never touches freed fields afterwards.
    struct Timers {
        std::mutex mutex;
        ScreenCleaningTimerToken nextID = 1;
        std::map<ScreenCleaningTimerToken, SerialQueue::DelayedItem> items;
    };

    static void arm(const std::shared_ptr<Timers>& timers, SerialQueue& queue, ScreenCleaningTimerToken token,
                    std::chrono::nanoseconds interval, bool repeats, std::shared_ptr<std::function<void()>> handler);

    std::shared_ptr<Timers> timers_ = std::make_shared<Timers>();
    SerialQueue queue_;  // last: destroyed first, so no timer runs against the fields above
};

class ScreenCleaningAccessibilityProviding {
public:
    virtual ~ScreenCleaningAccessibilityProviding() = default;
    virtual bool isAccessibilityTrusted() const = 0;
    virtual std::string_view accessibilitySettingsURL() const = 0;
    virtual bool promptForAccessibilityAccess() const = 0;
};

class SystemAccessibilityPermissionProvider final : public ScreenCleaningAccessibilityProviding {
public:
    static constexpr std::string_view settingsURL =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

    bool isAccessibilityTrusted() const override { return true; }
    std::string_view accessibilitySettingsURL() const override { return settingsURL; }
    bool promptForAccessibilityAccess() const override { return true; }
};

class ScreenCleaningTerminationObserving {
public:
    virtual ~ScreenCleaningTerminationObserving() = default;
    virtual ScreenCleaningTerminationToken observeTermination(std::function<void()> handler) = 0;
    virtual void stopObserving(ScreenCleaningTerminationToken token) = 0;
};

// The app calls applicationWillTerminate() when it is about to quit (Qt's aboutToQuit); the
// handlers then run on that thread, in the order they were registered. Sessions built without an
// observer of their own use the process-wide shared() one, which the app's entry fires.
class AppTerminationObserver final : public ScreenCleaningTerminationObserving {
public:
    static const std::shared_ptr<AppTerminationObserver>& shared();

    ScreenCleaningTerminationToken observeTermination(std::function<void()> handler) override;
    void stopObserving(ScreenCleaningTerminationToken token) override;
    void applicationWillTerminate();

private:
    std::mutex mutex_;
    ScreenCleaningTerminationToken nextID_ = 1;
    std::map<ScreenCleaningTerminationToken, std::function<void()>> observers_;
};

} // namespace corvane
