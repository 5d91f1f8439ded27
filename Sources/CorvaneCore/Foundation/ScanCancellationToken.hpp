#pragma once

// The one pause-and-cancel control of a long-running operation (a scan, a batch of actions).
// The owner calls pause()/resume()/cancel(); workers call waitIfPaused() before each unit of work
// and stop when it returns false. Shared by reference (std::shared_ptr); one lock guards both flags.
// Cancelled is final: no operation resets a token, a new run gets a new token.

#include <condition_variable>
#include <mutex>

namespace corvane {

class ScanCancellationToken {
public:
    ScanCancellationToken() = default;
    ScanCancellationToken(const ScanCancellationToken&) = delete;
    ScanCancellationToken& operator=(const ScanCancellationToken&) = delete;

    // Sets cancelled and clears paused in one step, then wakes every waiter (they return false).
    void cancel();
    // Pauses unless already cancelled. Wakes no one: nobody waits on a running token.
    void pause();
    // Clears paused and wakes every waiter (they return true unless cancelled).
    void resume();

    bool isCancelled() const;
    bool isPaused() const;

    // Blocks while paused and not cancelled; returns true to go on, false when cancelled.
    // Returns at once on a token that is not paused.
    bool waitIfPaused() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable condition_;
    bool cancelled_ = false;
    bool paused_ = false;
};

} // namespace corvane
