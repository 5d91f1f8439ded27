// The exclusions block's presentation with each of its four lists holding 20,000 entries: the
// presenter (counts, chips, sorted entries) and its conversion for QML. It is rebuilt on every edit
// of the settings copy, a keystroke in a list field included, so it must stay well inside a frame.

#include <benchmark/benchmark.h>

#include <string>

#include "CorvaneApp/SettingsScreen/SettingsPresentationVariant.hpp"
#include "CorvaneApp/SettingsScreen/SettingsPresenter.hpp"

namespace {

using namespace corvane;
using namespace corvane::app;

SettingsInput exclusionsBenchInput() {
    SettingsInput input;
    input.policy = CorvaneDistributionPolicy("direct");
    for (int k = 0; k < 20'000; ++k) {
        const std::string n = std::to_string(k * 7919 % 100'003);
        input.settings.excludedPaths.insert("~/Library/Caches/com.example.app" + n + "/Data");
        input.settings.excludedAppBundleIdentifiers.insert("com.example.Application" + n);
        input.settings.ignoredCandidateKeys.insert("largeFile:~/Movies/clip-" + n + ".mov");
        input.settings.ignoredGroupKeys.insert("duplicate:" + std::string(56, 'f') + n);
    }
    input.newExcludedPath = "~/Library/Caches/typed";
    return input;
}

void BM_ExclusionsPresenter(benchmark::State& state) {
    const auto input = exclusionsBenchInput();
    for (auto _ : state) benchmark::DoNotOptimize(SettingsExclusionsPresenter::present(input));
}
BENCHMARK(BM_ExclusionsPresenter)->Unit(benchmark::kMillisecond);

void BM_ExclusionsPresentationForQml(benchmark::State& state) {
    const auto input = exclusionsBenchInput();
    SettingsPresentation presentation;
    for (auto _ : state) {
        presentation.exclusions = SettingsExclusionsPresenter::present(input);
        QVariantMap value;
        addSettingsFilterVariants(presentation, value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ExclusionsPresentationForQml)->Unit(benchmark::kMillisecond);

} // namespace
