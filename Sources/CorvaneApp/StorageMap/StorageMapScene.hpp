#pragma once

// The storage map's graphic as triangles for the scene graph: vertex-coloured fills and outlines of
// every tile or slice (`fills`), and the marks of the selected and hovered item (`marks`), which a
// hover change rebuilds alone without touching the layout or the fills. Arcs are cut into segments
// of at most 2 degrees; outlines are centred on the shape's edge as strokes are. Hit tests follow
// the drawn shapes exactly: tiles, annular sectors and the centre disc. Pure and Qt-free.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/StorageMap/StorageMapPresentation.hpp"

namespace corvane::app {

// One vertex of a triangle list, colour premultiplied by its alpha (the scene graph's vertex
// colour layout: two floats, four bytes).
struct StorageMapVertex {
    float x = 0;
    float y = 0;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
};

using StorageMapMesh = std::vector<StorageMapVertex>;

struct StorageMapHit {
    enum class Kind { none, item, centre };
    Kind kind = Kind::none;
    std::size_t index = 0; // of the graphic's items, for Kind::item

    bool operator==(const StorageMapHit&) const = default;
};

namespace StorageMapScene {

inline constexpr double maximumArcStep = 2.0 * 3.14159265358979323846 / 180.0;
// A slice of a whole turn stops this short of its start, so it never closes on itself.
inline constexpr double fullTurnGap = 0.0001;

// Every tile (fill, 1-point outline) or every ring slice and the centre disc, in drawing order.
StorageMapMesh fills(const StorageMapGraphic& graphic);
// The hovered item's highlight, then the selected item's 2-point focus ring (the centre shows
// neither); empty when neither path names an item of the graphic.
StorageMapMesh marks(const StorageMapGraphic& graphic, const std::optional<std::string>& selectedPath,
                     const std::optional<std::string>& hoveredPath);
// The topmost item under the point, else the centre disc, else none.
StorageMapHit hitTest(const StorageMapGraphic& graphic, double x, double y);
// The sweep a slice is drawn with: at most a turn less the gap; 0 when the shape is empty.
double drawnSweep(const StorageMapGraphicItem& slice);
// The smallest rectangle around an item as drawn (a tile's frame, a slice's annular sector), the
// place a screen reader shows for it; empty for a slice with an empty shape.
StorageMapRectangle bounds(const StorageMapGraphic& graphic, const StorageMapGraphicItem& item);

} // namespace StorageMapScene

} // namespace corvane::app
