#include "MenuPopoverPresentationVariant.hpp"

#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtCore/QVariantList>

namespace corvane::menu {

namespace {

QString variantText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QVariantMap variantColor(const ColorRef& color) {
    return {{"group", variantText(ui::toString(color.group))}, {"name", variantText(color.name)}};
}

QString variantFooterAction(MenuFooterAction action) {
    switch (action) {
    case MenuFooterAction::openMainApp: return QStringLiteral("openMainApp");
    case MenuFooterAction::refresh: return QStringLiteral("refresh");
    case MenuFooterAction::quit: return QStringLiteral("quit");
    }
    return {};
}

template <typename Item, typename Convert>
QVariantList variantList(const std::vector<Item>& items, Convert convert) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(items.size()));
    for (const auto& item : items) list.append(convert(item));
    return list;
}

QVariantList variantPoints(const MonitorGraphPath& path) {
    QVariantList points = variantList(path.points, [](const MonitorGraphPoint& p) { return QPointF(p.x, p.y); });
    if (path.closed && !path.points.empty()) points.append(QPointF(path.points.front().x, path.points.front().y));
    return points;
}

QVariantMap variantEmptyBlock(const std::optional<MenuEmptyBlock>& block) {
    if (!block) return {{"shown", false}, {"icon", QString()}, {"title", QString()}, {"detail", QString()}};
    return {{"shown", true},
            {"icon", variantText(block->icon)},
            {"title", variantText(block->title)},
            {"detail", variantText(block->detail)}};
}

QVariantMap variantSectionLabel(const MenuSectionLabel& label) {
    return {{"text", variantText(label.text)},
            {"hasBadge", label.badge.has_value()},
            {"badge", variantText(label.badge.value_or(""))},
            {"accessibilityLabel", variantText(label.accessibilityLabel)}};
}

QVariantMap variantGraph(const MenuGraph& graph) {
    const MenuGraphBar bar = graph.placeholder.value_or(MenuGraphBar{});
    const MonitorGraphPoint marker = graph.marker.value_or(MonitorGraphPoint{});
    return {{"metric", variantText(toString(graph.metric))},
            {"width", graph.size.width},
            {"height", graph.size.height},
            {"accent", variantColor(graph.accent)},
            {"baselineY", graph.baselineY},
            {"placeholder", graph.placeholder.has_value()},
            {"bar", QVariantMap{{"x", bar.x}, {"y", bar.y}, {"width", bar.width}, {"height", bar.height},
                                {"cornerRadius", bar.cornerRadius}}},
            {"line", variantPoints(graph.line)},
            {"area", variantPoints(graph.area)},
            {"hasMarker", graph.marker.has_value()},
            {"markerX", marker.x},
            {"markerY", marker.y},
            {"accessibilityLabel", variantText(graph.accessibilityLabel)},
            {"accessibilityValue", variantText(graph.accessibilityValue)}};
}

QVariantMap variantMonitorRow(const MenuMonitorRow& row) {
    return {{"id", variantText(row.id)},
            {"symbol", variantText(row.symbol)},
            {"tint", variantColor(row.tint)},
            {"title", variantText(row.title)},
            {"value", variantText(row.value)},
            {"valueColor", variantColor(row.valueColor)},
            {"detail", variantText(row.detail)},
            {"hasGraph", row.graph.has_value()},
            {"graph", row.graph ? variantGraph(*row.graph) : QVariantMap()},
            {"accessibilityText", variantText(row.accessibilityText)}};
}

QVariantMap variantAlertRow(const MenuAlertRow& row) {
    return {{"id", variantText(row.id)},
            {"symbol", variantText(row.symbol)},
            {"tint", variantColor(row.tint)},
            {"softFill", variantColor(row.softFill)},
            {"title", variantText(row.title)},
            {"detail", variantText(row.detail)},
            {"action", row.action ? variantText(toString(*row.action)) : QString()},
            {"accessibilityLabel", variantText(row.accessibilityLabel)},
            {"accessibilityHint", variantText(row.accessibilityHint)}};
}

