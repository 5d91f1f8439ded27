#include "CorvaneApp/Model/RealtimeProtectionObservation.hpp"

#include <utility>

namespace corvane::app {

RealtimeProtectionObservation::RealtimeProtectionObservation(std::shared_ptr<RealtimeProtectionEventStream> stream,
                                                             std::function<void()> onEvent) {
    thread_ = std::thread([this, stream = std::move(stream), onEvent = std::move(onEvent)] {
        while (!cancelled_.load()) {
            const auto event = stream->next(waitSlice);
            if (cancelled_.load()) break;
            if (event) {
                onEvent();
            } else if (stream->isFinished()) {
                break;
            }
        }
        ended_.store(true);
    });
}

RealtimeProtectionObservation::~RealtimeProtectionObservation() {
    cancelled_.store(true);
    if (thread_.joinable()) thread_.join();
}

} // namespace corvane::app
