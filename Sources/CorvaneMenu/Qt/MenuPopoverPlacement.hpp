#pragma once

// Where the popover opens: centred below the tray icon when the desktop tells where the icon is,
// else below the pointer; above instead when the panel sits at the bottom and there is no room
// below; always kept on the screen's available area (as far as it is large enough).

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

namespace corvane::menu {

inline constexpr int menuPopoverGap = 4;

// `icon`: the tray icon's geometry (empty when unknown); `screen`: the available area of the
// screen holding the icon or the pointer.
QPoint menuPopoverPosition(const QRect& icon, const QPoint& cursor, const QRect& screen, const QSize& popover);

} // namespace corvane::menu
