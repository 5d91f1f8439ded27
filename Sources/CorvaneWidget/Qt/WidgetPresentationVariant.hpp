#pragma once

// The widget's presentation as QML reads it: one map of texts, numbers, flags and colours (QColor),
// with maps for the ring, the bar and the empty state and a list of maps for the module rows.
// Absent parts are absent keys; `pointFactor` turns the interface's point sizes into the
// renderer's at the screen's logical resolution.

#include <QtCore/QVariantMap>

#include "CorvaneWidget/Model/WidgetPresentation.hpp"

namespace corvane::widget {

QVariantMap widgetPresentationVariant(const WidgetPresentation& presentation, double pointFactor);

} // namespace corvane::widget
