#pragma once

// The local AI panel's presentation as the QML value its views bind to: maps and lists with the
// presentation's field names.

#include <QtCore/QVariantMap>

#include "CorvaneApp/ModuleScreen/Panels/LocalAIPanelPresentation.hpp"

namespace corvane::app {

QVariantMap localAIPanelVariant(const LocalAIPanelPresentation& presentation);

} // namespace corvane::app
