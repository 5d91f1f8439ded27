#pragma once

// The monitor screen's presentation and a card's plot as QML reads them: maps of texts, flags and
// numbers; accents and tones are palette and pill token names; card states are "graph",
// "firstSample" or "unavailable"; paths are lists of points (a closed path repeats its first).

#include <QtCore/QVariantMap>

#include "CorvaneApp/MonitorScreen/MonitorScreenPresenter.hpp"

namespace corvane::app {

QVariantMap monitorScreenPresentationVariant(const MonitorScreenPresentation& presentation);
QVariantMap monitorGraphPlotVariant(const MonitorGraphPlot& plot);

} // namespace corvane::app
