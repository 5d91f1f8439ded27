// The storage map view's drawing work for one folder: from the size tree to the graphic's items,
// list rows and summary (the presenter) and on to the triangles the scene graph draws, at 900 by
// 380 points, as a treemap and as a sunburst. Two trees of 100,000 nodes: 100,000 files in one
// folder, and 1,000 folders of 99 files each. Sizes are formatted once per tree, as the view does,
// so the size texts are warm after the first iteration. A hover change redraws only the marks.

#include <benchmark/benchmark.h>

#include <string>

#include "CorvaneApp/StorageMap/StorageMapPresenter.hpp"
#include "CorvaneApp/StorageMap/StorageMapScene.hpp"

namespace {

using namespace corvane;
using namespace corvane::app;

StorageNode sceneBenchNode(std::string path, std::int64_t size, bool folder) {
    StorageNode node;
    node.name = path.substr(path.rfind('/') + 1);
    node.path = std::move(path);
    node.sizeBytes = size;
    node.isDirectory = folder;
    return node;
}

const StorageNode& sceneBenchFlat() {
    static const StorageNode root = [] {
        StorageNode folder = sceneBenchNode("/home/bench", 0, true);
        for (int i = 0; i < 100'000; ++i) {
            const std::int64_t size = 4096 + (static_cast<std::int64_t>(i) * 7919) % 50'000'000;
            folder.children.push_back(sceneBenchNode("/home/bench/file-" + std::to_string(i), size, false));
            folder.sizeBytes += size;
        }
        return folder;
    }();
    return root;
}

const StorageNode& sceneBenchNested() {
    static const StorageNode root = [] {
        StorageNode home = sceneBenchNode("/home/bench", 0, true);
        for (int f = 0; f < 1'000; ++f) {
            StorageNode folder = sceneBenchNode("/home/bench/folder-" + std::to_string(f), 0, true);
            for (int i = 0; i < 99; ++i) {
                const std::int64_t size = 4096 + (static_cast<std::int64_t>(f * 99 + i) * 7919) % 5'000'000;
                folder.children.push_back(sceneBenchNode(folder.path + "/file-" + std::to_string(i), size, false));
                folder.sizeBytes += size;
            }
            home.sizeBytes += folder.sizeBytes;
            home.children.push_back(std::move(folder));
        }
        return home;
    }();
    return root;
}

void sceneBenchDraw(benchmark::State& state, const StorageNode& root, StorageMapGraphicStyle style) {
    StorageMapSizeTexts sizes("en_US", {"en_US", "UTC"});
    const auto palette = StorageMapPresenter::palette("storageMap", false);
    std::size_t vertices = 0;
    for (auto _ : state) {
        const auto folder = StorageMapPresenter::folder(root, style, 900, 380, palette, false, sizes);
        const auto mesh = StorageMapScene::fills(folder.graphic);
        vertices = mesh.size();
        benchmark::DoNotOptimize(mesh.data());
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}

void BM_StorageMapSceneTreemapFlat(benchmark::State& state) {
    sceneBenchDraw(state, sceneBenchFlat(), StorageMapGraphicStyle::treemap);
}
void BM_StorageMapSceneSunburstFlat(benchmark::State& state) {
    sceneBenchDraw(state, sceneBenchFlat(), StorageMapGraphicStyle::sunburst);
}
void BM_StorageMapSceneTreemapNested(benchmark::State& state) {
    sceneBenchDraw(state, sceneBenchNested(), StorageMapGraphicStyle::treemap);
}
void BM_StorageMapSceneSunburstNested(benchmark::State& state) {
    sceneBenchDraw(state, sceneBenchNested(), StorageMapGraphicStyle::sunburst);
}

// The pointer moving from slice to slice of the fullest sunburst: only the marks are rebuilt.
void BM_StorageMapSceneHoverChange(benchmark::State& state) {
    StorageMapSizeTexts sizes("en_US", {"en_US", "UTC"});
    const auto folder = StorageMapPresenter::folder(sceneBenchNested(), StorageMapGraphicStyle::sunburst, 900, 380,
                                                    StorageMapPresenter::palette("storageMap", false), false, sizes);
    const auto& items = folder.graphic.items;
    const std::optional<std::string> selected = items.front().path;
    std::size_t next = 0;
    for (auto _ : state) {
        const std::optional<std::string> hovered = items[next++ % items.size()].path;
        const auto mesh = StorageMapScene::marks(folder.graphic, selected, hovered);
        benchmark::DoNotOptimize(mesh.data());
    }
}

BENCHMARK(BM_StorageMapSceneTreemapFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StorageMapSceneSunburstFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StorageMapSceneTreemapNested)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StorageMapSceneSunburstNested)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StorageMapSceneHoverChange)->Unit(benchmark::kMicrosecond);

} // namespace
