// The exclusions block with each of its four lists holding 20,000 entries, as the settings
// screen's publisher rebuilds it:
//
// - on a keystroke in a list's field: the presenter over the lists it keeps, then the conversion
//   for QML (BM_ExclusionsPresenter, BM_ExclusionsPresentationForQml), which must stay well inside
//   a frame;
// - on a settings edit that touches no list (a switch): the settings copy taken again and the
//   lists checked against it, then the same (BM_ExclusionsSettingsEdit);
// - on an entry added to or removed from one list: that list rebuilt, the rest as above, and the
//   editor's list model inserting or removing the row (BM_ExclusionsEntryAddedOrRemoved).

#include <benchmark/benchmark.h>

#include <string>

#include "CorvaneApp/SettingsScreen/SettingsEntryListModel.hpp"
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

// A keystroke in the paths field: a letter typed, then taken back.
void exclusionsBenchKeystroke(SettingsInput& input) {
    if (input.newExcludedPath.ends_with('x')) input.newExcludedPath.pop_back();
    else input.newExcludedPath.push_back('x');
}

void BM_ExclusionsPresenter(benchmark::State& state) {
    auto input = exclusionsBenchInput();
    const auto lists = SettingsExclusionLists::of(input.settings);
    for (auto _ : state) {
        exclusionsBenchKeystroke(input);
        benchmark::DoNotOptimize(SettingsExclusionsPresenter::present(input, lists));
    }
}
BENCHMARK(BM_ExclusionsPresenter)->Unit(benchmark::kMillisecond);

void BM_ExclusionsPresentationForQml(benchmark::State& state) {
    auto input = exclusionsBenchInput();
    const auto lists = SettingsExclusionLists::of(input.settings);
    SettingsPresentation presentation;
    for (auto _ : state) {
        exclusionsBenchKeystroke(input);
        presentation.exclusions = SettingsExclusionsPresenter::present(input, lists);
        QVariantMap value;
        addSettingsFilterVariants(presentation, value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ExclusionsPresentationForQml)->Unit(benchmark::kMillisecond);

// What the publisher keeps between two presentations, and its steps after the view model's
// settings changed: the copy taken again, the lists brought up to it, the block and its conversion
// built, and the paths editor's model following its list.
struct ExclusionsBenchPublisher {
    SettingsInput input = exclusionsBenchInput();
    CorvaneSettings settings = input.settings;
    SettingsExclusionLists lists = SettingsExclusionLists::of(input.settings);
    SettingsEntryListModel model;

    ExclusionsBenchPublisher() { model.setEntries(lists.excludedPaths); }

    void republish() {
        input.settings = settings;
        lists.follow(input.settings);
        SettingsPresentation presentation;
        presentation.exclusions = SettingsExclusionsPresenter::present(input, lists);
        QVariantMap value;
        addSettingsFilterVariants(presentation, value);
        model.setEntries(presentation.exclusions.editors[0].entries);
        benchmark::DoNotOptimize(value);
    }
};

void BM_ExclusionsSettingsEdit(benchmark::State& state) {
    ExclusionsBenchPublisher publisher;
    for (auto _ : state) {
        publisher.settings.telemetryOptIn = !publisher.settings.telemetryOptIn;
        publisher.republish();
    }
}
BENCHMARK(BM_ExclusionsSettingsEdit)->Unit(benchmark::kMillisecond);

void BM_ExclusionsEntryAddedOrRemoved(benchmark::State& state) {
    ExclusionsBenchPublisher publisher;
    auto& paths = publisher.settings.excludedPaths;
    const std::string added = "~/Library/Caches/com.example.app5/Added";
    for (auto _ : state) {
        if (!paths.erase(added)) paths.insert(added);
        publisher.republish();
    }
}
BENCHMARK(BM_ExclusionsEntryAddedOrRemoved)->Unit(benchmark::kMillisecond);

} // namespace
