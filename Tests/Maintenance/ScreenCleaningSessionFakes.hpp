#pragma once

// Stand-ins for the services of a screen-cleaning session: a clock whose time moves only when a
// test advances it (timers fire in due order, on the test's thread), an input lock installer that
// hands the session's handler back to the test, a termination observer the test fires, and a
// permission provider whose answer the test sets. Each counts what the session released, so a
// test can see that a lock, a timer or an observation was released exactly once.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "CorvaneCore/Maintenance/ScreenCleaningSession.hpp"

namespace corvane::testing {

class FakeScreenCleaningClock final : public ScreenCleaningClock {
public:
    struct Timer {
        Date due;
        double interval = 0;
        bool repeats = false;
        std::function<void()> handler;
        bool known = true;  // until cancelled
        int cancelCount = 0;
    };

    Date now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }

    ScreenCleaningTimerToken schedule(double intervalSeconds, bool repeats, std::function<void()> handler) override {
        std::lock_guard lock(mutex_);
        const auto token = nextID_++;
        timers_[token] = Timer{now_ + toDuration(intervalSeconds), intervalSeconds, repeats, std::move(handler)};
        return token;
    }

    void cancel(ScreenCleaningTimerToken token) override {
        std::lock_guard lock(mutex_);
        const auto found = timers_.find(token);
        if (found == timers_.end()) return;
        found->second.known = false;
        ++found->second.cancelCount;
    }

    // Moves time on by `seconds`, firing every timer that falls due on the way, in due order.
    void advance(double seconds) {
        const Date target = now() + toDuration(seconds);
        for (;;) {
            std::function<void()> handler;
            {
                std::lock_guard lock(mutex_);
                auto next = timers_.end();
                for (auto it = timers_.begin(); it != timers_.end(); ++it) {
                    if (!it->second.known || it->second.due > target) continue;
                    if (next == timers_.end() || it->second.due < next->second.due) next = it;
                }
                if (next == timers_.end()) break;
                now_ = next->second.due;
                handler = next->second.handler;
                if (next->second.repeats) {
                    next->second.due += toDuration(next->second.interval);
                } else {
                    next->second.due = Date::max();  // fired; stays known until cancelled
                }
            }
            handler();
        }
        std::lock_guard lock(mutex_);
        now_ = target;
    }

    // Sets the time without firing anything (for tests that fire timers themselves).
    void setNowWithoutFiring(double secondsFromStart) {
        std::lock_guard lock(mutex_);
        now_ = start + toDuration(secondsFromStart);
    }

    // Runs one timer's handler now, as its clock would when it fell due.
    void fire(ScreenCleaningTimerToken token) {
        std::function<void()> handler;
        {
            std::lock_guard lock(mutex_);
            handler = timers_.at(token).handler;
        }
        handler();
    }

    std::map<ScreenCleaningTimerToken, Timer> timers() const {
        std::lock_guard lock(mutex_);
        return timers_;
    }

    // The token of the only timer scheduled with this interval and repeat flag.
    ScreenCleaningTimerToken timerWith(double interval, bool repeats) const {
        std::lock_guard lock(mutex_);
        for (const auto& [token, timer] : timers_) {
            if (timer.interval == interval && timer.repeats == repeats) return token;
        }
        return 0;
    }

    // Rounded to whole nanoseconds, so that 59.65 + 0.35 seconds is exactly 60.
    static Date::duration toDuration(double seconds) {
        return std::chrono::nanoseconds(std::llround(seconds * 1e9));
    }

    const Date start = dateFromUnixSeconds(1'800'000'000);

private:
    mutable std::mutex mutex_;
    Date now_ = start;
    ScreenCleaningTimerToken nextID_ = 1;
    std::map<ScreenCleaningTimerToken, Timer> timers_;
};

class FakeInputLockInstaller final : public EventTapInstalling {
public:
    std::optional<ScreenCleaningTapToken> installInputTap(ScreenCleaningEventMask mask, Handler handler) override {
        std::lock_guard lock(mutex_);
        ++installCount_;
        if (refuse) return std::nullopt;
        const auto token = nextID_++;
        handlers_[token] = std::move(handler);
        masks_.push_back(mask);
        return token;
    }

