#pragma once

// The agent's tray icon: the brand bolt centred on a square canvas at each size trays ask for
// (16, 22, 24, 32 and 48 pixels), in the panel's ink. While an alert stands the bolt carries an
// amber dot at its top right corner, cut out of the bolt by a clear ring so it reads on any panel.

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <vector>

namespace corvane::menu {

inline constexpr int menuTrayImageSizes[] = {16, 22, 24, 32, 48};

std::vector<QImage> menuTrayImages(const QColor& ink, bool attention);

} // namespace corvane::menu
