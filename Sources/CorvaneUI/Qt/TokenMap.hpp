#pragma once

// A property map that QML reads by token name (Theme.palette.brand) and cannot write: tokens are
// fixed values; only the theme replaces them when the appearance changes.

#include <QtQml/QQmlPropertyMap>

namespace corvane::ui {

class TokenMap final : public QQmlPropertyMap {
    Q_OBJECT
public:
    explicit TokenMap(QObject* parent = nullptr);

protected:
    QVariant updateValue(const QString& key, const QVariant& input) override;
};

} // namespace corvane::ui
