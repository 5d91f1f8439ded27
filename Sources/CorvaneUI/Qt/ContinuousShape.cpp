/*
 * Draws the shape through a texture in the scene graph. A setter changes its field through assign,
 * whose signal schedules an update; Qt then calls updatePaintNode, which picks the texture's size
 * and key and hands the node a function that paints the image. That function calls paint, which
 * builds the outline and takes a brush for each fill layer from brushOf. Plain shapes get a
 * texture just large enough for their corners, so the size in the key is that of the texture and
 * not of the item.
 */
#include "CorvaneUI/Qt/ContinuousShape.hpp"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>
#include <QtGui/QTransform>
#include <QtCore/QDataStream>
#include <QtCore/QIODevice>
#include <QtGui/QImage>
#include <QtQuick/QQuickWindow>

#include <algorithm>
#include <cmath>

#include "CorvaneUI/Geometry/RoundedRect.hpp"
#include "CorvaneUI/Qt/PathConversion.hpp"
#include "CorvaneUI/Qt/ShapeTextureNode.hpp"

namespace corvane::ui {
namespace {

// A colour inside a layer may be a QColor or text, which QColor parses as a name or a # code.
QColor colorOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QColor>()) {
        return value.value<QColor>();
    }
    return QColor(value.toString());
}

// A key absent from the layer gives an invalid QVariant, and only then does the fallback apply.
QPointF unitPointOf(const QVariant& value, QPointF fallback) {
    if (!value.isValid()) {
        return fallback;
    }
    return value.toPointF();
}

void applyStops(QGradient& gradient, const QVariant& stopsValue) {
    const QVariantList stops = stopsValue.toList();
    for (const QVariant& stop : stops) {
        const QVariantList pair = stop.toList();
        // Entries that are not a pair of position and colour are skipped. Positions are clamped
        // because QGradient ignores those outside 0...1.
        if (pair.size() == 2) {
            gradient.setColorAt(std::clamp(pair[0].toDouble(), 0.0, 1.0), colorOf(pair[1]));
        }
    }
    // Components in premultiplied form, so a fade to a transparent stop does not darken on the way.
    gradient.setInterpolationMode(QGradient::ComponentInterpolation);
}

// Builds the brush for one layer, scaling unit points to the box: (0.5, 1) in a box of 200 × 100
// becomes (100, 100). Types other than linear and radial, including a missing one, are painted as
// a solid colour.
QBrush brushOf(const QVariantMap& layer, const QRectF& box) {
    const QString type = layer.value(QStringLiteral("type")).toString();
    const auto at = [&box](QPointF unit) { return QPointF(box.x() + unit.x() * box.width(), box.y() + unit.y() * box.height()); };
    if (type == QLatin1String("linear")) {
        QLinearGradient gradient(at(unitPointOf(layer.value(QStringLiteral("from")), {0.5, 0})),
                                 at(unitPointOf(layer.value(QStringLiteral("to")), {0.5, 1})));
        applyStops(gradient, layer.value(QStringLiteral("stops")));
        return QBrush(gradient);
    }
    if (type == QLatin1String("radial")) {
        const QPointF center = at(unitPointOf(layer.value(QStringLiteral("center")), {0.5, 0.5}));
        const bool elliptical = layer.value(QStringLiteral("elliptical")).toBool() && box.width() > 0;
        // The lower bound keeps the division by endRadius below defined and gives the clamp of
        // startRadius a valid range.
        qreal endRadius = std::max<qreal>(0.01, layer.value(QStringLiteral("endRadius")).toDouble());
        qreal startRadius = std::clamp<qreal>(layer.value(QStringLiteral("startRadius")).toDouble(), 0, endRadius);
        if (elliptical && endRadius > box.width() / 2) {
            // Ends at the shape's edge at the latest, so no rim is left where the shape cuts it off.
            const qreal limit = std::max<qreal>(0.01, box.width() / 2);
            // Both radii shrink by the same factor, so the stops keep their proportions: in a box
            // 100 wide, radii 20 and 80 become 12.5 and 50.
            startRadius *= limit / endRadius;
            endRadius = limit;
        }
        // Centred on the origin because the transform below places it: points are scaled first and
        // moved second, so the squeeze leaves the centre where it is. The first stop lies at
        // startRadius, the last position at endRadius.
        QRadialGradient gradient(QPointF(0, 0), endRadius, QPointF(0, 0), startRadius);
        applyStops(gradient, layer.value(QStringLiteral("stops")));
        QBrush brush(gradient);
        QTransform transform;
        transform.translate(center.x(), center.y());
        if (elliptical) {
            // Squeezed to the shape's proportions, so the glow fades out inside an oblong shape
            // instead of ending at its edge.
            transform.scale(1, box.height() / box.width());
        }
        brush.setTransform(transform);
        return brush;
    }
    return QBrush(colorOf(layer.value(QStringLiteral("color"))));
}

} // namespace

