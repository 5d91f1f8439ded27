/*
 * Stops the attached receivers on cancel and refuses later ones, with one lock guarding both the
 * flag and the list.
 */
#include "CorvaneCore/Cloud/CloudSignInCancellation.hpp"

#include <algorithm>

#include "CorvaneCore/Cloud/CloudOAuthRedirectListener.hpp"

namespace corvane {

void CloudSignInCancellation::cancel() noexcept {
    std::lock_guard guard(lock_);
    cancelled_ = true;
    // The lock is held here and is not recursive, so a receiver's stop() must not call back into
    // this object on the same thread.
    for (auto* receiver : receivers_) receiver->stop();
}

bool CloudSignInCancellation::isCancelled() const noexcept {
    std::lock_guard guard(lock_);
    return cancelled_;
}

bool CloudSignInCancellation::attach(CloudOAuthRedirectReceiving& receiver) {
    std::lock_guard guard(lock_);
    if (cancelled_) return false;
    receivers_.push_back(&receiver);
    return true;
}

void CloudSignInCancellation::detach(CloudOAuthRedirectReceiving& receiver) noexcept {
    std::lock_guard guard(lock_);
    std::erase(receivers_, &receiver);
}

} // namespace corvane
