// The local AI panel's presentation as its publisher builds it after a change: 10,000 findings of
// 40 providers across every artefact type, a tenth of them command-line and editor caches, with the
// storage map, the queue and the tiles (target: 10 ms).

#include <benchmark/benchmark.h>

#include <string>

#include "CorvaneApp/ModuleScreen/Panels/LocalAIPanelPresenter.hpp"
#include "CorvaneCore/LocalAI/LocalAIVisualMap.hpp"

namespace {

using namespace corvane;
using namespace corvane::app;

LocalAIPanelInput localAIBenchInput() {
    const CandidateKind kinds[] = {CandidateKind::aiModelWeight, CandidateKind::aiCache, CandidateKind::aiPromptHistory,
                                   CandidateKind::vectorDatabase};
    const char* categories[] = {"model-weights", "generated-cache", "prompt-history", "vector-database", "cli-editor-cache"};
    const SafetyClassification safeties[] = {SafetyClassification::safeDefault, SafetyClassification::safeWithAppClosed,
                                             SafetyClassification::reviewRecommended, SafetyClassification::highRisk,
                                             SafetyClassification::blocked};
    LocalAIPanelInput in;
    in.preferredLocaleIdentifier = "en_US";
    in.formatting = {"en_US", "UTC"};
    in.candidates.reserve(10'000);
    for (int i = 0; i < 10'000; ++i) {
        ScanCandidate candidate;
        candidate.module = CorvaneModule::localAI;
        candidate.kind = kinds[i % 4];
        candidate.displayName = "artifact-" + std::to_string(i);
        candidate.path = "~/.cache/ai/artifact-" + std::to_string(i);
        candidate.sizeBytes = 4096 + (static_cast<std::int64_t>(i) * 7919) % 5'000'000'000;
        candidate.safety = safeties[i % 5];
        candidate.behavior = i % 7 == 0 ? RemovalBehavior::providerCommand : RemovalBehavior::moveToTrash;
        candidate.metadata = {{"provider", "Provider " + std::to_string(i % 40)},
                              {"artifactCategory", i % 10 == 0 ? categories[4] : categories[i % 4]},
                              {"managementAction", "Remove it with the provider's own tool."}};
        in.candidates.push_back(std::move(candidate));
    }
    return in;
}

void BM_LocalAIPanelPresentation(benchmark::State& state) {
    const auto input = localAIBenchInput();
    for (auto _ : state) benchmark::DoNotOptimize(LocalAIPanelPresenter::present(input));
}
BENCHMARK(BM_LocalAIPanelPresentation)->Unit(benchmark::kMillisecond);

// The engine's map of the same findings, which the presentation includes.
void BM_LocalAIPanelMapOnly(benchmark::State& state) {
    const auto input = localAIBenchInput();
    for (auto _ : state) benchmark::DoNotOptimize(LocalAIVisualMapBuilder{}.build(input.candidates));
}
BENCHMARK(BM_LocalAIPanelMapOnly)->Unit(benchmark::kMillisecond);

} // namespace