// Without ItemHasContents Qt would not call updatePaintNode. Size changes need their own
// connections, since they do not emit appearanceChanged.
ContinuousShape::ContinuousShape(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
    connect(this, &ContinuousShape::appearanceChanged, this, [this] { update(); });
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

template <typename T>
void ContinuousShape::assign(T& field, const T& value) {
    // Setting an equal value emits nothing, so a binding that yields the same result causes no
    // repaint.
    if (field == value) {
        return;
    }
    field = value;
    emit appearanceChanged();
}

void ContinuousShape::setShape(Kind kind) { assign(shape_, kind); }
void ContinuousShape::setCornerRadius(qreal radius) { assign(cornerRadius_, radius); }
void ContinuousShape::setContinuous(bool on) { assign(continuous_, on); }
void ContinuousShape::setFillColor(const QColor& color) { assign(fillColor_, color); }
void ContinuousShape::setFills(const QVariantList& fills) { assign(fills_, fills); }
void ContinuousShape::setStrokeColor(const QColor& color) { assign(strokeColor_, color); }
void ContinuousShape::setStrokeWidth(qreal width) { assign(strokeWidth_, width); }

bool ContinuousShape::isPlain() const {
    if (shape_ != RoundedRectangle) return false;
    // True for an empty list as well, so a shape with only a base colour and an outline is plain.
    // An unknown type counts as not plain, although brushOf paints it solid.
    return std::all_of(fills_.begin(), fills_.end(), [](const QVariant& layer) {
        const QString type = layer.toMap().value(QStringLiteral("type")).toString();
        return type.isEmpty() || type == QLatin1String("solid");
    });
}

// Holds each property that paint reads. One that paint comes to use later must be written here
// too, or shapes differing in it would have equal keys.
QByteArray ContinuousShape::appearanceKey() const {
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << int(shape_) << cornerRadius_ << continuous_ << fillColor_ << fills_ << strokeColor_ << strokeWidth_;
    return key;
}

// Qt calls this while the GUI thread is blocked, which is why the members can be read directly.
QSGNode* ContinuousShape::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    const QSizeF size(width(), height());
    if (size.width() <= 0 || size.height() <= 0 || !window()) {
        // Returning null leaves the item without a node, so the old one has to be deleted here.
        delete oldNode;
        return nullptr;
    }
    auto* node = static_cast<ShapeTextureNode*>(oldNode);
    if (!node) node = new ShapeTextureNode;
    const qreal ratio = window()->effectiveDevicePixelRatio();
    // Partial pixels round up, but the 0.01 absorbs rounding noise: 100.004 gives 100 pixels, not
    // 101.
    const QSize pixels(std::max(1, int(std::ceil(size.width() * ratio - 0.01))),
                       std::max(1, int(std::ceil(size.height() * ratio - 0.01))));
    ShapeTextureNode::Look look;
    look.key = appearanceKey();
    look.texturePixels = pixels;
    if (isPlain()) {
        // A corner and the edges' first texels keep their size; one texel more than the corner
        // takes in the shape's outline (continuous corners run 1.53 radii along each edge) leaves
        // room for its antialiasing, and the texel after it is the one stretched.
        const qreal limit = std::min(size.width(), size.height()) / 2;
        const qreal radius = std::min(std::max<qreal>(cornerRadius_, 0), limit);
        // The same test as in roundedRectPath, so the corner is measured with the kind of curve
        // that gets drawn.
        const bool smooth = continuous_ && radius * kContinuousCornerExtent <= limit;
        // A continuous radius of 10 at ratio 2 takes 30.6 pixels, so edge is 32 and the texture 65
        // pixels long. Stretching starts at 66, where the texture is shorter than the shape.
        const int edge = int(std::ceil((smooth ? radius * kContinuousCornerExtent : radius) * ratio)) + 1;
        look.stretchX = pixels.width() >= 2 * edge + 2;
        look.stretchY = pixels.height() >= 2 * edge + 2;
        if (look.stretchX) look.texturePixels.setWidth(2 * edge + 1);
        if (look.stretchY) look.texturePixels.setHeight(2 * edge + 1);
        look.shared = true;
    }
    // Appended after the texture size is settled: plain shapes 200 and 300 points wide that both
    // stretch in x then write the same width, while a different ratio still gives another key.
    QDataStream(&look.key, QIODevice::Append) << look.texturePixels.width() << look.texturePixels.height() << ratio;
    node->show(*window(), look, size, ratio, [&] {
        QImage image(look.texturePixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        // Paints over the texture's size in points, not the item's, so the corners keep their
        // radius in a shortened texture.
        paint(&painter, QSizeF(look.texturePixels) / ratio);
        return image;
    });
    return node;
}

// Later steps cover earlier ones: base colour, then the layers in list order, then the outline.
void ContinuousShape::paint(QPainter* painter, QSizeF size) const {
    const Rect box{0, 0, size.width(), size.height()};
    const auto outline = [this](Rect rect, double radius) {
        return toPainterPath(shape_ == Ellipse ? ellipsePath(rect) : roundedRectPath(rect, radius, continuous_));
    };
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QPainterPath shape = outline(box, cornerRadius_);
    painter->setPen(Qt::NoPen);
    if (fillColor_.alpha() > 0) {
        painter->fillPath(shape, fillColor_);
    }
    const QRectF area(0, 0, size.width(), size.height());
    for (const QVariant& layer : fills_) {
        painter->fillPath(shape, brushOf(layer.toMap(), area));
    }
    if (strokeWidth_ > 0 && strokeColor_.alpha() > 0) {
        // The outline lies wholly inside the edge: its centre line follows the shape inset by half
        // its width, with the corner radius reduced to match.
        const double half = strokeWidth_ / 2;
        // A 100 × 40 shape with radius 12 and a stroke of 2 is traced along a 98 × 38 outline with
        // radius 11. An ellipse ignores the radius.
        const QPainterPath inner = outline(insetRect(box, half), std::max(0.0, cornerRadius_ - half));
        QPen pen(strokeColor_, strokeWidth_);
        // Where the reduced radius is 0 the traced corners are sharp, and a miter join keeps their
        // outside square.
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setCapStyle(Qt::FlatCap);
        painter->strokePath(inner, pen);
    }
}

} // namespace corvane::ui
