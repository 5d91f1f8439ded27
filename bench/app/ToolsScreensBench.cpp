// The tools page's presentation over a report of 100,000 findings (one pass counts them per
// module) and the shredder page's presentation over a queue of 10,000 rows, each with its
// conversion for QML: what one change of their inputs costs the main thread.

#include <benchmark/benchmark.h>

#include "CorvaneApp/ShredderScreen/ShredderPresentationVariant.hpp"
#include "CorvaneApp/ShredderScreen/ShredderRowsModel.hpp"
#include "CorvaneApp/ToolsScreen/ToolsScreenModel.hpp"

namespace {

using namespace corvane;
using namespace corvane::app;

void BM_ToolsPresentation100kFindings(benchmark::State& state) {
    ScanReport report;
    const std::vector<CorvaneModule> modules{CorvaneModule::clean, CorvaneModule::files, CorvaneModule::apps, CorvaneModule::tune};
    for (int k = 0; k < 100'000; ++k) {
        ScanCandidate candidate;
        candidate.module = modules[static_cast<std::size_t>(k) % modules.size()];
        report.candidates.push_back(std::move(candidate));
    }
    const std::vector<ToolUsageRecord> frequent{{"duplicate-finder", "", 4, {}}, {"system-junk", "", 2, {}}};
    ToolsInput input;
    input.policy = CorvaneDistributionPolicy("direct");
    input.frequentTools = &frequent;
    input.report = &report;
    for (auto _ : state) {
        benchmark::DoNotOptimize(toolsPresentationVariant(ToolsPresenter::present(input)));
    }
}
BENCHMARK(BM_ToolsPresentation100kFindings)->Unit(benchmark::kMillisecond);

void BM_ShredderPresentation10kRows(benchmark::State& state) {
    std::vector<ShredQueue::QueueItem> items;
    for (int k = 0; k < 10'000; ++k) {
        ShredQueue::QueueItem item;
        item.id = std::to_string(k);
        item.url = "/home/user/Documents/folder-" + std::to_string(k % 100) + "/file-" + std::to_string(k) + ".bin";
        item.sizeBytes = 1'000 + k * 1'337;
        item.isConfirmed = k % 2 == 0;
        item.status = k % 7 == 0 ? ShredQueue::ItemStatus::shredded : ShredQueue::ItemStatus::queued;
        items.push_back(std::move(item));
    }
    const LocaleFormatters formatters("en_US", FormattingEnvironment{"en_US", "UTC"});
    ShredderInput input;
    input.items = &items;
    input.homeDirectory = "/home/user";
    input.formatters = &formatters;
    // As the screen model keeps them: each size formatted once, then reused.
    ShredderRowTexts sizes(formatters);
    input.sizeTexts = &sizes;
    benchmark::DoNotOptimize(ShredderPresenter::present(input));
    // Argument 1 includes the hand-over to QML (the page's map and the rows' list model, whose
    // rows are converted only when read); 0 is the presenter alone.
    ShredderRowsModel rows;
    for (auto _ : state) {
        auto presentation = ShredderPresenter::present(input);
        if (state.range(0) == 1) {
            benchmark::DoNotOptimize(shredderPresentationVariant(presentation));
            rows.setRows(std::move(presentation.rows));
        }
        benchmark::DoNotOptimize(presentation);
    }
}
BENCHMARK(BM_ShredderPresentation10kRows)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);

} // namespace
