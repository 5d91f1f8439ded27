#include "CorvaneApp/ModuleScreen/Panels/StorageMapPreviewPresenter.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "CorvaneCore/Foundation/FindingFigures.hpp"

namespace corvane::app::StorageMapPreviewPresenter {
namespace {

constexpr std::size_t previewShownItems = 8;

} // namespace

StorageMapPreviewColor paletteColor(std::size_t position) {
    static const std::array<StorageMapPreviewColor, 8> palette{{
        {"palette", "brand", 1},
        {"palette", "brandDeep", 1},
        {"palette", "energy", 1},
        {"palette", "danger", 1},
        {"ink", "secondary", 1},
        {"ink", "tertiary", 1},
        {"palette", "brand", 0.5},
        {"palette", "energy", 0.5},
    }};
    return palette[position % palette.size()];
}

std::vector<ScanCandidate> top(const std::vector<ScanCandidate>& candidates) {
    std::vector<const ScanCandidate*> order;
    order.reserve(candidates.size());
    for (const auto& candidate : candidates) order.push_back(&candidate);
    std::stable_sort(order.begin(), order.end(),
                     [](const ScanCandidate* a, const ScanCandidate* b) { return a->sizeBytes > b->sizeBytes; });
    const auto pathOf = [](const ScanCandidate* candidate) -> std::string_view {
        return candidate->path ? std::string_view(*candidate->path) : std::string_view();
    };
    const auto nest = [&](const ScanCandidate* a, const ScanCandidate* b) {
        const auto first = pathOf(a);
        const auto second = pathOf(b);
        if (first.empty() || second.empty()) return false;
        return first == second || findingPathContains(first, second) || findingPathContains(second, first);
    };
    // The folder the map measured holds every other item: it is the whole the bar divides.
    const ScanCandidate* whole = nullptr;
    if (order.size() > 1) {
        for (const ScanCandidate* candidate : order) {
            const bool holdsAll = std::all_of(order.begin(), order.end(), [&](const ScanCandidate* other) {
                return other == candidate || findingPathContains(pathOf(candidate), pathOf(other));
            });
            if (holdsAll) {
                whole = candidate;
                break;
            }
        }
    }
    // Segments share that whole side by side, so one never stands beside an item it holds or
    // lies in: of a nested pair the larger, met first, stays.
    std::vector<const ScanCandidate*> shown;
    for (const ScanCandidate* candidate : order) {
        if (shown.size() == previewShownItems) break;
        if (candidate == whole) continue;
        if (std::none_of(shown.begin(), shown.end(), [&](const ScanCandidate* kept) { return nest(candidate, kept); })) {
            shown.push_back(candidate);
        }
    }
    std::vector<ScanCandidate> kept;
    kept.reserve(shown.size());
    for (const ScanCandidate* candidate : shown) kept.push_back(*candidate);
    return kept;
}

StorageMapPreviewPresentation present(const StorageMapPreviewInput& input) {
    StorageMapPreviewPresentation p;
    p.eyebrow = "Visualization";
    p.title = "Size map preview";
    p.accessibilityLabel = "Storage size map preview";
    const auto items = top(input.candidates);
    p.isEmpty = items.empty();
    if (p.isEmpty) {
        p.emptySymbol = "chart.pie";
        p.emptyTitle = "No map yet";
        p.emptyDetail = input.module == CorvaneModule::localAI
                            ? "Scan Local AI to build a provider-ranked map of model weights, caches, prompt history, "
                              "and vector stores."
                            : "Scan Storage Map to build the size-ranked treemap and synchronized list.";
        return p;
    }
    const LocaleFormatters formatters(input.preferredLocaleIdentifier, input.formatting);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        StorageMapPreviewRow row;
        row.candidateID = item.id;
        row.name = item.displayName;
        row.sizeText = formatters.fileSize(item.sizeBytes);
        row.weight = item.sizeBytes > 0 ? static_cast<double>(item.sizeBytes) : 0.0;
        row.color = paletteColor(i);
        row.showsHairline = i + 1 < items.size();
        p.rows.push_back(std::move(row));
    }
    p.accessibilityValue =
        std::to_string(items.size()) + " largest items, " + formatters.fileSize(outermostItemBytes(items));
    return p;
}

} // namespace corvane::app::StorageMapPreviewPresenter
