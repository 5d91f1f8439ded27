#pragma once

// A presentation's list as QML reads it: each item converted, in order.

#include <QtCore/QVariantList>

#include <vector>

namespace corvane::app {

template <typename Item, typename Convert>
QVariantList variantList(const std::vector<Item>& items, Convert convert) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(items.size()));
    for (const auto& item : items) list.append(convert(item));
    return list;
}

} // namespace corvane::app
