// The applications section over an inventory of 2,000 applications: making the search and sort
// keys once per published list, filtering and ordering for a query (by name while measuring, by
// size after), and the whole presentation with its 2,000 tiles and the selected application's
// panel, as the section rebuilds it after a change (with its keys made again).

#include <benchmark/benchmark.h>

#include <set>
#include <string>

#include "CorvaneApp/ModuleScreen/AppInventoryPresenter.hpp"

namespace {

using namespace corvane;
using namespace corvane::app;

const std::vector<AppRecord>& inventoryBenchApps() {
    static const std::vector<AppRecord> apps = [] {
        const char* words[] = {"Atlas", "brio", "Cobalt", "delta", "Ember", "Fjord", "garnet", "Helix", "\u00C9clair", "jade"};
        std::vector<AppRecord> built;
        for (int i = 0; i < 2'000; ++i) {
            AppRecord app;
            app.name = std::string(words[i % 10]) + " " + words[(i / 10) % 10] + " " + std::to_string(i);
            app.path = "/Applications/app-" + std::to_string(i) + ".app";
            app.bundleIdentifier = "com.vendor" + std::to_string(i % 37) + ".app" + std::to_string(i);
            if (i % 3 == 0) app.publisher = "Vendor " + std::to_string(i % 37) + " Ltd";
            app.sizeBytes = (static_cast<std::int64_t>(i) * 7919) % 3'000'000'000;
            app.installSource = "Direct";
            built.push_back(std::move(app));
        }
        return built;
    }();
    return apps;
}

void BM_AppInventoryIndex(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(AppInventoryIndex(inventoryBenchApps(), "en_US"));
}
BENCHMARK(BM_AppInventoryIndex)->Unit(benchmark::kMillisecond);

void BM_AppInventoryFilterAndOrder(benchmark::State& state) {
    const AppInventoryIndex index(inventoryBenchApps(), "en_US");
    const bool measuring = state.range(0) != 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.filteredOrder("", measuring));
        benchmark::DoNotOptimize(index.filteredOrder("vendor 1", measuring));
    }
}
BENCHMARK(BM_AppInventoryFilterAndOrder)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_AppInventoryPresentation(benchmark::State& state) {
    const auto& apps = inventoryBenchApps();
    std::set<std::string> enriched;
    for (std::size_t i = 0; i < apps.size(); i += 2) enriched.insert(apps[i].path);
    AppInventoryInput in;
    in.apps = &apps;
    in.enrichedPaths = &enriched;
    in.appEnrichmentInProgress = true;
    in.selectedAppPath = apps[10].path;
    in.preferredLocaleIdentifier = "en_US";
    in.formatting = {"en_US", "UTC"};
    in.dateLocaleIdentifier = "en_US";
    // With the size texts of the earlier rebuilds kept (as the section keeps them), or made afresh.
    std::map<std::int64_t, std::string> sizeTexts;
    if (state.range(0) != 0) in.sizeTextCache = &sizeTexts;
    for (auto _ : state) {
        in.order = AppInventoryIndex(apps, "en_US").filteredOrder("", true);
        benchmark::DoNotOptimize(AppInventoryPresenter::present(in));
    }
}
BENCHMARK(BM_AppInventoryPresentation)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
