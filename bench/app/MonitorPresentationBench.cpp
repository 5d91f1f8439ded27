// The monitor screen's work per sampling pass with every history full: the presentation from eight
// series of 240 samples (texts, trends, scales, summaries), its conversion for QML, and the four
// cards' drawings for a 600-point canvas. A pass lands every 2 s; this is what it costs the main
// thread.

#include <benchmark/benchmark.h>

#include <cmath>

#include "CorvaneApp/MonitorScreen/MonitorScreenPresentationVariant.hpp"

namespace {

using namespace corvane;
using namespace corvane::app;

MonitorScreenInput monitorBenchInput() {
    MonitorScreenInput input;
    input.thermalState = "nominal";
    input.battery = BatteryMetric{87, true, "AC Power"};
    input.memoryUsedBytes = 9'000'000'000;
    input.memoryPhysicalBytes = 17'179'869'184;
    input.storage = StorageMetric{"/", 500'107'862'016, 120'000'000'000, 118'000'000'000};
    input.lastUpdated = dateFromUnixSeconds(1'800'000'480);
    input.localeIdentifier = "en_US";
    input.formatting = {"en_US", "UTC"};
    for (const auto kind : allMonitorMetricKinds()) {
        std::vector<MonitorSample> samples;
        for (int k = 0; k < MonitorHistoryStore::defaultCapacity; ++k) {
            samples.push_back({dateFromUnixSeconds(1'800'000'000 + 2 * k), 50 + 40 * std::sin(k * 0.1)});
        }
        input.series[kind] = std::move(samples);
    }
    return input;
}

void BM_MonitorPresentationAndPlots(benchmark::State& state) {
    const MonitorScreenInput input = monitorBenchInput();
    for (auto _ : state) {
        const MonitorScreenPresentation presentation = MonitorScreenPresenter::present(input);
        QVariantMap value = monitorScreenPresentationVariant(presentation);
        for (const auto& card : presentation.cardInputs) {
            value.insert(QString::fromStdString(card.title),
                         monitorGraphPlotVariant(MonitorGraphCardPresenter::plot(card, {600, 128})));
        }
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_MonitorPresentationAndPlots)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// The presentation alone, without the drawings and the conversion for QML.
void BM_MonitorPresentationOnly(benchmark::State& state) {
    const MonitorScreenInput input = monitorBenchInput();
    for (auto _ : state) benchmark::DoNotOptimize(MonitorScreenPresenter::present(input));
}
BENCHMARK(BM_MonitorPresentationOnly)->Unit(benchmark::kMicrosecond);

// One "Updated" time text: a date formatter built per presentation.
void BM_MonitorUpdatedTime(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(LocaleFormatters("en_US", {"en_US", "UTC"}).timeOnly(dateFromUnixSeconds(1'800'000'000)));
    }
}
BENCHMARK(BM_MonitorUpdatedTime)->Unit(benchmark::kMicrosecond);

} // namespace
