#pragma once

// The VellScan screen's presentation as QML reads it: a map of plain values with the members' own
// names (the review views it shows convert in ReviewViews/ReviewPresentationVariant).

#include <QtCore/QVariantMap>

#include "CorvaneApp/VellScanScreen/VellScanScreenPresentation.hpp"

namespace corvane::app {

QVariantMap vellScanScreenVariant(const VellScanScreenPresentation& screen);

} // namespace corvane::app
