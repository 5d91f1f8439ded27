// The review screens over a 100,000-finding list: building the results index once per published
// list (the grouper's cards, dispositions, action sets with the safe set in execution order,
// totals, similar-image clusters), then what a redraw or a press costs with the index built: one
// page of the results list, the results action panel, and the VellScan screen's presentation.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "CorvaneApp/ReviewViews/ResultsActionPanelPresenter.hpp"
#include "CorvaneApp/ReviewViews/ResultsListPresenter.hpp"
#include "CorvaneApp/VellScanScreen/VellScanScreenPresenter.hpp"
#include "CorvaneCore/Actions/ActionExecutor.hpp"

namespace {

using namespace corvane;
using namespace corvane::app;

constexpr int reviewBenchFindings = 100'000;

// Findings over the care modules with every disposition, mixed-case names (so the safe set's order
// collates), similar images in pairs, and a few threats.
const std::vector<ScanCandidate>& reviewBenchCandidates() {
    static const std::vector<ScanCandidate> candidates = [] {
        const CorvaneModule modules[] = {CorvaneModule::clean, CorvaneModule::guardModule, CorvaneModule::tune,
                                         CorvaneModule::apps,  CorvaneModule::files,       CorvaneModule::storageMap,
                                         CorvaneModule::cloud, CorvaneModule::localAI,     CorvaneModule::siliconHealth};
        const SafetyClassification safeties[] = {SafetyClassification::safeDefault,
                                                 SafetyClassification::reviewRecommended,
                                                 SafetyClassification::safeWithAppClosed, SafetyClassification::highRisk};
        std::vector<ScanCandidate> built;
        built.reserve(reviewBenchFindings);
        for (int i = 0; i < reviewBenchFindings; ++i) {
            ScanCandidate candidate;
            candidate.module = modules[i % 9];
            candidate.kind = i % 997 == 0 ? CandidateKind::malwareThreat
                             : i % 11 == 0 ? CandidateKind::similarImage
                                           : CandidateKind::userCache;
            candidate.displayName = (i % 2 == 0 ? "Item-" : "item-") + std::to_string((i * 7919) % reviewBenchFindings);
            candidate.path = "~/Library/Caches/bench/folder-" + std::to_string(i % 500) + "/item-" + std::to_string(i);
            candidate.sizeBytes = 4096 + (i % 1000) * 1024;
            candidate.safety = safeties[i % 4];
            candidate.behavior = i % 7 == 0 ? RemovalBehavior::revealOnly : RemovalBehavior::moveToTrash;
            if (i % 13 == 0) candidate.metadata["batchCleanupEligible"] = "true";
            if (candidate.kind == CandidateKind::similarImage) {
                candidate.metadata["perceptualHash"] = "hash-" + std::to_string(i / 22);
            }
            built.push_back(std::move(candidate));
        }
        return built;
    }();
    return candidates;
}

const ResultsIndex& reviewBenchIndex() {
    static const auto index = ResultsIndex::build(reviewBenchCandidates());
    return *index;
}

// The list is made before the timed loop, so no repetition times its making. The index copies it,
// as the app's completion does with the report's findings.
void ReviewScreensBench_Index(benchmark::State& state) {
    const auto& candidates = reviewBenchCandidates();
    for (auto _ : state) {
        auto index = ResultsIndex::build(candidates);
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(ReviewScreensBench_Index)->Unit(benchmark::kMillisecond);

void ReviewScreensBench_Grouper(benchmark::State& state) {
    const auto& candidates = reviewBenchCandidates();
    for (auto _ : state) benchmark::DoNotOptimize(ScanResultGrouper().groups(candidates));
}
BENCHMARK(ReviewScreensBench_Grouper)->Unit(benchmark::kMillisecond);

void ReviewScreensBench_ExecutionPlan(benchmark::State& state) {
    const auto& candidates = reviewBenchCandidates();
    for (auto _ : state) benchmark::DoNotOptimize(ActionExecutor::executionPlan(candidates));
}
BENCHMARK(ReviewScreensBench_ExecutionPlan)->Unit(benchmark::kMillisecond);

void ReviewScreensBench_ListPage(benchmark::State& state) {
    const auto& index = reviewBenchIndex();
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ResultsListPresenter::present(
            {index, rows, 48, 30, false, false, false, "en_US", {"en_US", "UTC"}, HomeLayoutKind::macOS}));
    }
}
BENCHMARK(ReviewScreensBench_ListPage)->Arg(30)->Arg(240)->Unit(benchmark::kMicrosecond);

void ReviewScreensBench_ActionPanel(benchmark::State& state) {
    const auto& index = reviewBenchIndex();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ResultsActionPanelPresenter::present(
            {index, "Clean", false, false, "", "en_US", {"en_US", "UTC"}}));
    }
}
BENCHMARK(ReviewScreensBench_ActionPanel)->Unit(benchmark::kMicrosecond);

void ReviewScreensBench_VellScanPresentation(benchmark::State& state) {
    VellScanScreenInput in;
    in.preferredLocaleIdentifier = "en_US";
    in.formatting = {"en_US", "UTC"};
    in.policy = CorvaneDistributionPolicy("direct");
    for (const auto module : in.policy.exposedCareModules()) in.enabledModules.insert(module);
    for (const auto module : in.policy.scanModules(in.enabledModules)) in.scanDisplayModules.push_back({module, 11111, 3});
    in.hasReport = true;
    in.reportCandidateCount = reviewBenchFindings;
    in.reportReclaimableBytes = 51'200'000'000;
    in.progressPhase = VellScanProgress::Phase::finished;
    in.completedModules = static_cast<std::int64_t>(in.scanDisplayModules.size());
    in.totalModules = in.completedModules;
    for (int i = 0; i < 50; ++i) {
        ScanIssue issue;
        issue.message = "Could not read folder " + std::to_string(i) + ".";
        in.reportIssues.push_back(issue);
    }
    in.actionExecutionResults.resize(8);
    for (auto _ : state) benchmark::DoNotOptimize(VellScanScreenPresenter::present(in));
}
BENCHMARK(ReviewScreensBench_VellScanPresentation)->Unit(benchmark::kMicrosecond);

} // namespace
