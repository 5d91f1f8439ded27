#include "CorvaneApp/StorageMap/StorageMapPresenter.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

#include "CorvaneCore/Foundation/PlatformTerms.hpp"
#include "CorvaneUI/Tokens/ModuleStyle.hpp"

namespace corvane::app {

namespace {

ui::Rgba storageMapToken(ui::ColorGroup group, std::string_view name, bool dark) {
    const auto token = ui::colorToken(group, name);
    return token ? token->resolved(dark ? ui::ColorScheme::dark : ui::ColorScheme::light) : ui::Rgba{};
}

const char* storageMapKindWord(bool isDirectory) { return isDirectory ? "folder" : "file"; }

std::string storageMapPercentText(double fraction) { return std::to_string(storageMapPercent(fraction)); }

ui::Rgba storageMapGroupedFill(const StorageMapPalette& palette, bool dark) {
    return palette.grouped.withOpacity(dark ? 0.16 : 0.12);
}

// The treemap's tiles of the folder, every item before "Other", larger first, equal sizes by path.
std::vector<StorageMapTile> storageMapListOrder(std::vector<StorageMapTile> tiles) {
    std::stable_sort(tiles.begin(), tiles.end(), [](const StorageMapTile& a, const StorageMapTile& b) {
        if (a.isAggregate != b.isAggregate) return !a.isAggregate;
        if (a.sizeBytes != b.sizeBytes) return a.sizeBytes > b.sizeBytes;
        return a.path < b.path;
    });
    return tiles;
}

// What a tile and a slice share: identity, name, size text, kind and share.
template <typename Source>
StorageMapGraphicItem storageMapItem(const Source& source, double fraction, StorageMapSizeTexts& sizes) {
    StorageMapGraphicItem item;
    item.path = source.path;
    item.displayName = source.displayName;
    item.sizeText = sizes(source.sizeBytes);
    item.isDirectory = source.isDirectory;
    item.isAggregate = source.isAggregate;
    item.fraction = fraction;
    return item;
}

StorageMapGraphicItem storageMapTileItem(const StorageMapTile& tile, const StorageNode& folder, double width,
                                         double height, const StorageMapPalette& palette, bool dark,
                                         StorageMapSizeTexts& sizes) {
    auto item = storageMapItem(tile, tile.fraction, sizes);
    const double scaledWidth = tile.rectangle.width * width;
    const double scaledHeight = tile.rectangle.height * height;
    const double w = std::max(scaledWidth, 1.0);
    const double h = std::max(scaledHeight, 1.0);
    item.frame = {tile.rectangle.x * width + (scaledWidth - w) / 2, tile.rectangle.y * height + (scaledHeight - h) / 2,
                  w, h};
    item.fill = tile.isAggregate ? storageMapGroupedFill(palette, dark)
                                 : palette.accent.withOpacity(StorageMapViewRules::intensityOpacity(tile.fraction, dark));
    const auto text = storageMapTileText(w, h);
    item.showsName = text.name;
    item.showsSize = text.size;
    item.labelX = item.frame.x + 5;
    item.labelY = item.frame.y + 5;
    item.labelWidth = std::max(0.0, w - 10);
    item.accessibilityLabel = tile.displayName + ", " + storageMapKindWord(tile.isDirectory) + ", " + item.sizeText +
                              ", " + storageMapPercentText(tile.fraction) + " percent of " + folder.name;
    // "Other" may hold no entries of its own count: the folder's own blocks, or entries not read.
    if (tile.isAggregate && tile.aggregatedChildCount > 0) {
        item.accessibilityLabel += ", " + std::to_string(tile.aggregatedChildCount) + " small items combined";
    }
    item.accessibilityHint = tile.isDirectory ? "Activates drill-down into this folder."
                                              : "Selects this file for review-first removal.";
    return item;
}

void storageMapSunburst(StorageMapGraphic& graphic, const StorageNode& folder, bool dark, StorageMapSizeTexts& sizes) {
    const double side = std::min(graphic.width, graphic.height);
    graphic.side = side;
    graphic.centreX = graphic.width / 2;
    graphic.centreY = graphic.height / 2;
    const double radius = side / 2;
    for (const auto& slice : StorageMapViewRules::sunburstLayout().slices(folder)) {
        if (slice.depth == 0) {
            StorageMapGraphicCentre centre;
            centre.path = slice.path;
            centre.name = folder.name;
            centre.sizeText = sizes(folder.sizeBytes);
            centre.centreX = graphic.centreX;
            centre.centreY = graphic.centreY;
            centre.diameter = side * slice.outerRadiusFraction;
            centre.accessibilityLabel =
                "Center, " + folder.name + ", " + centre.sizeText + ". Activates to go up one level.";
            graphic.centre = std::move(centre);
            continue;
        }
        auto item = storageMapItem(slice, slice.fractionOfParent, sizes);
        item.depth = slice.depth;
        item.startAngle = slice.startAngle;
        item.sweepAngle = slice.sweepAngle;
        item.innerRadius = slice.innerRadiusFraction < 0 ? 0 : slice.innerRadiusFraction * radius;
        item.outerRadius = slice.outerRadiusFraction < 1 ? slice.outerRadiusFraction * radius : radius;
        const double fade = storageMapDepthFade(slice.depth);
        item.fill = slice.isAggregate
                        ? storageMapGroupedFill(graphic.palette, dark)
                        : graphic.palette.accent.withOpacity(
                              StorageMapViewRules::intensityOpacity(slice.fractionOfParent, dark) * fade);
        item.showsName = storageMapSliceShowsName(slice.depth, slice.sweepAngle, slice.innerRadiusFraction,
                                                  slice.outerRadiusFraction, side);
        const double middle = slice.startAngle + slice.sweepAngle * 0.5;
        const double labelRadius = (slice.innerRadiusFraction + slice.outerRadiusFraction) * 0.5 * side * 0.5;
        item.labelX = graphic.centreX + labelRadius * std::cos(middle);
        item.labelY = graphic.centreY + labelRadius * std::sin(middle);
        item.labelWidth = std::max(side * 0.16, 24.0);
        item.accessibilityLabel = slice.displayName + ", " + storageMapKindWord(slice.isDirectory) + ", " +
                                  item.sizeText + ", " + storageMapPercentText(slice.fractionOfParent) +
                                  " percent of " + folder.name;
        graphic.items.push_back(std::move(item));
    }
}

} // namespace

long long storageMapPercent(double fraction) {
    if (std::isnan(fraction)) return 0;
    return std::llround(std::clamp(fraction, -1.0, 1.0) * 100);
}

StorageMapTileText storageMapTileText(double width, double height) {
    return {width >= 52 && height >= 26, width >= 64 && height >= 42};
}

bool storageMapSliceShowsName(int depth, double sweep, double innerFraction, double outerFraction, double side) {
    return depth >= 1 && sweep > 0.22 && (outerFraction - innerFraction) * side * 0.5 > 22;
}

double storageMapDepthFade(int depth) { return std::max(1 - 0.18 * (depth - 1), 0.65); }

StorageMapSizeTexts::StorageMapSizeTexts(std::string_view localeIdentifier, FormattingEnvironment environment)
    : localeIdentifier_(localeIdentifier), formatters_(localeIdentifier, std::move(environment)) {}

const std::string& StorageMapSizeTexts::operator()(std::int64_t bytes) {
    auto found = texts_.find(bytes);
    if (found == texts_.end()) found = texts_.emplace(bytes, formatters_.fileSize(bytes)).first;
    return found->second;
}

StorageMapPalette StorageMapPresenter::palette(std::string_view moduleRawValue, bool dark) {
    using ui::ColorGroup;
    StorageMapPalette palette;
    palette.accent = ui::moduleStyle(moduleRawValue).accent.resolved(dark ? ui::ColorScheme::dark : ui::ColorScheme::light);
    palette.grouped = storageMapToken(ColorGroup::ink, "tertiary", dark);
    palette.hairlineStrong = storageMapToken(ColorGroup::surface, "hairlineStrong", dark);
    palette.cardHighlight = storageMapToken(ColorGroup::surface, "cardHighlight", dark);
    palette.focusRing = storageMapToken(ColorGroup::palette, "focusRing", dark);
    palette.centreFill = storageMapToken(ColorGroup::surface, "panel", dark);
    return palette;
}

StorageMapFolderPresentation StorageMapPresenter::folder(const StorageNode& node, StorageMapGraphicStyle style,
                                                         double width, double height, const StorageMapPalette& palette,
                                                         bool dark, StorageMapSizeTexts& sizes) {
    StorageMapFolderPresentation result;
    result.hasVisibleChildren = StorageMapViewRules::hasVisibleChildren(node);
    result.totalSizeText = sizes(node.sizeBytes);
    auto& graphic = result.graphic;
    graphic.style = style;
    graphic.width = std::isnan(width) ? 1 : std::max(width, 1.0);
    graphic.height = std::isnan(height) ? 1 : std::max(height, 1.0);
    graphic.palette = palette;

    const auto tiles = StorageMapViewRules::treemapLayout().unitTiles(node);
    if (style == StorageMapGraphicStyle::treemap) {
        graphic.items.reserve(tiles.size());
        for (const auto& tile : tiles) {
            graphic.items.push_back(storageMapTileItem(tile, node, graphic.width, graphic.height, palette, dark, sizes));
        }
    } else {
        storageMapSunburst(graphic, node, dark, sizes);
    }

    // Folders that could not be read all through: their sizes count only what could be.
    std::set<std::string_view> partlyRead;
    for (const auto& child : node.children) {
        if (!child.fullyRead) partlyRead.insert(child.path);
    }
    for (const auto& tile : storageMapListOrder(tiles)) {
        StorageMapListRow row;
        row.path = tile.path;
        row.name = tile.displayName;
        row.sizeText = sizes(tile.sizeBytes);
        const auto percent = storageMapPercentText(tile.fraction);
        row.detail = row.sizeText + " \u00b7 " + percent + "%";
        row.isDirectory = tile.isDirectory;
        row.isAggregate = tile.isAggregate;
        row.selectable = tile.selectable;
        row.sizeBytes = tile.sizeBytes;
        row.fraction = tile.fraction;
        row.accessibilityLabel = tile.displayName + ", " + storageMapKindWord(tile.isDirectory) + ", " + row.sizeText +
                                 ", " + percent + " percent";
        if (!tile.isAggregate && partlyRead.count(tile.path) > 0) {
            row.detail += " \u00b7 Not fully read";
            row.accessibilityLabel += ", not fully read: its size counts only what could be read";
        }
        result.rows.push_back(std::move(row));
    }

    std::string summary = std::string(title(style)) + " of " + node.name + ". " + std::to_string(result.rows.size()) +
                          " visible items totaling " + result.totalSizeText + ". Largest: ";
    for (std::size_t i = 0; i < std::min<std::size_t>(5, result.rows.size()); ++i) {
        if (i > 0) summary += "; ";
        summary += result.rows[i].name + ", " + result.rows[i].sizeText;
    }
    result.accessibilitySummary = summary + ". The synchronized list beside the graphic provides the same data as text.";
    return result;
}

StorageMapFooter StorageMapPresenter::footer(const StorageMapViewState& state, const StorageMapScreenInput& input,
                                             StorageMapSizeTexts& sizes) {
    StorageMapFooter footer;
    footer.statusMessage = state.statusMessage;
    footer.prompt = "Click a tile, wedge, or list row to select it.";
    footer.promptHint = "Selection feeds the review-first removal flow \u2014 the graphic never deletes anything itself.";
    const auto* node = StorageMapViewRules::selectedNode(state);
    if (!node) return footer;
    const std::string finder(PlatformTerms(input.layout)[PlatformTerm::finder]);
    footer.hasSelection = true;
    footer.sizeText = sizes(node->sizeBytes);
    footer.name = node->name;
    footer.selectionAccessibilityValue = footer.sizeText + ", " + node->path;
    footer.revealTitle = "Reveal in " + finder;
    footer.revealAccessibilityLabel = "Reveal " + node->name + " in " + finder;
    footer.revealHint = "Opens " + finder + " without changing anything.";
    footer.reviewTitle = "Review removal\u2026";
    const bool kept = StorageMapViewRules::isKeptFolder(*node, input.keptFolders);
    footer.reviewEnabled = node->selectable && !kept;
    footer.reviewAccessibilityLabel = "Review removal of " + node->name;
    footer.reviewAccessibilityValue = !node->selectable ? "Blocked by safety policy"
                                      : kept            ? "Kept by the desktop"
                                                        : footer.sizeText;
    footer.reviewHint = "Opens the existing review-first confirmation flow. The map itself never deletes anything.";
    if (!node->selectable) {
        footer.blockedText =
            "This item is in a system-critical path and is blocked from removal by Corvane safety policy.";
    } else if (kept) {
        footer.blockedText = StorageMapViewRules::keptFolderText(node->name);
    }
    return footer;
}

StorageMapPresentation StorageMapPresenter::present(const StorageMapViewState& state,
                                                    const StorageMapFolderPresentation* folder,
                                                    const StorageMapScreenInput& input, StorageMapSizeTexts& sizes) {
    StorageMapPresentation p;
    p.phase = state.tree ? StorageMapPhase::built
                         : state.isBuildingTree ? StorageMapPhase::building : StorageMapPhase::notBuilt;
    const auto accent = palette(input.moduleRawValue, input.dark).accent;
    const auto grouped = storageMapToken(ui::ColorGroup::ink, "tertiary", input.dark);
    p.legend = {{"Small", accent.withOpacity(input.dark ? 0.22 : 0.26)},
                {"Large", accent.withOpacity(input.dark ? 0.46 : 0.64)},
                {"Grouped", grouped.withOpacity(input.dark ? 0.16 : 0.12)}};
    p.legendAccessibilityValue =
        "Lighter tiles are smaller, darker tiles are larger, and gray tiles combine many small items.";
    p.styleTitle = std::string(title(state.graphicStyle));
    p.rebuildEnabled = !state.isBuildingTree;
    p.emptyDetail = state.statusMessage.value_or(
        "Read-only treemap or sunburst of this folder \u2014 removal always needs your explicit confirmation.");
    p.listAccessibilityLabel =
        "Synchronized list for the graphic. Selection and hover stay in sync with the " + p.styleTitle + ".";
    p.footer = footer(state, input, sizes);
    if (!state.tree) return p;

    const auto chain = StorageMapViewRules::ancestorChain(state);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        p.crumbs.push_back({chain[i]->path, chain[i]->name, i + 1 == chain.size(), "Breadcrumb " + chain[i]->name});
    }
    p.backEnabled = state.navigationState && !state.navigationState->backStack.empty();
    if (folder) {
        p.totalSizeText = folder->totalSizeText;
        p.hasVisibleChildren = folder->hasVisibleChildren;
        p.accessibilitySummary = folder->accessibilitySummary;
        p.rows = folder->rows;
    } else if (const auto* node = StorageMapViewRules::currentNode(state)) {
        p.totalSizeText = sizes(node->sizeBytes);
        p.hasVisibleChildren = StorageMapViewRules::hasVisibleChildren(*node);
    }
    p.totalAccessibilityLabel = "Total size " + p.totalSizeText;
    return p;
}

} // namespace corvane::app
