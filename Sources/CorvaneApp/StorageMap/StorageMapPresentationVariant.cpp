#include "CorvaneApp/StorageMap/StorageMapPresentationVariant.hpp"

#include <QtCore/QString>

#include "CorvaneApp/StorageMap/StorageMapScene.hpp"

namespace corvane::app {

namespace {

QString storageMapText(const std::string& text) { return QString::fromStdString(text); }

QVariantMap storageMapColor(const ui::Rgba& color) {
    return {{"r", color.red}, {"g", color.green}, {"b", color.blue}, {"a", color.alpha}};
}

QString storageMapPhaseName(StorageMapPhase phase) {
    switch (phase) {
    case StorageMapPhase::building: return QStringLiteral("building");
    case StorageMapPhase::built: return QStringLiteral("built");
    case StorageMapPhase::notBuilt: break;
    }
    return QStringLiteral("notBuilt");
}

QVariantList storageMapStyleOptions() {
    QVariantList options;
    for (const auto style : {StorageMapGraphicStyle::treemap, StorageMapGraphicStyle::sunburst}) {
        options.append(QVariantMap{{"value", QString::fromLatin1(toString(style))},
                                   {"title", QString::fromLatin1(title(style))}});
    }
    return options;
}

} // namespace

QVariantMap storageMapPresentationVariant(const StorageMapPresentation& p) {
    QVariantList legend;
    for (const auto& swatch : p.legend) {
        legend.append(QVariantMap{{"label", storageMapText(swatch.label)}, {"color", storageMapColor(swatch.color)}});
    }
    QVariantList crumbs;
    for (const auto& crumb : p.crumbs) {
        crumbs.append(QVariantMap{{"path", storageMapText(crumb.path)},
                                  {"name", storageMapText(crumb.name)},
                                  {"current", crumb.current},
                                  {"accessibilityLabel", storageMapText(crumb.accessibilityLabel)}});
    }
    return {
        {"phase", storageMapPhaseName(p.phase)},
        {"legend", legend},
        {"legendAccessibilityValue", storageMapText(p.legendAccessibilityValue)},
        {"styleTitle", storageMapText(p.styleTitle)},
        {"styleOptions", storageMapStyleOptions()},
        {"rebuildEnabled", p.rebuildEnabled},
        {"emptyDetail", storageMapText(p.emptyDetail)},
        {"crumbs", crumbs},
        {"backEnabled", p.backEnabled},
        {"totalSizeText", storageMapText(p.totalSizeText)},
        {"totalAccessibilityLabel", storageMapText(p.totalAccessibilityLabel)},
        {"hasVisibleChildren", p.hasVisibleChildren},
        {"accessibilitySummary", storageMapText(p.accessibilitySummary)},
        {"listAccessibilityLabel", storageMapText(p.listAccessibilityLabel)},
    };
}

QVariantList storageMapRowsVariant(const std::vector<StorageMapListRow>& rows) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(rows.size()));
    for (const auto& row : rows) {
        list.append(QVariantMap{{"path", storageMapText(row.path)},
                                {"name", storageMapText(row.name)},
                                {"detail", storageMapText(row.detail)},
                                {"isDirectory", row.isDirectory},
                                {"isAggregate", row.isAggregate},
                                {"accessibilityLabel", storageMapText(row.accessibilityLabel)}});
    }
    return list;
}

QVariantList storageMapLabelsVariant(const StorageMapGraphic& graphic) {
    QVariantList list;
    const bool tiles = graphic.style == StorageMapGraphicStyle::treemap;
    for (const auto& item : graphic.items) {
        if (!item.showsName) continue;
        list.append(QVariantMap{{"path", storageMapText(item.path)},
                                {"name", storageMapText(item.displayName)},
                                {"sizeText", storageMapText(item.sizeText)},
                                {"showsSize", item.showsSize},
                                {"x", item.labelX},
                                {"y", item.labelY},
                                {"width", item.labelWidth},
                                {"tile", tiles}});
    }
    return list;
}

QVariantList storageMapAccessibleItemsVariant(const StorageMapGraphic& graphic) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(graphic.items.size()));
    for (const auto& item : graphic.items) {
        const auto box = StorageMapScene::bounds(graphic, item);
        list.append(QVariantMap{{"path", storageMapText(item.path)},
                                {"accessibilityLabel", storageMapText(item.accessibilityLabel)},
                                {"accessibilityHint", storageMapText(item.accessibilityHint)},
                                {"isDirectory", item.isDirectory},
                                {"x", box.x},
                                {"y", box.y},
                                {"width", box.width},
                                {"height", box.height}});
    }
    return list;
}

QVariantMap storageMapCentreVariant(const StorageMapGraphic& graphic) {
    if (!graphic.centre) return {{"present", false}};
    const auto& c = *graphic.centre;
    return {{"present", true},
            {"path", storageMapText(c.path)},
            {"name", storageMapText(c.name)},
            {"sizeText", storageMapText(c.sizeText)},
            {"x", c.centreX},
            {"y", c.centreY},
            {"diameter", c.diameter},
            {"accessibilityLabel", storageMapText(c.accessibilityLabel)}};
}

QVariantMap storageMapFooterVariant(const StorageMapFooter& f) {
    return {
        {"hasSelection", f.hasSelection},
        {"prompt", storageMapText(f.prompt)},
        {"promptHint", storageMapText(f.promptHint)},
        {"sizeText", storageMapText(f.sizeText)},
        {"name", storageMapText(f.name)},
        {"selectionAccessibilityValue", storageMapText(f.selectionAccessibilityValue)},
        {"revealTitle", storageMapText(f.revealTitle)},
        {"revealAccessibilityLabel", storageMapText(f.revealAccessibilityLabel)},
        {"revealHint", storageMapText(f.revealHint)},
        {"reviewTitle", storageMapText(f.reviewTitle)},
        {"reviewEnabled", f.reviewEnabled},
        {"reviewAccessibilityLabel", storageMapText(f.reviewAccessibilityLabel)},
        {"reviewAccessibilityValue", storageMapText(f.reviewAccessibilityValue)},
        {"reviewHint", storageMapText(f.reviewHint)},
        {"blockedText", f.blockedText ? storageMapText(*f.blockedText) : QString()},
        {"statusMessage", f.statusMessage ? storageMapText(*f.statusMessage) : QString()},
    };
}

} // namespace corvane::app
