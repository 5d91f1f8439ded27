#pragma once

// The activity screen's presentation and the health chart's geometry as QML reads them: maps of
// texts, flags and numbers with lists of maps for cells, tiles, rows and cards. Modules are their
// raw values ("clean"), colours theme tokens {group, name, opacity}, points {x, y}.

#include <QtCore/QVariantMap>

#include "CorvaneApp/ActivityScreen/ActivityPresentation.hpp"

namespace corvane::app {

QVariantMap activityPresentationVariant(const ActivityPresentation& presentation);
QVariantMap healthTrendGeometryVariant(const HealthTrendGeometry& geometry);

} // namespace corvane::app
