#include "CorvaneApp/ActivityScreen/ActivityPresentationVariant.hpp"

#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include "CorvaneApp/SharedPresentation/ThemeColorTokenVariant.hpp"
#include "CorvaneApp/SharedPresentation/VariantList.hpp"

namespace corvane::app {

namespace {

QString activityText(const std::string& text) { return QString::fromStdString(text); }
QString activityModuleText(CorvaneModule module) { return QString::fromLatin1(toString(module)); }

QVariantMap activityButtonVariant(const ActivityHeaderButton& b) {
    return {{"symbol", activityText(b.symbol)},
            {"title", activityText(b.title)},
            {"accessibilityLabel", activityText(b.accessibilityLabel)},
            {"accessibilityHint", activityText(b.accessibilityHint)}};
}

QVariantMap activityHealthVariant(const ActivityHealthSection& h) {
    QVariantList scores;
    for (const int score : h.scores) scores.append(score);
    return {{"shown", h.shown},
            {"eyebrow", activityText(h.eyebrow)},
            {"title", activityText(h.title)},
            {"dateText", activityText(h.dateText)},
            {"accent", themeColorVariant(h.accent)},
            {"scoreText", activityText(h.scoreText)},
            {"caption", activityText(h.caption)},
            {"reason", activityText(h.reason)},
            {"deltaShown", h.deltaShown},
            {"deltaNegative", h.deltaNegative},
            {"deltaSymbol", activityText(h.deltaSymbol)},
            {"deltaText", activityText(h.deltaText)},
            {"deltaColor", themeColorVariant(h.deltaColor)},
            {"chartAccessibilityLabel", activityText(h.chartAccessibilityLabel)},
            {"chartAccessibilityValue", activityText(h.chartAccessibilityValue)},
            {"scores", scores}};
}

QVariantMap activityRecommendationsVariant(const ActivityRecommendationsSection& r) {
    return {{"shown", r.shown},
            {"eyebrow", activityText(r.eyebrow)},
            {"title", activityText(r.title)},
            {"trailing", activityText(r.trailing)},
            {"cards", variantList(r.cards,
                                  [](const ActivityRecommendationCard& c) {
                                      return QVariantMap{{"id", activityText(c.id)},
                                                         {"title", activityText(c.title)},
                                                         {"detail", activityText(c.detail)},
                                                         {"module", activityModuleText(c.module)},
                                                         {"moduleTitle", activityText(c.moduleTitle)},
                                                         {"reviewTitle", activityText(c.reviewTitle)},
                                                         {"reviewAccessibilityLabel", activityText(c.reviewAccessibilityLabel)},
                                                         {"reviewAccessibilityHint", activityText(c.reviewAccessibilityHint)},
                                                         {"dismissTitle", activityText(c.dismissTitle)},
                                                         {"dismissAccessibilityLabel", activityText(c.dismissAccessibilityLabel)},
                                                         {"dismissAccessibilityHint", activityText(c.dismissAccessibilityHint)}};
                                  })},
            {"dismissedRows", variantList(r.dismissedRows, [](const ActivityDismissedRow& d) {
                 return QVariantMap{{"id", activityText(d.id)},
                                    {"title", activityText(d.title)},
                                    {"dateText", activityText(d.dateText)},
                                    {"dividerAfter", d.dividerAfter}};
             })}};
}

QVariantList activityPointsVariant(const std::vector<HealthTrendPoint>& points) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(points.size()));
    for (const auto& point : points) list.append(QPointF(point.x, point.y));
    return list;
}

} // namespace

