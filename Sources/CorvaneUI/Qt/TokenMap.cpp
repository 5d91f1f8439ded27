#include "CorvaneUI/Qt/TokenMap.hpp"

namespace corvane::ui {

TokenMap::TokenMap(QObject* parent) : QQmlPropertyMap(this, parent) {}

QVariant TokenMap::updateValue(const QString& key, const QVariant& input) {
    Q_UNUSED(input);
    return value(key); // keep the token as it is
}

} // namespace corvane::ui
