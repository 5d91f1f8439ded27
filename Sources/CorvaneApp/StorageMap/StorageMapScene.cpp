/*
 * Turns a laid-out storage map graphic into a flat triangle list and answers geometric questions
 * about the same shapes. The item helpers choose between rounded tiles and annular sectors by the
 * graphic's style, break them into bands, arcs and quads, and end in sceneTriangle, which appends
 * to the mesh handed down to it. Drawing, bounds and hit tests all take a slice's sweep from
 * drawnSweep, so a change there moves all three together. No state outlives a call, and the order
 * of the graphic's items is the stacking order: later ones are drawn over earlier ones and are hit
 * first.
 */
#include "CorvaneApp/StorageMap/StorageMapScene.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace corvane::app {

namespace {

// Positions stay in double through all the geometry and are narrowed to float only in sceneVertex.
struct ScenePoint {
    double x = 0;
    double y = 0;
};

// Colour channels are multiplied by alpha before rounding to bytes: red 1 at alpha 0.5 gives
// 127.5, stored as 128, and alpha itself becomes 128 too.
StorageMapVertex sceneVertex(ScenePoint point, const ui::Rgba& color) {
    const auto channel = [](double value) {
        // Clamping passes NaN through and lround has no defined result for it, so NaN is turned
        // into 0 first.
        return static_cast<std::uint8_t>(std::lround(std::clamp(std::isnan(value) ? 0.0 : value, 0.0, 1.0) * 255));
    };
    const double alpha = std::clamp(std::isnan(color.alpha) ? 0.0 : color.alpha, 0.0, 1.0);
    return {static_cast<float>(point.x), static_cast<float>(point.y), channel(color.red * alpha),
            channel(color.green * alpha), channel(color.blue * alpha), channel(alpha)};
}

// Vertices are not shared or indexed; three consecutive entries form one triangle, so the mesh
// size must stay a multiple of three.
void sceneTriangle(StorageMapMesh& mesh, ScenePoint a, ScenePoint b, ScenePoint c, const ui::Rgba& color) {
    mesh.push_back(sceneVertex(a, color));
    mesh.push_back(sceneVertex(b, color));
    mesh.push_back(sceneVertex(c, color));
}

// The corners must follow one another around the shape, because it is split along the line from a
// to c. Adds six vertices.
void sceneQuad(StorageMapMesh& mesh, ScenePoint a, ScenePoint b, ScenePoint c, ScenePoint d, const ui::Rgba& color) {
    sceneTriangle(mesh, a, b, c, color);
    sceneTriangle(mesh, a, c, d, color);
}

// The outline of a rectangle grown by `grow` on every side (shrunk when negative) with corners of
// radius `radius + grow`, three segments a corner, clockwise from the right end of the top edge.
std::vector<ScenePoint> sceneRoundedRect(const StorageMapRectangle& rect, double radius, double grow) {
    // A corner can't be rounder than half the shorter side: radius 2 on a tile 3 wide becomes 1.5.
    const double limited = std::min(radius, std::min(rect.width, rect.height) / 2);
    // With radius 2, growing by 0.5 gives corners of 2.5 and shrinking by 0.5 gives 1.5, about the
    // same centres. A shrink larger than the radius stops at 0 and puts a corner's four points on
    // its centre.
    const double r = std::max(0.0, limited + grow);
    // Corner centres sit `limited` inside the original rectangle whatever the growth.
    const std::array<ScenePoint, 4> centres{{{rect.x + rect.width - limited, rect.y + limited},
                                             {rect.x + rect.width - limited, rect.y + rect.height - limited},
                                             {rect.x + limited, rect.y + rect.height - limited},
                                             {rect.x + limited, rect.y + limited}}};
    std::vector<ScenePoint> points;
    // Four corners of four points each, whatever the size or growth. sceneBand depends on this
    // fixed count to pair two outlines.
    points.reserve(16);
    constexpr int segments = 3;
    for (int corner = 0; corner < 4; ++corner) {
        const double start = -std::numbers::pi / 2 + corner * std::numbers::pi / 2;
        for (int s = 0; s <= segments; ++s) {
            const double angle = start + (std::numbers::pi / 2) * s / segments;
            points.push_back({centres[corner].x + r * std::cos(angle), centres[corner].y + r * std::sin(angle)});
        }
    }
    return points;
}

// Fans triangles out from the average of the points, which suits convex outlines such as the
// rounded tiles. Repeated points only add triangles without area.
void sceneFillPolygon(StorageMapMesh& mesh, const std::vector<ScenePoint>& points, const ui::Rgba& color) {
    if (points.size() < 3) return;
    ScenePoint centre;
    for (const auto& p : points) {
        centre.x += p.x;
        centre.y += p.y;
    }
    centre.x /= static_cast<double>(points.size());
    centre.y /= static_cast<double>(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        sceneTriangle(mesh, centre, points[i], points[(i + 1) % points.size()], color);
    }
}

// The closed band between two outlines with matching points.
void sceneBand(StorageMapMesh& mesh, const std::vector<ScenePoint>& outer, const std::vector<ScenePoint>& inner,
               const ui::Rgba& color) {
    // Point i of one outline is joined to point i of the other, so inner needs at least as many
    // points as outer. The modulo joins the last point back to the first.
    for (std::size_t i = 0; i < outer.size(); ++i) {
        const std::size_t j = (i + 1) % outer.size();
        sceneQuad(mesh, outer[i], outer[j], inner[j], inner[i], color);
    }
}

void sceneTileFill(StorageMapMesh& mesh, const StorageMapRectangle& frame, const ui::Rgba& color) {
    sceneFillPolygon(mesh, sceneRoundedRect(frame, 2, 0), color);
}

// Both outlines start from the same radius as sceneTileFill, so half the width lies outside the
// fill's edge and half inside.
void sceneTileStroke(StorageMapMesh& mesh, const StorageMapRectangle& frame, double width, const ui::Rgba& color) {
    sceneBand(mesh, sceneRoundedRect(frame, 2, width / 2), sceneRoundedRect(frame, 2, -width / 2), color);
}

std::vector<ScenePoint> sceneArc(ScenePoint centre, double radius, double start, double sweep) {
    // Rounds up so no step exceeds the limit: a sweep of 5 degrees gives 2.5, hence 3 segments and
    // 4 points. The count depends on the sweep alone, so arcs of different radii with one sweep
    // match point for point.
    const int segments = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / StorageMapScene::maximumArcStep)));
    std::vector<ScenePoint> points;
    points.reserve(static_cast<std::size_t>(segments) + 1);
    for (int s = 0; s <= segments; ++s) {
        const double angle = start + sweep * s / segments;
        points.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
    }
    return points;
}

