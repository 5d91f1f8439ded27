#pragma once

// Converts the geometry helpers' paths for the painter and for SVG path strings.

#include <QtGui/QPainterPath>
#include <QtCore/QString>

#include "CorvaneUI/Geometry/Primitives.hpp"

namespace corvane::ui {

QPainterPath toPainterPath(const Path& path);
QString toSvgPathData(const Path& path);

} // namespace corvane::ui
