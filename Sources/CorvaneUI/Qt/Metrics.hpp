#pragma once

// The numbers the QML components draw with, computed by the geometry and text helpers so the views
// only bind: `Metrics.progressFillWidth(value, width)`, `Metrics.gradientGlyph(size).cornerRadius`.

#include <QtCore/QObject>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

namespace corvane::ui {

class Metrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Metrics(QObject* parent = nullptr);

    Q_INVOKABLE qreal progressFillWidth(qreal percent, qreal trackWidth) const;
    // {cornerRadius, symbolPointSize, shadowRadius, shadowOffsetY}
    Q_INVOKABLE QVariantMap gradientGlyph(qreal size) const;
    Q_INVOKABLE QVariantMap moduleIconTile(qreal size) const;
    // {cornerRadius, boltWidth, boltHeight, strokeWidth}
    Q_INVOKABLE QVariantMap brandTile(qreal size) const;
    // SVG path data of the bolt in a rectangle of the given size at the origin.
    Q_INVOKABLE QString brandMarkPath(qreal width, qreal height) const;
    // {radius, samples} for the graphical-effects blur that draws a shadow of this blur radius.
    Q_INVOKABLE QVariantMap shadowBlur(qreal shadowRadius) const;
    Q_INVOKABLE qreal symbolFrame(qreal pointSize) const;
};

} // namespace corvane::ui
