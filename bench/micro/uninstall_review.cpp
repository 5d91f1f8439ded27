// The uninstall review sheet for a plan of 10,000 related files (plus a few protected ones): the
// presentation as the publisher builds it when a review arrives with the QML value made from it,
// and the texts of a screenful of the file list's rows (what the list asks for when it shows).

#include <benchmark/benchmark.h>

#include <string>

#include "CorvaneApp/ModuleScreen/UninstallReviewPresentationVariant.hpp"
#include "CorvaneApp/ModuleScreen/UninstallReviewPresenter.hpp"

namespace {

using namespace corvane;
using namespace corvane::app;

const PendingAppUninstallAction& uninstallBenchReview() {
    static const PendingAppUninstallAction review = [] {
        PendingAppUninstallAction built;
        built.plan.app.name = "Atlas";
        built.plan.app.path = "/Applications/Atlas.app";
        built.plan.app.sizeBytes = 400'000'000;
        built.plan.warnings = {"Mac App Store apps may require Store-supported reinstall or receipt handling."};
        const char* roles[] = {"application-support", "caches", "preferences", "logs", "launch-agent"};
        built.plan.candidates.reserve(10'010);
        for (int i = 0; i < 10'010; ++i) {
            ScanCandidate candidate;
            candidate.module = CorvaneModule::apps;
            candidate.kind = i == 0 ? CandidateKind::appBundle : CandidateKind::appLeftover;
            candidate.displayName = "file-" + std::to_string(i) + ".dat";
            candidate.path = "~/Library/Application Support/Atlas/store/file-" + std::to_string(i) + ".dat";
            candidate.sizeBytes = 4096 + (static_cast<std::int64_t>(i) * 7919) % 50'000'000;
            candidate.safety = i % 1000 == 999 ? SafetyClassification::blocked : SafetyClassification::reviewRecommended;
            candidate.behavior = RemovalBehavior::moveToTrash;
            candidate.metadata["uninstallRole"] = roles[i % 5];
            built.plan.candidates.push_back(std::move(candidate));
        }
        return built;
    }();
    return review;
}

void BM_UninstallReviewSheet(benchmark::State& state) {
    const UninstallReviewInput input{&uninstallBenchReview(), false, "en_US", {"en_US", "UTC"}};
    for (auto _ : state) benchmark::DoNotOptimize(uninstallReviewVariant(UninstallReviewPresenter::present(input)));
}
BENCHMARK(BM_UninstallReviewSheet)->Unit(benchmark::kMillisecond);

void BM_UninstallReviewVisibleRows(benchmark::State& state) {
    const auto& review = uninstallBenchReview();
    const auto presentation = UninstallReviewPresenter::present({&review, false, "en_US", {"en_US", "UTC"}});
    const LocaleFormatters formatters("en_US", {"en_US", "UTC"});
    for (auto _ : state) {
        for (std::size_t row = 0; row < 8; ++row) {
            benchmark::DoNotOptimize(
                UninstallReviewPresenter::row(review, presentation.rowSources[row * 1000], formatters, HomeLayoutKind::macOS));
        }
    }
}
BENCHMARK(BM_UninstallReviewVisibleRows)->Unit(benchmark::kMicrosecond);

} // namespace
