// The remote file review after a page arrives: a 200-item page (one id repeating a listed one)
// applied onto 100,000 listed items with 100 of them selected, then the presentation with its
// footer (selection summary and size); and the presentation alone, without and with the
// confirmation sheet of the 100 items open.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "CorvaneApp/Cloud/RemoteReviewPresenter.hpp"

namespace {

using namespace corvane;
using namespace corvane::app;

CloudRemoteFile remoteReviewBenchFile(int i) {
    CloudRemoteFile file;
    file.id = "id:" + std::to_string(i);
    file.name = "file-" + std::to_string(i) + ".dat";
    file.path = "/Archive/" + std::to_string(i % 97) + "/" + file.name;
    file.sizeBytes = 4096 + (static_cast<std::int64_t>(i) * 7919) % 50'000'000;
    return file;
}

const RemoteReviewState& remoteReviewBenchState() {
    static const RemoteReviewState state = [] {
        RemoteReviewState built;
        CloudFilePage first;
        first.files.reserve(100'000);
        for (int i = 0; i < 100'000; ++i) first.files.push_back(remoteReviewBenchFile(i));
        first.nextCursor = "next";
        built.applyFirstPage(built.beginFirstPage(), first);
        for (int i = 0; i < 100'000; i += 1000) built.toggleSelection("id:" + std::to_string(i));
        return built;
    }();
    return state;
}

CloudFilePage remoteReviewBenchPage() {
    CloudFilePage page;
    page.files.push_back(remoteReviewBenchFile(5));
    for (int i = 100'000; i < 100'199; ++i) page.files.push_back(remoteReviewBenchFile(i));
    page.nextCursor = "after";
    return page;
}

void BM_RemoteReviewPageAndFooter(benchmark::State& state) {
    const auto page = remoteReviewBenchPage();
    const LocaleFormatters formatters("en_US", {"en_US", "UTC"});
    RemoteReviewState review;
    for (auto _ : state) {
        // Copying the listed state in, and dropping the last one, stay outside the measure.
        state.PauseTiming();
        review = remoteReviewBenchState();
        state.ResumeTiming();
        review.applyNextPage(review.beginNextPage(), page);
        benchmark::DoNotOptimize(RemoteReviewPresenter::present(review, CloudProvider::dropbox, formatters));
    }
}
BENCHMARK(BM_RemoteReviewPageAndFooter)->Unit(benchmark::kMillisecond);

void BM_RemoteReviewFooterOnly(benchmark::State& state) {
    const LocaleFormatters formatters("en_US", {"en_US", "UTC"});
    const auto& review = remoteReviewBenchState();
    for (auto _ : state) {
        benchmark::DoNotOptimize(RemoteReviewPresenter::present(review, CloudProvider::dropbox, formatters));
    }
}
BENCHMARK(BM_RemoteReviewFooterOnly)->Unit(benchmark::kMillisecond);

// The same with the confirmation sheet open over the 100 selected items (a size text per row).
void BM_RemoteReviewWithSheet(benchmark::State& state) {
    const LocaleFormatters formatters("en_US", {"en_US", "UTC"});
    auto review = remoteReviewBenchState();
    review.beginConfirmation(CloudDeletionGuard(), CloudProvider::dropbox, std::chrono::system_clock::now());
    for (auto _ : state) {
        benchmark::DoNotOptimize(RemoteReviewPresenter::present(review, CloudProvider::dropbox, formatters));
    }
}
BENCHMARK(BM_RemoteReviewWithSheet)->Unit(benchmark::kMillisecond);

} // namespace
