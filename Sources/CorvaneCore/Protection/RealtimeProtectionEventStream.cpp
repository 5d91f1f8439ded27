/*
 * Passes events from the controller to its listeners through a deque guarded by one mutex. The
 * waiting calls sleep on a shared condition until an event is buffered or the stream is finished,
 * and they look at the buffer before the finished flag, so events buffered before finish() are
 * still delivered.
 */
#include "CorvaneCore/Protection/RealtimeProtectionEventStream.hpp"

#include <utility>

namespace corvane {

void RealtimeProtectionEventStream::yield(RealtimeProtectionEvent event) {
    {
        std::lock_guard lock(mutex_);
        // Events yielded after finish() are dropped, so a listener that has seen the end gets
        // nothing more.
        if (finished_) return;
        // With 256 events already waiting, this one makes 257 and the oldest is removed.
        buffer_.push_back(std::move(event));
        while (buffer_.size() > capacity) buffer_.pop_front();
    }
    // Notified after the lock is released, so a woken listener does not run straight into a held
    // mutex.
    arrived_.notify_all();
}

void RealtimeProtectionEventStream::finish() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    arrived_.notify_all();
}

bool RealtimeProtectionEventStream::isFinished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

std::optional<RealtimeProtectionEvent> RealtimeProtectionEventStream::next() {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [&] { return !buffer_.empty() || finished_; });
    // The wait is over, so an empty buffer means the stream is finished.
    if (buffer_.empty()) return std::nullopt;
    RealtimeProtectionEvent event = std::move(buffer_.front());
    buffer_.pop_front();
    return event;
}

std::optional<RealtimeProtectionEvent> RealtimeProtectionEventStream::next(std::chrono::nanoseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, timeout, [&] { return !buffer_.empty() || finished_; })) return std::nullopt;
    if (buffer_.empty()) return std::nullopt;
    RealtimeProtectionEvent event = std::move(buffer_.front());
    buffer_.pop_front();
    return event;
}

std::optional<RealtimeProtectionEvent> RealtimeProtectionEventStream::next(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    // The wait returns the condition's final value, so an event already buffered is delivered even
    // if stop was requested.
    if (!arrived_.wait(lock, stop, [&] { return !buffer_.empty() || finished_; })) return std::nullopt;
    if (buffer_.empty()) return std::nullopt;
    RealtimeProtectionEvent event = std::move(buffer_.front());
    buffer_.pop_front();
    return event;
}

std::vector<RealtimeProtectionEvent> RealtimeProtectionEventStream::drain() {
    std::lock_guard lock(mutex_);
    std::vector<RealtimeProtectionEvent> events(std::make_move_iterator(buffer_.begin()),
                                                std::make_move_iterator(buffer_.end()));
    // The moved-from events still occupy the deque until cleared.
    buffer_.clear();
    return events;
}

} // namespace corvane
