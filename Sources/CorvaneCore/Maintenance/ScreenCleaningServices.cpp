/*
 * Runs timers on a serial queue and passes the end of the app on to registered handlers. A timer
 * counts as live while its token is in the shared map: schedule() enters it, the queued item looks
 * for it before running the handler, and cancel() or the destructor takes it out. Both classes
 * guard their maps with a mutex but call handlers without holding it, so a handler may call back
 * into the same object.
 */
#include "CorvaneCore/Maintenance/ScreenCleaningServices.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace corvane {

SystemScreenCleaningClock::SystemScreenCleaningClock(std::string_view label) : queue_(std::string(label)) {}

SystemScreenCleaningClock::~SystemScreenCleaningClock() {
    // Emptying the map first stops a running repeat from arming itself again. The items are then
    // cancelled without the mutex, which their callbacks take themselves.
    std::map<ScreenCleaningTimerToken, SerialQueue::DelayedItem> pending;
    {
        std::lock_guard lock(timers_->mutex);
        pending.swap(timers_->items);
    }
    for (const auto& [token, item] : pending) item.cancel();
}

Date SystemScreenCleaningClock::now() const {
    return std::chrono::time_point_cast<Date::duration>(std::chrono::system_clock::now());
}

ScreenCleaningTimerToken SystemScreenCleaningClock::schedule(double intervalSeconds, bool repeats,
                                                             std::function<void()> handler) {
    // Non-finite intervals, infinity included, become 0.01 s and not the cap. The cap of 365 days
    // is about 3.2e16 ns, which fits a 64-bit count.
    const double seconds = std::isfinite(intervalSeconds) ? std::clamp(intervalSeconds, minimumIntervalSeconds, 31'536'000.0)
                                                          : minimumIntervalSeconds;
    const auto interval = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
    std::lock_guard lock(timers_->mutex);
    const ScreenCleaningTimerToken token = timers_->nextID++;
    // Armed under the lock, so a cancel that follows at once always finds it.
    arm(timers_, queue_, token, interval, repeats, std::make_shared<std::function<void()>>(std::move(handler)));
    return token;
}

// Called with timers->mutex held. The queue is touched again only while the token is still
// known, which the destructor ends (under the same mutex) before the queue goes away.
void SystemScreenCleaningClock::arm(const std::shared_ptr<Timers>& timers, SerialQueue& queue,
                                    ScreenCleaningTimerToken token, std::chrono::nanoseconds interval, bool repeats,
                                    std::shared_ptr<std::function<void()>> handler) {
    timers->items[token] = queue.asyncAfter(
        interval, [weakTimers = std::weak_ptr<Timers>(timers), queue = &queue, token, interval, repeats, handler] {
            // The locked pointer keeps the mutex and map alive until this callback ends, even if
            // the handler destroys the clock.
            const auto timers = weakTimers.lock();
            if (!timers) return;
            {
                std::lock_guard lock(timers->mutex);
                if (!timers->items.contains(token)) return;
            }
            (*handler)();
            if (!repeats) return;
            // Looked up again because the handler may have cancelled its own timer. The next
            // interval is armed only after the handler returns, so a 1 s timer whose handler takes
            // 0.3 s fires about every 1.3 s.
            std::lock_guard lock(timers->mutex);
            if (timers->items.contains(token)) arm(timers, *queue, token, interval, repeats, handler);
        });
}

void SystemScreenCleaningClock::cancel(ScreenCleaningTimerToken token) {
    SerialQueue::DelayedItem item;
    {
        std::lock_guard lock(timers_->mutex);
        auto found = timers_->items.find(token);
        if (found == timers_->items.end()) return;
        item = found->second;
        timers_->items.erase(found);
    }
    item.cancel();
}

const std::shared_ptr<AppTerminationObserver>& AppTerminationObserver::shared() {
    static const auto observer = std::make_shared<AppTerminationObserver>();
    return observer;
}

ScreenCleaningTerminationToken AppTerminationObserver::observeTermination(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    const ScreenCleaningTerminationToken token = nextID_++;
    observers_.emplace(token, std::move(handler));
    return token;
}

void AppTerminationObserver::stopObserving(ScreenCleaningTerminationToken token) {
    // Declared before the lock and so destroyed after its release: destroying the handler's
    // captures may run code that calls back into this observer, and one thread cannot take the
    // mutex twice.
    std::function<void()> removed;
    std::lock_guard lock(mutex_);
    auto found = observers_.find(token);
    if (found == observers_.end()) return;
    removed = std::move(found->second);
    observers_.erase(found);
}

void AppTerminationObserver::applicationWillTerminate() {
    std::vector<std::function<void()>> handlers;
    {
        std::lock_guard lock(mutex_);
        // Copied in token order, which is the order of registration. A handler that an earlier one
        // unregisters during this round still runs, from its copy.
        for (const auto& [token, handler] : observers_) handlers.push_back(handler);
    }
    for (const auto& handler : handlers) handler();
}

} // namespace corvane
