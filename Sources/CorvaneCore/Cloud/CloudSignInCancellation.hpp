#pragma once

// Ends browser sign-ins from another thread, as the app does when it quits while a sign-in waits
// for the provider's redirect. Cancelling is one way: a sign-in that waits stops its receiver (the
// loopback listener closes) and ends with authorizationCancelled, a sign-in started later ends so
// before it listens, and a redirect that arrived just before the cancel is not exchanged. A
// sign-in whose tokens were already stored is complete and is not undone.
//
// The sign-in attaches its receiver for as long as it uses it; cancel() stops an attached receiver
// under the same lock, so the receiver cannot go away meanwhile.

#include <mutex>
#include <vector>

namespace corvane {

class CloudOAuthRedirectReceiving;

class CloudSignInCancellation {
public:
    // Safe from any thread, any number of times.
    void cancel() noexcept;
    bool isCancelled() const noexcept;

    // For the sign-in. attach() is false (and attaches nothing) once cancelled; detach() before
    // the receiver is destroyed.
    bool attach(CloudOAuthRedirectReceiving& receiver);
    void detach(CloudOAuthRedirectReceiving& receiver) noexcept;

private:
    mutable std::mutex lock_;
    bool cancelled_ = false;
    std::vector<CloudOAuthRedirectReceiving*> receivers_;
};

} // namespace corvane
