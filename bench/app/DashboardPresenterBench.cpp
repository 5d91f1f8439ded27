// The dashboard's presentation for a 100,000-finding report: gathering the report's figures once
// when the report is published, plus building the presentation (what the view model does after a
// scan), and building the presentation alone from figures already gathered (what every later
// change costs, such as a settings change or a scan progress step).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "CorvaneApp/DashboardScreen/DashboardPresenter.hpp"
#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/Scan/VellScanSelectionPlanner.hpp"

namespace {

using namespace corvane;
using namespace corvane::app;

constexpr int dashboardBenchFindings = 100'000;

// Findings spread over the care modules, with a mix of safety classes and behaviours so that the
// plan has selected, review, manual and blocked keys, a few threats and a swap reading.
const ScanReport& dashboardBenchReport() {
    static const ScanReport report = [] {
        const CorvaneModule modules[] = {CorvaneModule::clean, CorvaneModule::guardModule, CorvaneModule::tune,
                                         CorvaneModule::apps,  CorvaneModule::files,       CorvaneModule::storageMap,
                                         CorvaneModule::cloud, CorvaneModule::localAI,     CorvaneModule::siliconHealth};
        const SafetyClassification safeties[] = {SafetyClassification::safeDefault,
                                                 SafetyClassification::reviewRecommended,
                                                 SafetyClassification::safeWithAppClosed, SafetyClassification::highRisk};
        ScanReport built;
        built.candidates.reserve(dashboardBenchFindings);
        for (int i = 0; i < dashboardBenchFindings; ++i) {
            ScanCandidate candidate;
            candidate.module = modules[i % 9];
            candidate.kind = i % 997 == 0 ? CandidateKind::malwareThreat
                             : candidate.module == CorvaneModule::siliconHealth ? CandidateKind::ssdSwapWriteRisk
                                                                                 : CandidateKind::userCache;
            candidate.displayName = "item-" + std::to_string(i);
            candidate.path = "~/Library/Caches/bench/folder-" + std::to_string(i % 500) + "/item-" + std::to_string(i);
            candidate.sizeBytes = 4096 + (i % 1000) * 1024;
            candidate.safety = safeties[i % 4];
            candidate.behavior = i % 7 == 0 ? RemovalBehavior::revealOnly : RemovalBehavior::moveToTrash;
            if (candidate.kind == CandidateKind::ssdSwapWriteRisk) candidate.metadata["swapUsedBytes"] = "+6442450944";
            built.candidates.push_back(std::move(candidate));
        }
        return built;
    }();
    return report;
}

const VellScanSelectionPlan& dashboardBenchPlan() {
    static const VellScanSelectionPlan plan =
        VellScanSelectionPlanner(ActionExecutor("/nonexistent/Quarantine", "/nonexistent/home"))
            .plan(dashboardBenchReport());
    return plan;
}

DashboardInput dashboardBenchInput() {
    DashboardInput input;
    input.settings.preferredLocaleIdentifier = "en_US";
    input.formatting = {"en_US", "UTC"};
    input.healthScore = 61;
    input.scanDisplayModules = input.policy.scanModules(input.settings.enabledModules);
    for (int i = 0; i < 7; ++i) {
        CorvaneRecommendation recommendation;
        recommendation.title = "Step " + std::to_string(i);
        input.recommendations.push_back(recommendation);
    }
    return input;
}

void DashboardPublishedReport(benchmark::State& state) {
    const auto& report = dashboardBenchReport();
    const auto& plan = dashboardBenchPlan();
    DashboardInput input = dashboardBenchInput();
    for (auto _ : state) {
        input.report = std::make_shared<const DashboardReportFigures>(DashboardReportFigures::build(report, plan));
        benchmark::DoNotOptimize(DashboardPresenter::present(input));
    }
    state.SetItemsProcessed(state.iterations() * dashboardBenchFindings);
}
BENCHMARK(DashboardPublishedReport)->Unit(benchmark::kMillisecond);

void DashboardPresentationOnly(benchmark::State& state) {
    DashboardInput input = dashboardBenchInput();
    input.report = std::make_shared<const DashboardReportFigures>(
        DashboardReportFigures::build(dashboardBenchReport(), dashboardBenchPlan()));
    for (auto _ : state) benchmark::DoNotOptimize(DashboardPresenter::present(input));
}
BENCHMARK(DashboardPresentationOnly)->Unit(benchmark::kMillisecond);

} // namespace