// The annular sector between two radii (a pie wedge when the inner one is 0).
void sceneSector(StorageMapMesh& mesh, ScenePoint centre, double inner, double outer, double start, double sweep,
                 const ui::Rgba& color) {
    // Written as negations so that NaN is rejected along with empty shapes.
    if (!(outer > inner) || !(sweep > 0)) return;
    const auto outerArc = sceneArc(centre, outer, start, sweep);
    if (inner <= 0) {
        for (std::size_t i = 0; i + 1 < outerArc.size(); ++i) sceneTriangle(mesh, centre, outerArc[i], outerArc[i + 1], color);
        return;
    }
    const auto innerArc = sceneArc(centre, inner, start, sweep);
    for (std::size_t i = 0; i + 1 < outerArc.size(); ++i) {
        sceneQuad(mesh, outerArc[i], outerArc[i + 1], innerArc[i + 1], innerArc[i], color);
    }
}

// A straight line `width` wide along the ray at `angle`, between two radii.
void sceneRadial(StorageMapMesh& mesh, ScenePoint centre, double from, double to, double angle, double width,
                 const ui::Rgba& color) {
    if (!(to > from)) return;
    const double cx = std::cos(angle);
    const double cy = std::sin(angle);
    // Half the width, at right angles to the ray. At angle 0 and width 2 this is (0, 1), so the
    // line reaches one point to either side.
    const double nx = -cy * width / 2;
    const double ny = cx * width / 2;
    const ScenePoint a{centre.x + from * cx, centre.y + from * cy};
    const ScenePoint b{centre.x + to * cx, centre.y + to * cy};
    sceneQuad(mesh, {a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}, color);
}

