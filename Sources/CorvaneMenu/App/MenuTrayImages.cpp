#include "CorvaneMenu/App/MenuTrayImages.hpp"

#include <QtGui/QPainter>

#include "CorvaneUI/Qt/BrandStatusImage.hpp"

namespace corvane::menu {

std::vector<QImage> menuTrayImages(const QColor& ink, bool attention) {
    std::vector<QImage> images;
    for (const int size : menuTrayImageSizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setText(QStringLiteral("Description"), QStringLiteral("Corvane"));
        // The bolt fills the height less a pixel each side; it is narrower than high.
        QImage bolt = ui::brandStatusItemImage(size - 2, 1.0, ink);
        bolt.setDevicePixelRatio(1.0);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawImage(QPointF((size - bolt.width()) / 2.0, (size - bolt.height()) / 2.0), bolt);
        if (attention) {
            const qreal diameter = size * 0.42;
            const QRectF dot(size - diameter, 0, diameter, diameter);
            const qreal ring = std::max<qreal>(1.0, size / 16.0);
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawEllipse(dot.adjusted(-ring, -ring, ring, ring));
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setBrush(QColor(0xF0, 0x9A, 0x1A));
            painter.drawEllipse(dot);
        }
        painter.end();
        images.push_back(std::move(image));
    }
    return images;
}

} // namespace corvane::menu
