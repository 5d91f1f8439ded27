#include "CorvaneMenu/Qt/MenuPopoverPlacement.hpp"

#include <algorithm>

namespace corvane::menu {
namespace {

enum class Edge { top, bottom, left, right };

// Places `start` so that `length` from it lies in [low, high) as far as it can; the start wins.
int clampInto(int start, int length, int low, int high) { return std::max(low, std::min(start, high - length)); }

Edge iconEdge(const QRect& anchor, const QRect& screen, const QRect& area) {
    // A panel holds the icon: the side of the available area the icon lies beyond.
    if (anchor.bottom() < area.top()) return Edge::top;
    if (anchor.top() > area.bottom()) return Edge::bottom;
    if (anchor.right() < area.left()) return Edge::left;
    if (anchor.left() > area.right()) return Edge::right;
    const QPoint centre = anchor.center();
    const int top = centre.y() - screen.top();
    const int bottom = screen.bottom() - centre.y();
    const int left = centre.x() - screen.left();
    const int right = screen.right() - centre.x();
    const int vertical = std::min(top, bottom);
    if (std::min(left, right) < vertical) return left <= right ? Edge::left : Edge::right;
    return top <= bottom ? Edge::top : Edge::bottom;
}

} // namespace

MenuPopoverPlacement menuPopoverPlacement(const QRect& icon, const QPoint& cursor, const QRect& screen,
                                          const QRect& available, const QSize& popover) {
    const bool known = icon.isValid() && !icon.isEmpty();
    const QRect anchor = known ? icon : QRect(cursor, QSize(1, 1));
    const QRect area = available.isValid() && !available.isEmpty() ? available : screen;
    const int width = popover.width();
    int height = std::max(0, popover.height());
    if (!area.isValid() || area.isEmpty()) {
        return {{anchor.center().x() - width / 2, anchor.bottom() + 1 + menuPopoverGap}, height};
    }
    const QRect whole = screen.isValid() && !screen.isEmpty() ? screen : area;
    const int areaBottom = area.bottom() + 1;
    const int areaRight = area.right() + 1;
    const Edge edge = iconEdge(anchor, whole, area);
    if (edge == Edge::left || edge == Edge::right) {
        height = std::min(height, area.height());
        const int x = edge == Edge::left ? anchor.right() + 1 + menuPopoverGap : anchor.left() - menuPopoverGap - width;
        return {{clampInto(x, width, area.left(), areaRight),
                 clampInto(anchor.center().y() - height / 2, height, area.top(), areaBottom)},
                height};
    }
    // Below an icon at the top, above one at the bottom, in the room between the icon and the
    // area's far edge. Where that room is less than half the area and less than the popover asks
    // (a pointer in the middle of the screen), it covers the anchor rather than shrink to a sliver.
    const int below = areaBottom - (anchor.bottom() + 1 + menuPopoverGap);
    const int above = anchor.top() - menuPopoverGap - area.top();
    const bool opensBelow = edge == Edge::top;
    const int room = std::max(0, opensBelow ? below : above);
    height = room >= std::min(height, area.height() / 2) ? std::min(height, room) : std::min(height, area.height());
    const int y = opensBelow ? anchor.bottom() + 1 + menuPopoverGap : anchor.top() - menuPopoverGap - height;
    const QPoint position(clampInto(anchor.center().x() - width / 2, width, area.left(), areaRight),
                          clampInto(y, height, area.top(), areaBottom));
    return {position, height};
}

} // namespace corvane::menu
