/*
 * Implements a pause and cancel switch whose two flags are read and changed only under one mutex.
 */
#include "CorvaneCore/Foundation/ScanCancellationToken.hpp"

namespace corvane {

void ScanCancellationToken::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    // Together with the check in pause(), this keeps the two flags from ever being true at once.
    paused_ = false;
    condition_.notify_all();
}

void ScanCancellationToken::pause() {
    std::lock_guard lock(mutex_);
    if (!cancelled_) paused_ = true;
}

void ScanCancellationToken::resume() {
    std::lock_guard lock(mutex_);
    paused_ = false;
    condition_.notify_all();
}

bool ScanCancellationToken::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

bool ScanCancellationToken::isPaused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

bool ScanCancellationToken::waitIfPaused() const {
    std::unique_lock lock(mutex_);
    // A wake-up without a change of flags simply waits again.
    condition_.wait(lock, [this] { return !paused_ || cancelled_; });
    // The lock is held again here, so a cancel that slips in between a resume and this wake-up
    // still gives false.
    return !cancelled_;
}

} // namespace corvane
