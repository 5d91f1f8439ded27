#pragma once

// The settings screen's presentation as QML reads it: one map per block of texts, flags and
// numbers, with lists of maps for rows, tiles and choices. Colours are theme tokens {group, name};
// buttons {title, symbol, accessibilityLabel, accessibilityHint}; pickers {choices: [{value,
// title}], currentValue, accessibilityLabel, accessibilityValue, accessibilityHint}. A list
// editor's `entries` is the presentation's shared SettingsEntryList, which QML reads through a
// SettingsEntryListModel.

#include <QtCore/QVariantMap>

#include "CorvaneApp/SettingsScreen/SettingsPresentation.hpp"

namespace corvane::app {

QVariantMap settingsPresentationVariant(const SettingsPresentation& presentation);

// Adds "account", "exclusions" and "menuAlerts" (SettingsFilterVariant.cpp).
void addSettingsFilterVariants(const SettingsPresentation& presentation, QVariantMap& value);

} // namespace corvane::app
