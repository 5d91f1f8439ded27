#pragma once

// The numbers the QML components draw with, computed by the geometry and text helpers so the views
// only bind: `Metrics.progressFillWidth(value, width)`, `Metrics.gradientGlyph(size).cornerRadius`.

#include <QtCore/QObject>
#include <QtCore/QStringList>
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

    // Size bar: segment widths for weights in a bar of `width`, and its spoken value.
    Q_INVOKABLE QVariantList treemapWidths(const QVariantList& weights, qreal width) const;
    Q_INVOKABLE QString treemapAccessibilityValue(const QStringList& labels, const QVariantList& weights) const;
    Q_INVOKABLE QString treemapAccessibilityLabel() const;

    // Motion: {animating, resting, duration, delay} of a busy bar (durations in milliseconds).
    Q_INVOKABLE QVariantMap glideBar(int index, qreal maxHeight) const;
    Q_INVOKABLE qreal glideBarSpacing(qreal barWidth) const;
    // {diameter, x, y} of aura glow i (its centre) in an area.
    Q_INVOKABLE QVariantMap auraGlow(int index, qreal width, qreal height, bool drifted) const;
    Q_INVOKABLE qreal ringTrimEnd(qreal progress) const;
    // SVG path data of the gauge's arc (round ends) in a square of `size`, centred on the circle
    // inscribed in it, over `fraction` of a turn clockwise from the top.
    Q_INVOKABLE QString ringArcPath(qreal size, qreal lineWidth, qreal fraction) const;
    Q_INVOKABLE qreal hoverShadowRadius(qreal lift) const;

    // Tone and style tables: colour references as {group, name} for Theme[group][name].
    Q_INVOKABLE QVariantMap statToneColor(const QString& tone) const;
    Q_INVOKABLE QVariantMap pillColors(const QString& tone) const;
    Q_INVOKABLE QVariantMap buttonLook(const QString& style, const QString& tone) const;

    // Accessibility texts; absent optional texts are passed as undefined or null.
    Q_INVOKABLE QString statAccessibleValue(const QString& value, const QVariant& detail) const;
    Q_INVOKABLE QString sidebarAccessibilityValue(bool selected, const QVariant& badge) const;
    Q_INVOKABLE QString sidebarAccessibilityHint(const QString& title) const;
    Q_INVOKABLE QString metricMosaicAccessibilityValue(const QString& value, const QString& detail) const;
    Q_INVOKABLE QString metricTileAccessibilityLabel(const QString& label, const QString& value) const;
    Q_INVOKABLE QString emptyStateActionHint() const;

    // Card grids (minimum 250, or 320 for the wider tool cards; spacing 12).
    Q_INVOKABLE int gridColumnCount(qreal available, bool toolCards) const;
    Q_INVOKABLE qreal gridColumnWidth(qreal available, bool toolCards) const;

    // Form controls and the modal sheet: each look as a map of its fields (colours as {group, name}
    // references; the sheet's backdrop as {light, dark} colours), and what the controls compute.
    Q_INVOKABLE QVariantMap focusRing() const;
    Q_INVOKABLE qreal controlDisabledOpacity() const;
    Q_INVOKABLE QVariantMap switchLook() const;
    Q_INVOKABLE QVariantMap segmentedLook() const;
    Q_INVOKABLE QVariantMap menuLook() const;
    Q_INVOKABLE QVariantMap stepperLook() const;
    Q_INVOKABLE QVariantMap textFieldLook() const;
    Q_INVOKABLE QVariantMap disclosureLook() const;
    Q_INVOKABLE QVariantMap spinnerLook() const;
    Q_INVOKABLE QVariantMap sheetLook() const;
    Q_INVOKABLE QString controlAccessibleDescription(const QString& value, const QString& hint) const;
    Q_INVOKABLE QString switchAccessibilityValue(bool on) const;
    Q_INVOKABLE QVariantList segmentWidths(const QVariantList& contentWidths, qreal available, bool equal) const;
    // The value a stepper press moves to, or undefined when the press would leave the range.
    Q_INVOKABLE QVariant stepperTarget(qreal value, qreal minimum, qreal maximum, qreal step, bool up) const;
};

} // namespace corvane::ui
