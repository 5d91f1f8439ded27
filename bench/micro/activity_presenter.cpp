// The activity screen's presentation as the publisher builds it after a change: a full log of
// 1,000 events (20 of them shown), a 100,000-finding report (module tiles and the privacy count
// gathered in one pass), 100 active and 100 dismissed recommendations, 30 health readings and the
// announcements; and the trend chart's geometry for one size.

#include <benchmark/benchmark.h>

#include <string>

#include "CorvaneApp/ActivityScreen/ActivityPresenter.hpp"

namespace {

using namespace corvane;
using namespace corvane::app;

const ScanReport& activityBenchReport() {
    // Built on the first call and kept until the program ends, so the pointer stored in
    // ActivityInput stays valid and later inputs share the same findings.
    static const ScanReport report = [] {
        const CorvaneModule modules[] = {CorvaneModule::clean, CorvaneModule::guardModule, CorvaneModule::tune,
                                         CorvaneModule::apps,  CorvaneModule::files,       CorvaneModule::storageMap,
                                         CorvaneModule::cloud, CorvaneModule::localAI,     CorvaneModule::siliconHealth};
        ScanReport built;
        built.candidates.reserve(100'000);
        for (int i = 0; i < 100'000; ++i) {
            ScanCandidate candidate;
            // Nine modules take turns: 100,000 findings give the first one 11,112 and the other
            // eight 11,111 each.
            candidate.module = modules[i % 9];
            candidate.displayName = "item-" + std::to_string(i);
            // Spreads the sizes from 4,096 up to at most 50,004,095 bytes, the same on every run:
            // item 1 gets 12,015 and item 10,000 gets 29,194,096.
            candidate.sizeBytes = 4096 + (static_cast<std::int64_t>(i) * 7919) % 50'000'000;
            candidate.behavior = RemovalBehavior::moveToTrash;
            built.candidates.push_back(std::move(candidate));
        }
        return built;
    }();
    return report;
}

// Uses fixed locales, a fixed time zone and computed dates, so the input does not depend on the
// machine or the day it runs.
ActivityInput activityBenchInput() {
    ActivityInput in;
    in.preferredLocaleIdentifier = "en_US";
    in.formatting = {"en_US", "UTC"};
    in.policy = CorvaneDistributionPolicy("direct");
    in.report = &activityBenchReport();
    for (int i = 0; i < 1'000; ++i) {
        ActivityEvent event;
        event.id = "event-" + std::to_string(i);
        // Events are one minute apart with the newest first, so the last of them lies 999 minutes
        // before the first.
        event.date = Date{} + std::chrono::seconds(1'767'603'600 - i * 60);
        // Cycles through the enum values 0 to 4, giving 200 events of each.
        event.type = static_cast<ActivityEventType>(i % 5);
        event.module = CorvaneModule::clean;
        event.message = "Event " + std::to_string(i) + " completed.";
        in.events.push_back(std::move(event));
    }
    for (int i = 0; i < 100; ++i) {
        RecommendationActivityItem item;
        item.id = "rec-" + std::to_string(i);
        item.title = "Recommendation " + std::to_string(i);
        item.module = CorvaneModule::files;
        in.summary.activeRecommendations.push_back(item);
        // The active list already holds its own copy, so this change reaches only the dismissed
        // one. Both lists end up with the same ids and titles.
        item.state = RecommendationLifecycleState::dismissed;
        in.summary.dismissedRecommendations.push_back(item);
    }
    for (int i = 0; i < 30; ++i) {
        HealthHistoryPoint point;
        // The scores climb steadily from 50 to 79.
        point.score = 50 + i;
        in.summary.healthHistory.push_back(point);
    }
    in.summary.visibleAnnouncements = {{"a", "Announcement", "Detail", Date{}, {}}};
    return in;
}

// The input, and with it the large report, is made before the loop, so only present() is timed.
// DoNotOptimize keeps the compiler from dropping a result that nothing reads.
void BM_ActivityPresentation(benchmark::State& state) {
    const auto input = activityBenchInput();
    for (auto _ : state) benchmark::DoNotOptimize(ActivityPresenter::present(input));
}
BENCHMARK(BM_ActivityPresentation)->Unit(benchmark::kMillisecond);

void BM_ActivityTrendGeometry(benchmark::State& state) {
    // Eight fixed scores that rise and fall, made outside the timed loop so that only the geometry
    // is measured.
    const std::vector<int> scores{72, 68, 75, 81, 77, 70, 66, 74};
    for (auto _ : state) benchmark::DoNotOptimize(ActivityPresenter::healthTrendGeometry(scores, 640, 182));
}
BENCHMARK(BM_ActivityTrendGeometry)->Unit(benchmark::kMicrosecond);

} // namespace
