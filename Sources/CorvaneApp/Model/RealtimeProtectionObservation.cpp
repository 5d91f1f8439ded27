#include "CorvaneApp/Model/RealtimeProtectionObservation.hpp"

#include <utility>

namespace corvane::app {

RealtimeProtectionObservation::RealtimeProtectionObservation(std::shared_ptr<RealtimeProtectionEventStream> stream,
                                                             std::function<void()> onEvent) {
    thread_ = std::jthread([this, stream = std::move(stream), onEvent = std::move(onEvent)](std::stop_token stop) {
        while (!stop.stop_requested()) {
            const auto event = stream->next(stop);
            if (stop.stop_requested()) break;
            if (event) {
                onEvent();
            } else if (stream->isFinished()) {
                break;
            }
        }
        ended_.store(true);
    });
}

// The jthread member asks its thread to stop, which wakes the wait, and joins it.
RealtimeProtectionObservation::~RealtimeProtectionObservation() = default;

} // namespace corvane::app