QVariantMap activityPresentationVariant(const ActivityPresentation& p) {
    return {
        {"eyebrow", activityText(p.eyebrow)},
        {"title", activityText(p.title)},
        {"summary", activityText(p.summary)},
        {"exportButton", activityButtonVariant(p.exportButton)},
        {"clearButton", activityButtonVariant(p.clearButton)},
        {"message", activityText(p.message)},
        {"metrics", variantList(p.metrics,
                                [](const ActivityMetricCell& c) {
                                    return QVariantMap{{"label", activityText(c.label)},
                                                       {"value", activityText(c.value)},
                                                       {"detail", activityText(c.detail)},
                                                       {"icon", activityText(c.symbol)},
                                                       {"accent", themeColorVariant(c.accent)}};
                                })},
        {"latestScanShown", p.latestScanShown},
        {"latestScanEyebrow", activityText(p.latestScanEyebrow)},
        {"latestScanTitle", activityText(p.latestScanTitle)},
        {"latestScanDateText", activityText(p.latestScanDateText)},
        {"moduleTiles", variantList(p.moduleTiles,
                                    [](const ActivityModuleTile& t) {
                                        return QVariantMap{{"module", activityModuleText(t.module)},
                                                           {"title", activityText(t.title)},
                                                           {"bytesText", activityText(t.bytesText)},
                                                           {"countText", activityText(t.countText)},
                                                           {"unitText", activityText(t.unitText)}};
                                    })},
        {"health", activityHealthVariant(p.health)},
        {"recommendations", activityRecommendationsVariant(p.recommendations)},
        {"announcementsShown", p.announcementsShown},
        {"announcementsEyebrow", activityText(p.announcementsEyebrow)},
        {"announcementsTitle", activityText(p.announcementsTitle)},
        {"announcements", variantList(p.announcements,
                                      [](const ActivityAnnouncementRow& a) {
                                          return QVariantMap{{"id", activityText(a.id)},
                                                             {"title", activityText(a.title)},
                                                             {"detail", activityText(a.detail)},
                                                             {"dividerAfter", a.dividerAfter}};
                                      })},
        {"eventsShown", p.eventsShown},
        {"eventsEyebrow", activityText(p.eventsEyebrow)},
        {"eventsTitle", activityText(p.eventsTitle)},
        {"events", variantList(p.events,
                               [](const ActivityEventRow& e) {
                                   return QVariantMap{{"id", activityText(e.id)},
                                                      {"symbol", activityText(e.symbol)},
                                                      {"symbolColor", themeColorVariant(e.symbolColor)},
                                                      {"message", activityText(e.message)},
                                                      {"moduleTitle", activityText(e.moduleTitle)},
                                                      {"dateText", activityText(e.dateText)},
                                                      {"dividerAfter", e.dividerAfter}};
                               })},
        {"emptyStateShown", p.emptyStateShown},
        {"emptySymbol", activityText(p.emptySymbol)},
        {"emptyTitle", activityText(p.emptyTitle)},
        {"emptyDetail", activityText(p.emptyDetail)},
        {"emptyActionTitle", activityText(p.emptyActionTitle)},
        {"latestResultsShown", p.latestResultsShown},
        {"latestResultsEyebrow", activityText(p.latestResultsEyebrow)},
        {"latestResultsTitle", activityText(p.latestResultsTitle)},
        {"latestResultsTrailing", activityText(p.latestResultsTrailing)},
        {"latestResultsScopeName", activityText(p.latestResultsScopeName)},
        {"latestResultsMaxRows", p.latestResultsMaxRows},
    };
}

QVariantMap healthTrendGeometryVariant(const HealthTrendGeometry& g) {
    QVariantList guides;
    for (const double y : g.guideYs) guides.append(y);
    return {{"plotWidth", g.plotWidth},
            {"plotHeight", g.plotHeight},
            {"guideYs", guides},
            {"guideStartX", g.guideStartX},
            {"guideEndX", g.guideEndX},
            {"line", activityPointsVariant(g.line)},
            {"area", activityPointsVariant(g.area)},
            {"markers", variantList(g.markers, [](const HealthTrendMarker& m) {
                return QVariantMap{{"x", m.centre.x}, {"y", m.centre.y}, {"diameter", m.diameter}, {"latest", m.latest}};
            })}};
}

} // namespace corvane::app
