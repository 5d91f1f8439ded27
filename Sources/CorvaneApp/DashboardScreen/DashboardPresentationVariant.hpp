#pragma once

// The dashboard's presentation as QML reads it: one map of texts, flags and numbers, with lists of
// maps for the buttons, cards, rows and tiles. Modules are their raw values ("clean"), button
// actions their names ("pause", "resume", "stop", "reviewResults", "scanAgain", "runScan") and
// colours theme tokens {group, name, opacity}.

#include <QtCore/QVariantMap>

#include "CorvaneApp/DashboardScreen/DashboardPresentation.hpp"

namespace corvane::app {

QVariantMap dashboardPresentationVariant(const DashboardPresentation& presentation);

} // namespace corvane::app
