#include "CorvaneUI/Qt/PlotSeries.hpp"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPen>
#include <QtGui/QPolygonF>

namespace corvane::ui {
namespace {

QList<QPointF> pointsOf(const QVariantList& values) {
    QList<QPointF> points;
    points.reserve(values.size());
    for (const QVariant& value : values) points.append(value.toPointF());
    return points;
}

} // namespace

PlotSeries::PlotSeries(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &PlotSeries::appearanceChanged, this, [this] { update(); });
}

template <typename T>
void PlotSeries::assign(T& field, const T& value) {
    if (field == value) return;
    field = value;
    emit appearanceChanged();
}

void PlotSeries::setLine(const QVariantList& points) {
    if (line_ == points) return;
    linePoints_ = pointsOf(points);
    assign(line_, points);
}

void PlotSeries::setArea(const QVariantList& points) {
    if (area_ == points) return;
    areaPoints_ = pointsOf(points);
    assign(area_, points);
}

void PlotSeries::setStrokeColor(const QColor& color) { assign(strokeColor_, color); }
void PlotSeries::setStrokeWidth(qreal width) { assign(strokeWidth_, width); }
void PlotSeries::setDashed(bool on) { assign(dashed_, on); }
void PlotSeries::setAreaTopColor(const QColor& color) { assign(areaTopColor_, color); }
void PlotSeries::setAreaBottomColor(const QColor& color) { assign(areaBottomColor_, color); }

void PlotSeries::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (areaPoints_.size() >= 3 && (areaTopColor_.alpha() > 0 || areaBottomColor_.alpha() > 0)) {
        QLinearGradient fade(0, 0, 0, height());
        fade.setColorAt(0, areaTopColor_);
        fade.setColorAt(1, areaBottomColor_);
        // Premultiplied, so a fade towards a fainter stop does not darken on the way.
        fade.setInterpolationMode(QGradient::ComponentInterpolation);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fade);
        painter->drawPolygon(QPolygonF(areaPoints_));
    }
    if (linePoints_.size() >= 2 && strokeWidth_ > 0 && strokeColor_.alpha() > 0) {
        QPen pen(strokeColor_, strokeWidth_);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::FlatCap);
        if (dashed_) pen.setDashPattern({3, 2});
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPolyline(QPolygonF(linePoints_));
    }
}

} // namespace corvane::ui
