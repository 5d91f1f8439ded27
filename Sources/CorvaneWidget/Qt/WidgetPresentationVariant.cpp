#include "CorvaneWidget/Qt/WidgetPresentationVariant.hpp"

#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtGui/QColor>

#include "CorvaneUI/Qt/Fonts.hpp"
#include "CorvaneUI/Qt/PathConversion.hpp"

namespace corvane::widget {
namespace {

QString widgetText(const std::string& text) { return QString::fromStdString(text); }

QColor widgetColor(const Rgba& rgba) { return QColor::fromRgbF(float(rgba.red), float(rgba.green), float(rgba.blue), float(rgba.alpha)); }

QVariantMap widgetRingVariant(const HealthRingPresentation& ring) {
    return {{"scoreText", widgetText(ring.scoreText)},
            {"size", ring.size},
            {"lineWidth", ring.lineWidth},
            {"frame", ring.frame},
            {"progress", ring.progress},
            {"showsArc", ring.showsArc},
            {"fontSize", ring.fontSize},
            {"tone", widgetColor(ring.tone)},
            {"track", widgetColor(ring.track)},
            {"text", widgetColor(ring.text)},
            {"accessibilityLabel", widgetText(ring.accessibilityLabel)},
            {"accessibilityValue", widgetText(ring.accessibilityValue)}};
}

QVariantMap widgetBarVariant(const StorageFreeBarPresentation& bar) {
    return {{"width", bar.width},
            {"height", StorageFreeBarPresentation::barHeight},
            {"showsFill", bar.showsFill},
            {"fillWidth", bar.fillWidth},
            {"caption", widgetText(bar.caption)},
            {"track", widgetColor(bar.track)},
            {"fill", widgetColor(bar.fill)},
            {"captionColor", widgetColor(bar.captionColor)},
            {"accessibilityLabel", widgetText(bar.accessibilityLabel)},
            {"accessibilityValue", widgetText(bar.accessibilityValue)}};
}

QVariantMap widgetEmptyVariant(const WidgetEmptyState& empty) {
    return {{"showsBolt", empty.showsBolt},
            {"symbol", widgetText(empty.symbol)},
            {"boltPath", ui::toSvgPathData(empty.bolt)},
            {"title", widgetText(empty.title)},
            {"message", widgetText(empty.message)},
            {"accessibilityLabel", widgetText(empty.accessibilityLabel)},
            {"link", widgetText(empty.link)}};
}

QVariantMap widgetDataVariant(const WidgetDataLayout& data) {
    QVariantList rows;
    for (const auto& row : data.rows) {
        rows.append(QVariantMap{{"id", widgetText(row.id)},
                                {"title", widgetText(row.title)},
                                {"detail", widgetText(row.detail)},
                                {"link", row.link ? widgetText(*row.link) : QString()}});
    }
    return {{"ring", widgetRingVariant(data.ring)},
            {"reclaimedText", widgetText(data.reclaimedText)},
            {"reclaimedFontSize", data.reclaimedFontSize},
            {"reclaimedLabel", widgetText(data.reclaimedLabel)},
            {"bar", widgetBarVariant(data.bar)},
            {"footerText", widgetText(data.footerText)},
            {"link", data.link ? widgetText(*data.link) : QString()},
            {"modulesHeader", widgetText(data.modulesHeader)},
            {"modulesEmptyText", data.modulesEmptyText ? widgetText(*data.modulesEmptyText) : QString()},
            {"rows", rows},
            {"footerSymbol", widgetText(data.footerSymbol)}};
}

} // namespace

QVariantMap widgetPresentationVariant(const WidgetPresentation& p, double pointFactor) {
    const auto& c = p.colors;
    QVariantMap map{
        {"family", QString::fromLatin1(toString(p.family).data(), qsizetype(toString(p.family).size()))},
        {"dark", p.scheme == ColorScheme::dark},
        {"width", p.size.width},
        {"height", p.size.height},
        {"inset", WidgetPresentation::inset},
        {"cornerRadius", WidgetPresentation::cornerRadius},
        {"fontFamily", ui::interfaceFontFamily()},
        {"pointFactor", pointFactor},
        {"colors", QVariantMap{{"canvas", widgetColor(c.canvas)},
                               {"brand", widgetColor(c.brand)},
                               {"inkPrimary", widgetColor(c.inkPrimary)},
                               {"inkSecondary", widgetColor(c.inkSecondary)},
                               {"inkTertiary", widgetColor(c.inkTertiary)},
                               {"track", widgetColor(c.track)}}},
    };
    if (p.empty) map.insert("empty", widgetEmptyVariant(*p.empty));
    if (p.data) map.insert("data", widgetDataVariant(*p.data));
    return map;
}

} // namespace corvane::widget
