#include "CorvaneApp/Model/ScanProgressDispatch.hpp"

#include <utility>

namespace corvane::app {

ScanProgressDispatchCoalescer::ScanProgressDispatchCoalescer(Clock clock)
    : clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {}

bool ScanProgressDispatchCoalescer::shouldDispatch(const VellScanProgress& progress) {
    const auto now = clock_();
    std::lock_guard guard(lock_);
    if (progress.phase == VellScanProgress::Phase::scanning && progress.currentModule == lastModule_ &&
        progress.completedModules == lastCompletedModules_ && lastDispatchedAt_ &&
        now - *lastDispatchedAt_ < minimumInterval) {
        return false;
    }
    lastDispatchedAt_ = now;
    lastModule_ = progress.currentModule;
    lastCompletedModules_ = progress.completedModules;
    return true;
}

void LatestScanProgressStore::store(const VellScanProgress& progress) {
    std::lock_guard guard(lock_);
    storage_ = progress;
}

std::optional<VellScanProgress> LatestScanProgressStore::latest() const {
    std::lock_guard guard(lock_);
    return storage_;
}

} // namespace corvane::app
