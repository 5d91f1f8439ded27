#pragma once

// The two small objects through which one scan's worker hands its progress to the main thread.
// Both are made by the worker right before the engine runs and are shared with the engine's
// progress callback; each guards its fields with its own lock, held only for a few reads and writes.
//
// ScanProgressDispatchCoalescer decides which values reach the screen: every value outside the
// scanning phase, every change of module or of the finished-module count at once, and otherwise at
// most one value per 0.35 s. It starts in the distant past with a count of -1, so the first value
// of a scan always passes. The clock is injectable so tests can step it.
//
// LatestScanProgressStore keeps the most recent value the engine reported, forwarded or not; the
// worker reads it after the engine returns to learn how far a stopped scan got.

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/Scan/VellScanProgress.hpp"

namespace corvane::app {

class ScanProgressDispatchCoalescer {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds minimumInterval{350};

    explicit ScanProgressDispatchCoalescer(Clock clock = {});

    // True when the value is to be forwarded; then it becomes the last forwarded value.
    bool shouldDispatch(const VellScanProgress& progress);

private:
    std::mutex lock_;
    Clock clock_;
    std::optional<std::chrono::steady_clock::time_point> lastDispatchedAt_;  // none: the distant past
    std::optional<CorvaneModule> lastModule_;
    std::int64_t lastCompletedModules_ = -1;
};

class LatestScanProgressStore {
public:
    void store(const VellScanProgress& progress);
    std::optional<VellScanProgress> latest() const;

private:
    mutable std::mutex lock_;
    std::optional<VellScanProgress> storage_;
};

} // namespace corvane::app
