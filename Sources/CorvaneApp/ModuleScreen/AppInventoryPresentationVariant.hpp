#pragma once

// The applications section's presentation as QML reads it: one map of texts and flags, the state
// by name ("loading", "empty", "noMatch", "browsing"), the tiles a list of maps and the panel a
// map (empty when nothing is selected). An image's address is "image://appicon/<root>/<path>",
// both percent-encoded, or empty for the "app" symbol.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include "CorvaneApp/ModuleScreen/AppInventoryPresentation.hpp"

namespace corvane::app {

QVariantMap appInventoryVariant(const AppInventoryPresentation& presentation);

// The image provider's name, and the address of an image and the source back from its address.
inline constexpr const char* appIconProviderName = "appicon";
QString appIconAddress(const AppIconSource& source);
AppIconSource appIconSourceFromID(const QString& id);

} // namespace corvane::app
