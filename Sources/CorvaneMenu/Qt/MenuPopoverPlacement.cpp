#include "CorvaneMenu/Qt/MenuPopoverPlacement.hpp"

#include <algorithm>

namespace corvane::menu {

QPoint menuPopoverPosition(const QRect& icon, const QPoint& cursor, const QRect& screen, const QSize& popover) {
    const bool known = icon.isValid() && !icon.isEmpty();
    const QRect anchor = known ? icon : QRect(cursor, QSize(1, 1));
    int x = anchor.center().x() - popover.width() / 2;
    int y = anchor.bottom() + 1 + menuPopoverGap;
    if (screen.isValid() && y + popover.height() > screen.bottom() + 1 &&
        anchor.top() - menuPopoverGap - popover.height() >= screen.top()) {
        y = anchor.top() - menuPopoverGap - popover.height();
    }
    if (screen.isValid()) {
        x = std::max(screen.left(), std::min(x, screen.right() + 1 - popover.width()));
        y = std::max(screen.top(), std::min(y, screen.bottom() + 1 - popover.height()));
    }
    return {x, y};
}

} // namespace corvane::menu