// The outline of an annular sector: both arcs and, unless it is a whole ring, both radial edges,
// without overlaps where they meet.
void sceneSectorStroke(StorageMapMesh& mesh, ScenePoint centre, double inner, double outer, double start, double sweep,
                       double width, const ui::Rgba& color) {
    if (!(outer > inner) || !(sweep > 0)) return;
    const double half = width / 2;
    sceneSector(mesh, centre, std::max(0.0, outer - half), outer + half, start, sweep, color);
    if (inner > 0) sceneSector(mesh, centre, std::max(0.0, inner - half), inner + half, start, sweep, color);
    // The radial edges begin where the inner band ends and stop where the outer one begins, so a
    // translucent colour isn't laid twice over that stretch. In a ring too thin to leave a gap,
    // sceneRadial draws nothing. A wedge has no inner band, so its edges start at the centre.
    const double from = inner > 0 ? inner + half : 0;
    sceneRadial(mesh, centre, from, outer - half, start, width, color);
    sceneRadial(mesh, centre, from, outer - half, start + sweep, width, color);
}

ScenePoint sceneCentre(const StorageMapGraphic& graphic) { return {graphic.centreX, graphic.centreY}; }

// Tiles are read from the frame alone, slices from radii and angles around the graphic's centre.
void sceneItemShape(StorageMapMesh& mesh, const StorageMapGraphic& graphic, const StorageMapGraphicItem& item,
                    const ui::Rgba& color) {
    if (graphic.style == StorageMapGraphicStyle::treemap) {
        sceneTileFill(mesh, item.frame, color);
    } else {
        sceneSector(mesh, sceneCentre(graphic), item.innerRadius, item.outerRadius, item.startAngle,
                    StorageMapScene::drawnSweep(item), color);
    }
}

void sceneItemStroke(StorageMapMesh& mesh, const StorageMapGraphic& graphic, const StorageMapGraphicItem& item,
                     double width, const ui::Rgba& color) {
    if (graphic.style == StorageMapGraphicStyle::treemap) {
        sceneTileStroke(mesh, item.frame, width, color);
    } else {
        sceneSectorStroke(mesh, sceneCentre(graphic), item.innerRadius, item.outerRadius, item.startAngle,
                          StorageMapScene::drawnSweep(item), width, color);
    }
}

// Returns the first item with an equal path, or null when there is no path or it isn't in this
// graphic. The pointer refers into the graphic's items and lasts only as long as they do.
const StorageMapGraphicItem* sceneItemAt(const StorageMapGraphic& graphic, const std::optional<std::string>& path) {
    if (!path) return nullptr;
    for (const auto& item : graphic.items) {
        if (item.path == *path) return &item;
    }
    return nullptr;
}

} // namespace

