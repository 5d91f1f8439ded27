/*
 * Paints the bolt into a new transparent image whose pixel size comes from the metrics in points
 * and the device pixel ratio.
 */
#include "CorvaneUI/Qt/BrandStatusImage.hpp"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

#include "CorvaneUI/Geometry/BrandMark.hpp"
#include "CorvaneUI/Qt/PathConversion.hpp"

namespace corvane::ui {

QImage brandStatusItemImage(qreal height, qreal devicePixelRatio, const QColor& color) {
    const StatusImageMetrics metrics = brandStatusImageMetrics(height);
    const qreal ratio = (std::isfinite(devicePixelRatio) && devicePixelRatio > 0) ? devicePixelRatio : 1.0;
    // Rounded up so the last partial pixel is kept: 18 points at 1.25 are 22.5, hence 23 pixels.
    // The minimum of 1 avoids a null image, which QPainter cannot paint on.
    const int pixelWidth = std::max(1, static_cast<int>(std::ceil(metrics.size.width * ratio)));
    const int pixelHeight = std::max(1, static_cast<int>(std::ceil(metrics.size.height * ratio)));
    QImage image(pixelWidth, pixelHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Set before the painter is opened, so that drawing takes coordinates in points.
    image.setDevicePixelRatio(ratio);
    image.setText(QStringLiteral("Description"), QStringLiteral("Corvane"));

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPainterPath bolt = toPainterPath(brandMarkPath({0, 0, metrics.size.width, metrics.size.height}));
    painter.fillPath(bolt, color);
    QPen pen(color, metrics.strokeWidth);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.strokePath(bolt, pen);
    return image;
}

} // namespace corvane::ui
