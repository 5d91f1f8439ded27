#include "CorvaneUI/Qt/Metrics.hpp"

#include "CorvaneUI/Geometry/BrandMark.hpp"
#include "CorvaneUI/Geometry/Metrics.hpp"
#include "CorvaneUI/Qt/PathConversion.hpp"

namespace corvane::ui {
namespace {

QVariantMap glyphMap(const GlyphMetrics& m) {
    return {
        {QStringLiteral("cornerRadius"), m.cornerRadius},
        {QStringLiteral("symbolPointSize"), m.symbolPointSize},
        {QStringLiteral("shadowRadius"), m.shadowRadius},
        {QStringLiteral("shadowOffsetY"), m.shadowOffsetY},
    };
}

} // namespace

Metrics::Metrics(QObject* parent) : QObject(parent) {}

qreal Metrics::progressFillWidth(qreal percent, qreal trackWidth) const {
    return corvane::ui::progressFillWidth(percent, trackWidth);
}

QVariantMap Metrics::gradientGlyph(qreal size) const { return glyphMap(gradientGlyphMetrics(size)); }

QVariantMap Metrics::moduleIconTile(qreal size) const { return glyphMap(moduleIconTileMetrics(size)); }

QVariantMap Metrics::brandTile(qreal size) const {
    const BrandTileMetrics m = brandTileMetrics(size);
    return {
        {QStringLiteral("cornerRadius"), m.cornerRadius},
        {QStringLiteral("boltWidth"), m.bolt.width},
        {QStringLiteral("boltHeight"), m.bolt.height},
        {QStringLiteral("strokeWidth"), m.strokeWidth},
    };
}

QString Metrics::brandMarkPath(qreal width, qreal height) const {
    return toSvgPathData(corvane::ui::brandMarkPath({0, 0, width, height}));
}

QVariantMap Metrics::shadowBlur(qreal shadowRadius) const {
    const RendererBlur blur = rendererBlur(shadowRadius);
    return {{QStringLiteral("radius"), blur.radius}, {QStringLiteral("samples"), blur.samples}};
}

qreal Metrics::symbolFrame(qreal pointSize) const { return symbolFrameForPointSize(pointSize); }

} // namespace corvane::ui
