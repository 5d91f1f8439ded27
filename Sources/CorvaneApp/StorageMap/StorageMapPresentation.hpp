#pragma once

// What the storage map view shows, ready to lay out: texts, enabled states, colours and the
// graphic's items in points. The graphic part (StorageMapGraphic) depends only on the folder
// shown, the area's size, the style, the colour scheme and the locale, so it is built once per
// change of one of them; selection and hover only mark items of it (StorageMapScene draws those
// marks as overlays).

#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/StorageMap/StorageMapViewState.hpp"
#include "CorvaneCore/StorageMap/StorageMapRectangle.hpp"
#include "CorvaneUI/Tokens/ThemeTokens.hpp"

namespace corvane::app {

// The colours the graphic draws with, resolved for one colour scheme.
struct StorageMapPalette {
    ui::Rgba accent;
    ui::Rgba grouped;        // ink tertiary
    ui::Rgba hairlineStrong; // 1-point outlines
    ui::Rgba cardHighlight;  // hover fill
    ui::Rgba focusRing;      // 2-point selection ring
    ui::Rgba centreFill;     // the sunburst's centre disc (panel surface)

    bool operator==(const StorageMapPalette&) const = default;
};

// One tile of the treemap or one ring slice of the sunburst.
struct StorageMapGraphicItem {
    std::string path;
    std::string displayName;
    std::string sizeText;
    bool isDirectory = false; // "Other" counts as a folder
    bool isAggregate = false;
    int depth = 1;             // the sunburst's ring; 1 for every tile
    double fraction = 0;       // of the folder (tiles) or of the parent (slices)
    // Treemap: the tile's frame in the area, at least 1 by 1 point, centred on its scaled place.
    StorageMapRectangle frame;
    // Sunburst: the annular sector in radians and points around `centre` of the graphic.
    double startAngle = 0;
    double sweepAngle = 0;
    double innerRadius = 0;
    double outerRadius = 0;
    ui::Rgba fill;
    bool showsName = false;
    bool showsSize = false; // tiles only
    // Tiles: the text column's top-left corner and width; slices: the name box's centre and width.
    double labelX = 0;
    double labelY = 0;
    double labelWidth = 0;
    std::string accessibilityLabel;
    std::string accessibilityHint;

    bool operator==(const StorageMapGraphicItem&) const = default;
};

// The sunburst's centre: the folder shown, a disc that goes back when tapped.
struct StorageMapGraphicCentre {
    std::string path;
    std::string name;
    std::string sizeText;
    double centreX = 0;
    double centreY = 0;
    double diameter = 0;
    std::string accessibilityLabel;

    bool operator==(const StorageMapGraphicCentre&) const = default;
};

struct StorageMapGraphic {
    StorageMapGraphicStyle style = StorageMapGraphicStyle::treemap;
    double width = 1;
    double height = 1;
    // Sunburst: the square the rings are drawn in (side = the smaller dimension), centred.
    double centreX = 0;
    double centreY = 0;
    double side = 0;
    std::vector<StorageMapGraphicItem> items; // drawing order: later items lie above earlier ones
    std::optional<StorageMapGraphicCentre> centre;
    StorageMapPalette palette;

    bool operator==(const StorageMapGraphic&) const = default;
};

struct StorageMapListRow {
    std::string path;
    std::string name;
    std::string sizeText;
    std::string detail; // "<size> · <percent>%"
    bool isDirectory = false;
    bool isAggregate = false;
    bool selectable = false;
    std::int64_t sizeBytes = 0;
    double fraction = 0;
    std::string accessibilityLabel;

    bool operator==(const StorageMapListRow&) const = default;
};

// What depends on the folder shown but not on the selection: the graphic, the list and the
// summary. Rebuilt only when the folder, the area's size, the style, the scheme or the locale changes.
struct StorageMapFolderPresentation {
    bool hasVisibleChildren = false;
    StorageMapGraphic graphic;
    std::vector<StorageMapListRow> rows;
    std::string totalSizeText;
    std::string accessibilitySummary;

    bool operator==(const StorageMapFolderPresentation&) const = default;
};

struct StorageMapCrumb {
    std::string path;
    std::string name;
    bool current = false; // the last crumb: strong and disabled
    std::string accessibilityLabel;

    bool operator==(const StorageMapCrumb&) const = default;
};

struct StorageMapLegendSwatch {
    std::string label;
    ui::Rgba color;

    bool operator==(const StorageMapLegendSwatch&) const = default;
};

struct StorageMapFooter {
    bool hasSelection = false;
    std::string prompt; // without a selection
    std::string promptHint;
    std::string sizeText;
    std::string name;
    std::string selectionAccessibilityValue; // "<size>, <path>"
    std::string revealTitle;
    std::string revealAccessibilityLabel;
    std::string revealHint;
    std::string reviewTitle;
    bool reviewEnabled = false;
    std::string reviewAccessibilityLabel;
    std::string reviewAccessibilityValue;
    std::string reviewHint;
    std::optional<std::string> blockedText;
    std::optional<std::string> statusMessage;

    bool operator==(const StorageMapFooter&) const = default;
};

enum class StorageMapPhase { notBuilt, building, built };

struct StorageMapPresentation {
    StorageMapPhase phase = StorageMapPhase::notBuilt;
    std::vector<StorageMapLegendSwatch> legend;
    std::string legendAccessibilityValue;
    std::string styleTitle;
    bool rebuildEnabled = true;
    std::string emptyDetail; // not built: the status line or the default sentence
    std::vector<StorageMapCrumb> crumbs;
    bool backEnabled = false;
    std::string totalSizeText;
    std::string totalAccessibilityLabel;
    bool hasVisibleChildren = false;
    std::string accessibilitySummary;
    std::string listAccessibilityLabel;
    std::vector<StorageMapListRow> rows;
    StorageMapFooter footer;

    bool operator==(const StorageMapPresentation&) const = default;
};

} // namespace corvane::app
