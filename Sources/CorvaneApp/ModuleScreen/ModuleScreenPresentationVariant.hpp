#pragma once

// A module screen's presentation as QML reads it: one map of texts, flags and numbers, with lists
// of maps for the statistics, metrics and tiles. The page and the results body are their names
// ("edition", "surface"; "list", "progress", "empty"), the sections a list of names in page order,
// and the live card's meter is the shared progress meter's own map.

#include <QtCore/QVariantMap>

#include "CorvaneApp/ModuleScreen/ModuleScreenPresentation.hpp"

namespace corvane::app {

QVariantMap moduleScreenVariant(const ModuleScreenPresentation& presentation);

} // namespace corvane::app
