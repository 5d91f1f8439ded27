#pragma once

// Listens to the real-time watch's events on a thread of its own and reports each one through
// `onEvent`, called on that thread; what the event says is not looked at, since a listener only
// re-reads the watch's snapshot. Destroying the observation ends it after the event in hand and
// waits for its thread. The stream itself goes on: the next observation receives the events that
// arrive after it starts and those the stream kept meanwhile. The thread sleeps until an event,
// the stream's end or the observation's own end, never polling.

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "CorvaneCore/Protection/RealtimeProtectionEventStream.hpp"

namespace corvane::app {

class RealtimeProtectionObservation {
public:
    RealtimeProtectionObservation(std::shared_ptr<RealtimeProtectionEventStream> stream, std::function<void()> onEvent);
    ~RealtimeProtectionObservation();
    RealtimeProtectionObservation(const RealtimeProtectionObservation&) = delete;
    RealtimeProtectionObservation& operator=(const RealtimeProtectionObservation&) = delete;

    // True once the stream has ended (the watch is gone); the observation then does nothing more.
    bool hasEnded() const { return ended_.load(); }

private:
    std::atomic<bool> ended_{false};
    std::jthread thread_; // last: its stop request and join come before the flag goes
};

} // namespace corvane::app
