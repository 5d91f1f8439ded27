// A module screen over a module with 100,000 findings. What each published change costs: the
// presentation (hero, sections, workflow tiles, results) and its conversion for QML, given the
// figures read off the module's results index. And what happens once per published list: reading
// those figures (count, sizes, plan) off the index.

#include <benchmark/benchmark.h>

#include <string>

#include "CorvaneApp/ModuleScreen/ModuleScreenPresentationVariant.hpp"
#include "CorvaneApp/ModuleScreen/ModuleScreenPresenter.hpp"
#include "CorvaneApp/ModuleScreen/ModuleScreenPublisher.hpp"
#include "CorvaneApp/ReviewViews/ResultsIndex.hpp"

namespace {

using namespace corvane;
using namespace corvane::app;

// Both benchmarks draw on one generated list of findings and the index built from it, each made on
// first use and kept until the process ends. One times presenting and converting a fixed input,
// the other only reading the figures. Setup runs before each timing loop, so building the list and
// index is not measured.
constexpr int moduleBenchFindings = 100'000;

// Every value derives from the loop counter, so each run measures the same data.
const std::vector<ScanCandidate>& moduleBenchCandidates() {
    static const std::vector<ScanCandidate> candidates = [] {
        const SafetyClassification safeties[] = {SafetyClassification::safeDefault,
                                                 SafetyClassification::reviewRecommended, SafetyClassification::blocked};
        std::vector<ScanCandidate> built;
        built.reserve(moduleBenchFindings);
        for (int i = 0; i < moduleBenchFindings; ++i) {
            ScanCandidate candidate;
            candidate.module = CorvaneModule::clean;
            candidate.kind = CandidateKind::userCache;
            candidate.displayName = "item-" + std::to_string(i);
            // The counter spreads findings over 500 folders of 200 each. Item 1234 lands in
            // folder-234 with size 4096 + 234 * 1024 = 243712 bytes.
            candidate.path = "~/Library/Caches/bench/folder-" + std::to_string(i % 500) + "/item-" + std::to_string(i);
            candidate.sizeBytes = 4096 + (i % 1000) * 1024;
            candidate.safety = safeties[i % 3];
            candidate.behavior = RemovalBehavior::moveToTrash;
            built.push_back(std::move(candidate));
        }
        return built;
    }();
    return candidates;
}

// The static keeps the index alive for the returned reference. The candidates are constructed
// first, so they are destroyed after it.
const ResultsIndex& moduleBenchIndex() {
    static const auto index = ResultsIndex::build(moduleBenchCandidates());
    return *index;
}

ModuleScreenInput moduleBenchInput() {
    ModuleScreenInput in;
    in.module = CorvaneModule::clean;
    in.policy = CorvaneDistributionPolicy("direct");
    in.tools = ToolCatalog::defaultTools();
    in.preferredLocaleIdentifier = "en_US";
    // Fixed locale, time zone and completion date keep the formatted text independent of the
    // machine and the day.
    in.formatting = {"en_US", "UTC"};
    in.scan.hasReport = true;
    in.reportCompletedAt = Date{std::chrono::seconds(1'765'000'000)};
    in.findings = moduleFindingFigures(moduleBenchIndex());
    // Must follow the assignment of `findings`, which would otherwise overwrite it.
    in.findings.issueCount = 3;
    in.displayCandidateCount = in.findings.count;
    return in;
}

// The presentation and its converted form are created and destroyed in each iteration, so the time
// includes freeing them.
void BM_ModuleScreenPresentation(benchmark::State& state) {
    const auto in = moduleBenchInput();
    for (auto _ : state) {
        const auto presentation = ModuleScreenPresenter::present(in);
        benchmark::DoNotOptimize(moduleScreenVariant(presentation));
    }
}
BENCHMARK(BM_ModuleScreenPresentation)->Unit(benchmark::kMillisecond);

void BM_ModuleScreenFiguresOncePerList(benchmark::State& state) {
    // Fetched before the loop, so a first call that builds the index stays out of the timing.
    const auto& index = moduleBenchIndex();
    for (auto _ : state) benchmark::DoNotOptimize(moduleFindingFigures(index));
}
BENCHMARK(BM_ModuleScreenFiguresOncePerList)->Unit(benchmark::kMillisecond);

} // namespace
