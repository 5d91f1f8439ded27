#pragma once

// Where the popover opens and how tall it may be. It opens beside its tray icon, on the side away
// from the screen edge the icon sits at: below an icon in a top panel, above one in a bottom panel,
// to the right of one in a left panel and to the left of one in a right panel. The edge is the one
// whose panel holds the icon (the icon lies outside the screen's available area on that side), else
// the nearest one, top and bottom before the sides. When the desktop does not tell where the icon
// is, the pointer stands in for it. The popover stays inside the available area along both axes,
// and is never taller than the room it has there: its body scrolls so its footer always shows.

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

namespace corvane::menu {

inline constexpr int menuPopoverGap = 4;

struct MenuPopoverPlacement {
    QPoint position;
    int height = 0;
    bool operator==(const MenuPopoverPlacement&) const = default;
};

// `icon`: the tray icon's geometry (empty when unknown); `cursor`: the pointer; `screen` and
// `available`: the full and the available geometry of the screen holding the icon or the pointer
// (`available` empty: the whole screen); `popover`: the size the popover's content asks for.
MenuPopoverPlacement menuPopoverPlacement(const QRect& icon, const QPoint& cursor, const QRect& screen,
                                          const QRect& available, const QSize& popover);

} // namespace corvane::menu
