#pragma once

// One series of a live graph for QML: the area under the line, filled with a vertical fade from
// `areaTopColor` at the item's top to `areaBottomColor` at its foot, and the line over it (solid, or
// dashed 3 on 2 line widths), both antialiased. Points are in the item's coordinates.
//
// Painted into the item's own image rather than drawn as a shape in a multisampled layer: a graph
// that takes a new sample every few seconds then costs one small repaint and one window frame per
// sample, where a layer's texture would be rendered again and ask for a second frame of the whole
// window each time.

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QVariantList>
#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickPaintedItem>

namespace corvane::ui {

class PlotSeries : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariantList line READ line WRITE setLine NOTIFY appearanceChanged)
    Q_PROPERTY(QVariantList area READ area WRITE setArea NOTIFY appearanceChanged)
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY appearanceChanged)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY appearanceChanged)
    Q_PROPERTY(bool dashed READ dashed WRITE setDashed NOTIFY appearanceChanged)
    Q_PROPERTY(QColor areaTopColor READ areaTopColor WRITE setAreaTopColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor areaBottomColor READ areaBottomColor WRITE setAreaBottomColor NOTIFY appearanceChanged)

public:
    explicit PlotSeries(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    QVariantList line() const { return line_; }
    void setLine(const QVariantList& points);
    QVariantList area() const { return area_; }
    void setArea(const QVariantList& points);
    QColor strokeColor() const { return strokeColor_; }
    void setStrokeColor(const QColor& color);
    qreal strokeWidth() const { return strokeWidth_; }
    void setStrokeWidth(qreal width);
    bool dashed() const { return dashed_; }
    void setDashed(bool on);
    QColor areaTopColor() const { return areaTopColor_; }
    void setAreaTopColor(const QColor& color);
    QColor areaBottomColor() const { return areaBottomColor_; }
    void setAreaBottomColor(const QColor& color);

signals:
    void appearanceChanged();

private:
    template <typename T>
    void assign(T& field, const T& value);

    QVariantList line_;
    QVariantList area_;
    QList<QPointF> linePoints_;
    QList<QPointF> areaPoints_;
    QColor strokeColor_ = Qt::transparent;
    qreal strokeWidth_ = 1;
    bool dashed_ = false;
    QColor areaTopColor_ = Qt::transparent;
    QColor areaBottomColor_ = Qt::transparent;
};

} // namespace corvane::ui
