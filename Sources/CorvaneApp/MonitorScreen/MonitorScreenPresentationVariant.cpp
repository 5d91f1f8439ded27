/*
 * Turns the presenter's records into nested QVariantMap and QVariantList values, with string keys
 * as the contract for whoever reads them. One entry point covers the whole screen and hands each
 * card to a helper; the other covers a single plot, whose coordinates are not part of the screen's
 * map. Both share the text and path converters. The functions keep no state and copy what they
 * read, so a result stays valid after its record is gone.
 */
#include "CorvaneApp/MonitorScreen/MonitorScreenPresentationVariant.hpp"

#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtCore/QVariantList>

namespace corvane::app {
namespace {

// Reads the bytes as UTF-8, which texts such as "—" and "Updated …" need to arrive intact.
QString monitorText(const std::string& text) { return QString::fromStdString(text); }

// These names are compared as text by the reader, so renaming one changes the contract. The switch
// has no default, which lets a compiler warn when a new state is added without a name.
QString monitorCardState(MonitorGraphCardState state) {
    switch (state) {
    case MonitorGraphCardState::graph: return QStringLiteral("graph");
    case MonitorGraphCardState::firstSample: return QStringLiteral("firstSample");
    case MonitorGraphCardState::unavailable: return QStringLiteral("unavailable");
    }
    // Reached only by a value outside the three enumerators; it gives a null string.
    return {};
}

// Lists the points in drawing order. A closed path gets its first point again at the end: three
// points A, B, C become A, B, C, A, while an open path stays A, B, C.
QVariantList monitorPathPoints(const MonitorGraphPath& path) {
    QVariantList points;
    // The extra slot is for the repeated closing point, so that append does not reallocate. The
    // cast is there because the vector's size is unsigned and Qt's is signed.
    points.reserve(static_cast<qsizetype>(path.points.size()) + 1);
    for (const auto& point : path.points) points.append(QPointF(point.x, point.y));
    // The emptiness check must come before front(), which is undefined on an empty vector; an
    // empty closed path therefore gives an empty list.
    if (path.closed && !path.points.empty()) points.append(QPointF(path.points.front().x, path.points.front().y));
    return points;
}

// The index is the card's position in the screen's list, carried along so that a reader can refer
// back to the card it came from.
QVariantMap monitorCardVariant(const MonitorGraphCardPresentation& card, int index) {
    QVariantList values;
    for (const auto& value : card.values) {
        values.append(QVariantMap{{"text", monitorText(value.text)},
                                  {"accent", monitorText(value.accent)},
                                  {"showsDot", value.showsDot},
                                  {"dashed", value.dashed}});
    }
    QVariantList legend;
    for (const auto& entry : card.legend) {
        legend.append(QVariantMap{
            {"label", monitorText(entry.label)}, {"accent", monitorText(entry.accent)}, {"dashed", entry.dashed}});
    }
    // Each key is written whatever the card's state, with unused texts as empty strings, so
    // "state" is what tells a reader which of them apply. The map sorts by key; the order here
    // does not reach the reader.
    return {{"index", index},
            {"title", monitorText(card.title)},
            {"state", monitorCardState(card.state)},
            {"values", values},
            {"trendText", monitorText(card.trendText)},
            {"trendTone", monitorText(card.trendTone)},
            {"axisLabel", monitorText(card.axisLabel)},
            {"unavailableMessage", monitorText(card.unavailableMessage)},
            {"collectingTitle", monitorText(card.collectingTitle)},
            {"collectingDetail", monitorText(card.collectingDetail)},
            {"legend", legend},
            {"footerLeading", monitorText(card.footerLeading)},
            {"footerTrailing", monitorText(card.footerTrailing)},
            {"accessibilityLabel", monitorText(card.accessibilityLabel)},
            {"accessibilitySummary", monitorText(card.accessibilitySummary)}};
}

} // namespace

QVariantMap monitorScreenPresentationVariant(const MonitorScreenPresentation& p) {
    QVariantList tiles;
    for (const auto& tile : p.tiles) {
        tiles.append(QVariantMap{{"label", monitorText(tile.label)},
                                 {"value", monitorText(tile.value)},
                                 {"detail", monitorText(tile.detail)},
                                 {"icon", monitorText(tile.icon)},
                                 {"accent", monitorText(tile.accent)}});
    }
    QVariantList cards;
    // Cards keep the order of p.cards. The presenter builds those one for one from p.cardInputs,
    // so index 2 names the same card in both lists.
    for (std::size_t i = 0; i < p.cards.size(); ++i) cards.append(monitorCardVariant(p.cards[i], static_cast<int>(i)));
    // The card inputs are left out of the map: they stay in the C++ record, where a plot can be
    // made from them.
    return {{"eyebrow", monitorText(p.eyebrow)},
            {"title", monitorText(p.title)},
            {"summary", monitorText(p.summary)},
            {"pauseSymbol", monitorText(p.pauseSymbol)},
            {"pauseText", monitorText(p.pauseText)},
            {"pauseAccessibilityLabel", monitorText(p.pauseAccessibilityLabel)},
            {"pauseAccessibilityHint", monitorText(p.pauseAccessibilityHint)},
            {"readOnlyText", monitorText(p.readOnlyText)},
            {"readOnlyAccessibilityLabel", monitorText(p.readOnlyAccessibilityLabel)},
            {"readOnlyAccessibilityValue", monitorText(p.readOnlyAccessibilityValue)},
            {"livePillText", monitorText(p.livePillText)},
            {"livePillTone", monitorText(p.livePillTone)},
            {"windowLabel", monitorText(p.windowLabel)},
            {"updatedText", monitorText(p.updatedText)},
            {"vitalsEyebrow", monitorText(p.vitalsEyebrow)},
            {"vitalsTitle", monitorText(p.vitalsTitle)},
            {"tiles", tiles},
            {"graphsEyebrow", monitorText(p.graphsEyebrow)},
            {"graphsTitle", monitorText(p.graphsTitle)},
            {"graphsTrailing", monitorText(p.graphsTrailing)},
            {"cards", cards}};
}

QVariantMap monitorGraphPlotVariant(const MonitorGraphPlot& plot) {
    QVariantList grid;
    // Grid lines are horizontal, so one y value describes each of them.
    for (double y : plot.gridLines) grid.append(y);
    QVariantList series;
    for (const auto& s : plot.series) {
        // Line and area are nested lists stored under keys. Appending a point list straight to the
        // series list would splice its points in instead of adding one element.
        series.append(QVariantMap{{"accent", monitorText(s.accent)},
                                  {"dashed", s.dashed},
                                  {"line", monitorPathPoints(s.line)},
                                  {"area", monitorPathPoints(s.area)},
                                  {"endX", s.endDot.x},
                                  {"endY", s.endDot.y}});
    }
    // The plot's own size goes along with the coordinates, so a reader need not assume which
    // canvas they belong to.
    return {{"width", plot.size.width}, {"height", plot.size.height}, {"gridLines", grid}, {"series", series}};
}

} // namespace corvane::app
