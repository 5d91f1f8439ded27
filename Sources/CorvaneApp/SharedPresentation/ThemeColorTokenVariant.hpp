#pragma once

// A theme colour token as QML reads it: {group, name, opacity}.

#include <QtCore/QVariantMap>

namespace corvane::app {

struct ThemeColorToken;

QVariantMap themeColorVariant(const ThemeColorToken& token);

} // namespace corvane::app
