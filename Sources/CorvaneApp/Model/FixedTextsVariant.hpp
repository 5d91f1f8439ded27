#pragma once

// A screen's fixed texts (key and text pairs from its presenter) as the map QML binds them from.

#include <QtCore/QVariantMap>

#include <string>
#include <utility>
#include <vector>

namespace corvane::app {

inline QVariantMap fixedTextsVariant(const std::vector<std::pair<std::string, std::string>>& texts) {
    QVariantMap map;
    for (const auto& [key, text] : texts) map.insert(QString::fromStdString(key), QString::fromStdString(text));
    return map;
}

} // namespace corvane::app