QVariantMap variantSchedule(const MenuScheduleRow& row) {
    return {{"symbol", variantText(row.symbol)},
            {"symbolColor", variantColor(row.symbolColor)},
            {"title", variantText(row.title)},
            {"value", variantText(row.value)},
            {"valueColor", variantColor(row.valueColor)},
            {"detail", variantText(row.detail)},
            {"accessibilityText", variantText(row.accessibilityText)}};
}

QVariantMap variantPrimaryButton(const std::optional<MenuPrimaryButton>& button) {
    const MenuPrimaryButton b = button.value_or(MenuPrimaryButton{});
    return {{"shown", button.has_value()},
            {"cancels", b.cancels},
            {"icon", variantText(b.icon)},
            {"title", variantText(b.title)},
            {"enabled", b.enabled},
            {"tooltip", variantText(b.tooltip)},
            {"accessibilityLabel", variantText(b.accessibilityLabel)},
            {"accessibilityHint", variantText(b.accessibilityHint)}};
}

QVariantMap variantActionButton(const MenuActionButton& b) {
    return {{"action", variantText(toString(b.action))},
            {"icon", variantText(b.icon)},
            {"title", variantText(b.title)},
            {"enabled", b.enabled},
            {"tooltip", variantText(b.tooltip)},
            {"accessibilityLabel", variantText(b.accessibilityLabel)},
            {"accessibilityHint", variantText(b.accessibilityHint)},
            {"unavailableReason", variantText(b.unavailableReason)}};
}

} // namespace

QVariantMap menuPopoverPresentationVariant(const MenuPopoverPresentation& p) {
    const MenuNote note = p.note.value_or(MenuNote{});
    return {
        {"wordmark", variantText(p.wordmark)},
        {"statusLine", variantText(p.statusLine)},
        {"healthPill", QVariantMap{{"symbol", variantText(p.healthPill.symbol)},
                                   {"text", variantText(p.healthPill.text)},
                                   {"tint", variantColor(p.healthPill.tint)},
                                   {"softFill", variantColor(p.healthPill.softFill)},
                                   {"accessibilityLabel", variantText(p.healthPill.accessibilityLabel)}}},
        {"hasScore", p.scoreText.has_value()},
        {"scoreText", variantText(p.scoreText.value_or(""))},
        {"scoreCaption", variantText(p.scoreCaption)},
        {"scoreAccessibilityLabel", variantText(p.scoreAccessibilityLabel)},
        {"note", QVariantMap{{"shown", p.note.has_value()},
                             {"icon", variantText(note.icon)},
                             {"text", variantText(note.text)},
                             {"tint", variantColor(note.tint)}}},
        {"loading", p.loading},
        {"loadingText", variantText(p.loadingText)},
        {"loadingAccessibilityLabel", variantText(p.loadingAccessibilityLabel)},
        {"monitorRows", variantList(p.monitorRows, variantMonitorRow)},
        {"monitorsEmpty", variantEmptyBlock(p.monitorsEmpty)},
        {"schedule", variantSchedule(p.schedule)},
        {"alertsLabel", variantSectionLabel(p.alertsLabel)},
        {"alerts", variantList(p.alerts, variantAlertRow)},
        {"alertsEmpty", variantEmptyBlock(p.alertsEmpty)},
        {"activityLabel", variantSectionLabel(p.activityLabel)},
        {"activity", variantList(p.activity, [](const std::string& line) { return QVariant(variantText(line)); })},
        {"activityEmpty", variantEmptyBlock(p.activityEmpty)},
        {"primaryButton", variantPrimaryButton(p.primaryButton)},
        {"actionButtons", variantList(p.actionButtons, variantActionButton)},
        {"actionsEmpty", variantEmptyBlock(p.actionsEmpty)},
        {"actionsHint", variantText(p.actionsHint)},
        {"footer", variantList(p.footer,
                               [](const MenuFooterButton& b) {
                                   return QVariantMap{{"action", variantFooterAction(b.action)},
                                                      {"icon", variantText(b.icon)},
                                                      {"title", variantText(b.title)}};
                               })},
    };
}

} // namespace corvane::menu
