#include "CorvaneApp/Model/ScanProgressDispatch.hpp"

#include <gtest/gtest.h>

namespace corvane::app {
namespace {

using namespace std::chrono_literals;
using Phase = VellScanProgress::Phase;

VellScanProgress dispatchValue(Phase phase, std::optional<CorvaneModule> module, std::int64_t completed) {
    VellScanProgress value;
    value.phase = phase;
    value.currentModule = module;
    value.completedModules = completed;
    value.totalModules = 5;
    return value;
}

TEST(ScanProgressDispatch, CoalescesLiveValuesOfOneModuleOnASteppedClock) {
    auto now = std::chrono::steady_clock::time_point{} + 1000s;
    ScanProgressDispatchCoalescer coalescer([&] { return now; });
    const auto files = CorvaneModule::files;
    const struct {
        const char* step;
        std::chrono::milliseconds advance;
        VellScanProgress value;
        bool forwarded;
    } steps[] = {
        {"the first value always passes", 0ms, dispatchValue(Phase::scanning, files, 0), true},
        {"same module and count within 0.35 s", 100ms, dispatchValue(Phase::scanning, files, 0), false},
        {"still within 0.35 s of the last forwarded", 249ms, dispatchValue(Phase::scanning, files, 0), false},
        {"0.35 s after the last forwarded", 1ms, dispatchValue(Phase::scanning, files, 0), true},
        {"a module change passes at once", 10ms, dispatchValue(Phase::scanning, CorvaneModule::tune, 0), true},
        {"a new completed count passes at once", 10ms, dispatchValue(Phase::scanning, CorvaneModule::tune, 1), true},
        {"same again", 10ms, dispatchValue(Phase::scanning, CorvaneModule::tune, 1), false},
        {"the filtering value passes", 10ms, dispatchValue(Phase::filtering, std::nullopt, 1), true},
        {"the final value passes", 10ms, dispatchValue(Phase::finished, std::nullopt, 1), true},
        {"so does a repeated cancelled value", 10ms, dispatchValue(Phase::finished, std::nullopt, 1), true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        now += step.advance;
        EXPECT_EQ(coalescer.shouldDispatch(step.value), step.forwarded);
    }
}

TEST(ScanProgressDispatch, FirstValueOfZeroModulesWithoutAModuleStillPasses) {
    auto now = std::chrono::steady_clock::time_point{};  // the clock's own zero
    ScanProgressDispatchCoalescer coalescer([&] { return now; });
    EXPECT_TRUE(coalescer.shouldDispatch(dispatchValue(Phase::scanning, std::nullopt, 0)));
    EXPECT_FALSE(coalescer.shouldDispatch(dispatchValue(Phase::scanning, std::nullopt, 0)));
}

TEST(ScanProgressDispatch, StoreKeepsTheLatestValueForwardedOrNot) {
    LatestScanProgressStore store;
    EXPECT_EQ(store.latest(), std::nullopt);
    store.store(dispatchValue(Phase::scanning, CorvaneModule::clean, 1));
    store.store(dispatchValue(Phase::scanning, CorvaneModule::clean, 2));
    ASSERT_TRUE(store.latest());
    EXPECT_EQ(store.latest()->completedModules, 2);
}

} // namespace
} // namespace corvane::app
