#pragma once

// A filled and outlined shape for QML: a rounded rectangle with continuous (or circular) corners, or
// an ellipse. It paints a base colour, then any number of gradient layers, then an outline drawn
// wholly inside the edge, all antialiased and clipped to the shape. Used by panels, cards, tiles,
// buttons and glows.
//
// `fills` is a list of layers, each an object:
//   {type: "solid", color: c}
//   {type: "linear", from: Qt.point(ux, uy), to: Qt.point(ux, uy), stops: [[pos, color], ...]}
//   {type: "radial", center: Qt.point(ux, uy), startRadius: r0, endRadius: r1, stops: [[pos, color], ...],
//    elliptical: true|false}  (elliptical: radii along x, squeezed vertically to the shape's proportions)
// Points of linear and radial layers are unit points of the shape's rectangle; radii are in points.

#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickPaintedItem>

namespace corvane::ui {

class ContinuousShape : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(Kind shape READ shape WRITE setShape NOTIFY appearanceChanged)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY appearanceChanged)
    Q_PROPERTY(bool continuous READ continuous WRITE setContinuous NOTIFY appearanceChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY appearanceChanged)
    Q_PROPERTY(QVariantList fills READ fills WRITE setFills NOTIFY appearanceChanged)
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY appearanceChanged)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY appearanceChanged)

public:
    enum Kind { RoundedRectangle, Ellipse };
    Q_ENUM(Kind)

    explicit ContinuousShape(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    Kind shape() const { return shape_; }
    void setShape(Kind kind);
    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal radius);
    bool continuous() const { return continuous_; }
    void setContinuous(bool on);
    QColor fillColor() const { return fillColor_; }
    void setFillColor(const QColor& color);
    QVariantList fills() const { return fills_; }
    void setFills(const QVariantList& fills);
    QColor strokeColor() const { return strokeColor_; }
    void setStrokeColor(const QColor& color);
    qreal strokeWidth() const { return strokeWidth_; }
    void setStrokeWidth(qreal width);

signals:
    void appearanceChanged();

private:
    template <typename T>
    void assign(T& field, const T& value);

    Kind shape_ = RoundedRectangle;
    qreal cornerRadius_ = 0;
    bool continuous_ = true;
    QColor fillColor_ = Qt::transparent;
    QVariantList fills_;
    QColor strokeColor_ = Qt::transparent;
    qreal strokeWidth_ = 0;
};

} // namespace corvane::ui