namespace StorageMapScene {

// NaN in the sweep or the radii fails these comparisons and counts as an empty shape.
double drawnSweep(const StorageMapGraphicItem& slice) {
    if (!(slice.sweepAngle > 0) || !(slice.outerRadius > slice.innerRadius)) return 0;
    return std::min(slice.sweepAngle, 2 * std::numbers::pi - fullTurnGap);
}

StorageMapRectangle bounds(const StorageMapGraphic& graphic, const StorageMapGraphicItem& item) {
    if (graphic.style == StorageMapGraphicStyle::treemap) return item.frame;
    const double sweep = drawnSweep(item);
    // An empty slice yields a rectangle without size at the graphic's centre.
    if (sweep <= 0) return {graphic.centreX, graphic.centreY, 0, 0};
    const double end = item.startAngle + sweep;
    // The extremes lie at the arcs' ends and where the outer arc crosses an axis.
    std::vector<ScenePoint> points;
    for (double angle : {item.startAngle, end}) {
        for (double radius : {item.innerRadius, item.outerRadius}) {
            points.push_back({graphic.centreX + radius * std::cos(angle), graphic.centreY + radius * std::sin(angle)});
        }
    }
    const double quarter = std::numbers::pi / 2;
    // Starts at the first axis at or after the slice's start. From 30 to 100 degrees, 30/90 rounds
    // up to 1, so 90 is added and 180 ends the loop. The inner arc needs no such points, since the
    // outer one reaches further at the same angle.
    for (double axis = std::ceil(item.startAngle / quarter) * quarter; axis <= end; axis += quarter) {
        points.push_back({graphic.centreX + item.outerRadius * std::cos(axis),
                          graphic.centreY + item.outerRadius * std::sin(axis)});
    }
    auto [minX, maxX] = std::minmax_element(points.begin(), points.end(),
                                            [](const ScenePoint& a, const ScenePoint& b) { return a.x < b.x; });
    auto [minY, maxY] = std::minmax_element(points.begin(), points.end(),
                                            [](const ScenePoint& a, const ScenePoint& b) { return a.y < b.y; });
    return {minX->x, minY->y, maxX->x - minX->x, maxY->y - minY->y};
}

StorageMapMesh fills(const StorageMapGraphic& graphic) {
    StorageMapMesh mesh;
    // A tile takes 48 vertices for its fill and 96 for its outline, 144 in all. Wide slices can
    // need more, and then the vector grows.
    mesh.reserve(graphic.items.size() * 160);
    const auto& palette = graphic.palette;
    // Each item's fill and outline go in together, so a later item can cover an earlier one's
    // outline.
    for (const auto& item : graphic.items) {
        sceneItemShape(mesh, graphic, item, item.fill);
        sceneItemStroke(mesh, graphic, item, 1, palette.hairlineStrong);
    }
    if (graphic.centre && graphic.centre->diameter > 0) {
        const double radius = graphic.centre->diameter / 2;
        const ScenePoint centre{graphic.centre->centreX, graphic.centre->centreY};
        sceneSector(mesh, centre, 0, radius, 0, 2 * std::numbers::pi, palette.centreFill);
        // The disc's 1-point outline is a plain ring made with sceneSector; sceneSectorStroke
        // would add radial lines at angle 0. For a radius under 0.5 the inner edge stops at 0.
        sceneSector(mesh, centre, std::max(0.0, radius - 0.5), radius + 0.5, 0, 2 * std::numbers::pi,
                    palette.hairlineStrong);
    }
    return mesh;
}

StorageMapMesh marks(const StorageMapGraphic& graphic, const std::optional<std::string>& selectedPath,
                     const std::optional<std::string>& hoveredPath) {
    StorageMapMesh mesh;
    // The highlight goes in before the focus ring, so the ring stays on top when one item is both
    // hovered and selected.
    if (const auto* hovered = sceneItemAt(graphic, hoveredPath)) {
        sceneItemShape(mesh, graphic, *hovered, graphic.palette.cardHighlight);
    }
    if (const auto* selected = sceneItemAt(graphic, selectedPath)) {
        sceneItemStroke(mesh, graphic, *selected, 2, graphic.palette.focusRing);
    }
    return mesh;
}

StorageMapHit hitTest(const StorageMapGraphic& graphic, double x, double y) {
    if (graphic.style == StorageMapGraphicStyle::treemap) {
        for (std::size_t i = graphic.items.size(); i-- > 0;) {
            const auto& f = graphic.items[i].frame;
            // The right and bottom edges are excluded, so touching tiles don't both claim a point:
            // with tiles from 0 to 50 and 50 to 80, x = 50 belongs to the second.
            if (x >= f.x && x < f.x + f.width && y >= f.y && y < f.y + f.height) return {StorageMapHit::Kind::item, i};
        }
        return {};
    }
    const double dx = x - graphic.centreX;
    const double dy = y - graphic.centreY;
    const double distance = std::hypot(dx, dy);
    const double angle = std::atan2(dy, dx);
    for (std::size_t i = graphic.items.size(); i-- > 0;) {
        const auto& item = graphic.items[i];
        const double sweep = drawnSweep(item);
        if (sweep <= 0 || distance < item.innerRadius || distance > item.outerRadius) continue;
        const double turn = 2 * std::numbers::pi;
        // Brings the angle past the slice's start into the range from 0 up to a full turn, since
        // atan2 jumps from 180 to -180 degrees. With a start of -90, a point at -100 gives -10,
        // then 350, which lies beyond a quarter-turn sweep.
        const double offset = std::fmod(std::fmod(angle - item.startAngle, turn) + turn, turn);
        if (offset <= sweep) return {StorageMapHit::Kind::item, i};
    }
    // Reached only after the slices, whose edges are inclusive, so a point exactly on a border
    // shared with the disc goes to the slice.
    if (graphic.centre && distance <= graphic.centre->diameter / 2) return {StorageMapHit::Kind::centre, 0};
    return {};
}

} // namespace StorageMapScene

} // namespace corvane::app
