/*
 * Exercises a pause, resume and cancel token from several threads. Workers call waitIfPaused and
 * pass its answer back through futures: true means go on, false means cancelled. A paused token
 * must be resumed or cancelled before its workers are joined, or the join never ends. Cancelling
 * is final: it ends the pause, and later calls don't undo it.
 */
#include "CorvaneCore/Foundation/ScanCancellationToken.hpp"

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// Starts `count` workers that each call waitIfPaused() once and report its answer.
struct Waiters {
    std::vector<std::future<bool>> answers;
    std::vector<std::thread> threads;

    Waiters(std::shared_ptr<ScanCancellationToken> token, int count) {
        for (int i = 0; i < count; ++i) {
            std::promise<bool> promise;
            answers.push_back(promise.get_future());
            // The promise can't be copied, so it is moved in, and the lambda is mutable because
            // set_value changes it. Copying the shared pointer keeps the token alive until the
            // worker ends.
            threads.emplace_back([token, p = std::move(promise)]() mutable { p.set_value(token->waitIfPaused()); });
        }
    }
    ~Waiters() {
        // Destroying a thread that is still joinable would end the program.
        for (auto& thread : threads) thread.join();
    }
    // A paused waiter must still be blocked; this can only fail when one returned early.
    void expectStillBlocked() {
        // A wait that times out leaves the future usable, so results() can still collect the
        // answer later.
        for (auto& answer : answers) EXPECT_EQ(answer.wait_for(20ms), std::future_status::timeout);
    }
    std::vector<bool> results() {
        std::vector<bool> out;
        for (auto& answer : answers) {
            // The limit turns a lost wake-up into a reported failure, where get() would block. A
            // future gives its value once, so call results() only once.
            if (answer.wait_for(30s) != std::future_status::ready) {
                ADD_FAILURE() << "a waiter was never released";
                out.push_back(false);
                continue;
            }
            out.push_back(answer.get());
        }
        return out;
    }
};

TEST(ScanCancellationToken, NewTokenGoesOnAtOnce) {
    ScanCancellationToken token;
    EXPECT_FALSE(token.isPaused());
    EXPECT_FALSE(token.isCancelled());
    EXPECT_TRUE(token.waitIfPaused());
}

TEST(ScanCancellationToken, OneResumeReleasesEveryPausedWaiter) {
    auto token = std::make_shared<ScanCancellationToken>();
    token->pause();
    EXPECT_TRUE(token->isPaused());
    Waiters waiters(token, 3);
    waiters.expectStillBlocked();
    token->resume();
    EXPECT_EQ(waiters.results(), (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(token->isPaused());
}

TEST(ScanCancellationToken, CancelWakesWaitersWithFalseAndIsFinal) {
    auto token = std::make_shared<ScanCancellationToken>();
    token->pause();
    Waiters waiters(token, 2);
    waiters.expectStillBlocked();
    token->cancel();
    EXPECT_EQ(waiters.results(), (std::vector<bool>{false, false}));
    EXPECT_TRUE(token->isCancelled());
    // Cancelling also clears the paused state, and the pause below can't set it again.
    EXPECT_FALSE(token->isPaused());

    token->pause();
    EXPECT_FALSE(token->isPaused());
    token->resume();
    token->cancel();
    EXPECT_TRUE(token->isCancelled());
    EXPECT_FALSE(token->waitIfPaused());
}

TEST(ScanCancellationToken, WaiterOnCancelledTokenReturnsFalse) {
    auto token = std::make_shared<ScanCancellationToken>();
    token->cancel();
    // These workers start after the cancellation, so they must get false without any later
    // wake-up.
    Waiters waiters(token, 2);
    EXPECT_EQ(waiters.results(), (std::vector<bool>{false, false}));
}

TEST(ScanCancellationToken, ResumeOnRunningTokenChangesNothing) {
    ScanCancellationToken token;
    token.resume();
    EXPECT_FALSE(token.isPaused());
    EXPECT_FALSE(token.isCancelled());
    EXPECT_TRUE(token.waitIfPaused());
}

} // namespace
} // namespace corvane
