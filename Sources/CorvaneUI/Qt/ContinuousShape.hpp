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
//
// A shape costs little to show: a plain one (solid layers and the outline) shares a small corner
// texture with every shape of the same look (ShapeTextureNode); only gradients and ellipses are
// painted at their whole size.

#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>
#include <QtCore/QByteArray>
#include <QtQuick/QQuickItem>

namespace corvane::ui {

class ContinuousShape : public QQuickItem {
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

    // Paints the shape as it shows over a rectangle of `size` points.
    void paint(QPainter* painter, QSizeF size) const;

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

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    // Whether the shape is the same all along its straight edges (solid layers on a rounded
    // rectangle), so that its middle can be stretched.
    bool isPlain() const;
    // What the shape looks like, apart from its size: the key of its texture.
    QByteArray appearanceKey() const;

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