    void removeInputTap(ScreenCleaningTapToken token) override {
        std::lock_guard lock(mutex_);
        ++removeCounts_[token];
        handlers_.erase(token);
    }

    // Delivers an event as the platform would: to the installed handler, else it passes untouched.
    ScreenCleaningTapDecision deliver(const ScreenCleaningInputEvent& event) {
        Handler handler;
        {
            std::lock_guard lock(mutex_);
            if (handlers_.empty()) return ScreenCleaningTapDecision::pass;
            handler = handlers_.begin()->second;
        }
        return handler(event);
    }

    // The handler of the last lock, kept by the test past its removal.
    Handler lastHandler() const {
        std::lock_guard lock(mutex_);
        return handlers_.empty() ? Handler{} : handlers_.rbegin()->second;
    }

    int installCount() const {
        std::lock_guard lock(mutex_);
        return installCount_;
    }
    int removeCount(ScreenCleaningTapToken token) const {
        std::lock_guard lock(mutex_);
        const auto found = removeCounts_.find(token);
        return found == removeCounts_.end() ? 0 : found->second;
    }
    int totalRemoveCount() const {
        std::lock_guard lock(mutex_);
        int total = 0;
        for (const auto& [token, count] : removeCounts_) total += count;
        return total;
    }
    bool isLocked() const {
        std::lock_guard lock(mutex_);
        return !handlers_.empty();
    }

    std::atomic<bool> refuse = false;

private:
    mutable std::mutex mutex_;
    ScreenCleaningTapToken nextID_ = 1;
    int installCount_ = 0;
    std::map<ScreenCleaningTapToken, Handler> handlers_;
    std::map<ScreenCleaningTapToken, int> removeCounts_;
    std::vector<ScreenCleaningEventMask> masks_;
};

class FakeTerminationObserver final : public ScreenCleaningTerminationObserving {
public:
    ScreenCleaningTerminationToken observeTermination(std::function<void()> handler) override {
        std::lock_guard lock(mutex_);
        const auto token = nextID_++;
        handlers_[token] = std::move(handler);
        return token;
    }
    void stopObserving(ScreenCleaningTerminationToken token) override {
        std::lock_guard lock(mutex_);
        ++stopCount_;
        handlers_.erase(token);
    }
    void terminate() {
        std::vector<std::function<void()>> handlers;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [token, handler] : handlers_) handlers.push_back(handler);
        }
        for (const auto& handler : handlers) handler();
    }
    int stopCount() const {
        std::lock_guard lock(mutex_);
        return stopCount_;
    }
    std::size_t observing() const {
        std::lock_guard lock(mutex_);
        return handlers_.size();
    }

private:
    mutable std::mutex mutex_;
    ScreenCleaningTerminationToken nextID_ = 1;
    std::map<ScreenCleaningTerminationToken, std::function<void()>> handlers_;
    int stopCount_ = 0;
};

class FakeAccessibilityProvider final : public ScreenCleaningAccessibilityProviding {
public:
    bool isAccessibilityTrusted() const override { return trusted; }
    std::string_view accessibilitySettingsURL() const override { return "settings:accessibility"; }
    bool promptForAccessibilityAccess() const override {
        ++prompts;
        return trusted;
    }
    std::atomic<bool> trusted = true;
    mutable std::atomic<int> prompts = 0;
};

// The input events the tests send, by kind.
inline ScreenCleaningInputEvent screenCleaningKey(ScreenCleaningInputEvent::Kind kind, std::uint16_t key = 0) {
    ScreenCleaningInputEvent event;
    event.kind = kind;
    event.virtualKey = key;
    return event;
}

inline ScreenCleaningInputEvent screenCleaningModifiers(std::uint32_t modifiers) {
    ScreenCleaningInputEvent event;
    event.kind = ScreenCleaningInputEvent::Kind::flagsChanged;
    event.modifiers.rawValue = modifiers;
    return event;
}

inline ScreenCleaningInputEvent screenCleaningPointer(ScreenCleaningInputEvent::Kind kind, double x, double y) {
    ScreenCleaningInputEvent event;
    event.kind = kind;
    event.location = ScreenCleaningPoint{x, y};
    return event;
}

} // namespace corvane::testing
