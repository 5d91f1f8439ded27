#pragma once

// The listening end of the real-time controller's events. The controller yields on its own queue
// and never blocks: when the listener lags, only the newest `capacity` undelivered events are
// kept. A listener takes events in order from any thread; once the stream is finished and empty,
// next() answers nothing. One stream serves every listener in turn (an event goes to one taker).

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include "CorvaneCore/Protection/RealtimeProtectionEvent.hpp"

namespace corvane {

class RealtimeProtectionEventStream {
public:
    static constexpr std::size_t capacity = 256;

    void yield(RealtimeProtectionEvent event);
    void finish();
    bool isFinished() const;

    // Waits for the next event; nothing once the stream is finished and empty.
    std::optional<RealtimeProtectionEvent> next();
    // The same, giving up after `timeout` (nothing then, too).
    std::optional<RealtimeProtectionEvent> next(std::chrono::nanoseconds timeout);
    // The same, giving up as soon as `stop` is requested (nothing then, too).
    std::optional<RealtimeProtectionEvent> next(std::stop_token stop);
    // Every event waiting now, without waiting.
    std::vector<RealtimeProtectionEvent> drain();

private:
    mutable std::mutex mutex_;
    std::condition_variable_any arrived_; // _any: a waiter can also be woken by a stop request
    std::deque<RealtimeProtectionEvent> buffer_;
    bool finished_ = false;
};

} // namespace corvane
