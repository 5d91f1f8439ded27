#include "CorvaneApp/DashboardScreen/DashboardPresentationVariant.hpp"

#include <QtCore/QString>
#include <QtCore/QVariantList>

#include "CorvaneApp/SharedPresentation/ThemeColorTokenVariant.hpp"
#include "CorvaneApp/SharedPresentation/VariantList.hpp"

namespace corvane::app {

namespace {

QString dashboardText(const std::string& text) { return QString::fromStdString(text); }
QString dashboardModuleText(CorvaneModule module) { return QString::fromLatin1(toString(module)); }

QString dashboardActionName(DashboardButtonAction action) {
    switch (action) {
    case DashboardButtonAction::pause: return QStringLiteral("pause");
    case DashboardButtonAction::resume: return QStringLiteral("resume");
    case DashboardButtonAction::stop: return QStringLiteral("stop");
    case DashboardButtonAction::reviewResults: return QStringLiteral("reviewResults");
    case DashboardButtonAction::scanAgain: return QStringLiteral("scanAgain");
    case DashboardButtonAction::runScan: return QStringLiteral("runScan");
    }
    return {};
}

} // namespace

QVariantMap dashboardPresentationVariant(const DashboardPresentation& p) {
    const auto& orb = p.orb;
    return {
        {"eyebrow", dashboardText(p.eyebrow)},
        {"title", dashboardText(p.title)},
        {"summary", dashboardText(p.summary)},
        {"heroEyebrow", dashboardText(p.heroEyebrow)},
        {"heroPulse", p.heroPulse},
        {"timingLine", dashboardText(p.timingLine)},
        {"headline", dashboardText(p.headline)},
        {"heroAccessibilityLabel", dashboardText(p.heroAccessibilityLabel)},
        {"heroAccessibilityValue", dashboardText(p.heroAccessibilityValue)},
        {"orb", QVariantMap{{"fill", orb.fill},
                            {"fillFollows", orb.fillFollows},
                            {"numeralAnimated", orb.numeralAnimated},
                            {"score", orb.score},
                            {"numeralText", dashboardText(orb.numeralText)},
                            {"caption", dashboardText(orb.caption)},
                            {"statusWord", dashboardText(orb.statusWord)},
                            {"statusPaused", orb.statusPaused}}},
        {"buttons", variantList(p.buttons,
                                [](const DashboardButton& b) {
                                    return QVariantMap{{"action", dashboardActionName(b.action)},
                                                       {"primary", b.primary},
                                                       {"symbol", dashboardText(b.symbol)},
                                                       {"title", dashboardText(b.title)},
                                                       {"enabled", b.enabled},
                                                       {"accessibilityLabel", dashboardText(b.accessibilityLabel)},
                                                       {"accessibilityHint", dashboardText(b.accessibilityHint)}};
                                })},
        {"storeMosaic", p.storeMosaic},
        {"metricCards", variantList(p.metricCards,
                                    [](const DashboardMetricCard& c) {
                                        return QVariantMap{{"module", dashboardModuleText(c.module)},
                                                           {"title", dashboardText(c.title)},
                                                           {"icon", dashboardText(c.icon)},
                                                           {"value", dashboardText(c.value)},
                                                           {"detail", dashboardText(c.detail)},
                                                           {"accessibilityValue", dashboardText(c.accessibilityValue)},
                                                           {"accessibilityHint", dashboardText(c.accessibilityHint)}};
                                    })},
        {"recommendationsEyebrow", dashboardText(p.recommendationsEyebrow)},
        {"recommendationsTitle", dashboardText(p.recommendationsTitle)},
        {"recommendationsTrailing", dashboardText(p.recommendationsTrailing)},
        {"recommendationRows",
         variantList(p.recommendationRows,
                     [](const DashboardRecommendationRow& r) {
                         return QVariantMap{{"module", dashboardModuleText(r.module)},
                                            {"title", dashboardText(r.title)},
                                            {"moduleTitle", dashboardText(r.moduleTitle)},
                                            {"accessibilityValue", dashboardText(r.accessibilityValue)},
                                            {"accessibilityHint", dashboardText(r.accessibilityHint)},
                                            {"dividerAfter", r.dividerAfter}};
                     })},
        {"allClearTitle", dashboardText(p.allClearTitle)},
        {"allClearDetail", dashboardText(p.allClearDetail)},
        {"statusEyebrow", dashboardText(p.statusEyebrow)},
        {"statusTitle", dashboardText(p.statusTitle)},
        {"statusTiles", variantList(p.statusTiles,
                                    [](const DashboardStatusTile& t) {
                                        return QVariantMap{{"label", dashboardText(t.label)},
                                                           {"value", dashboardText(t.value)},
                                                           {"symbol", dashboardText(t.symbol)},
                                                           {"accessibilityHint", dashboardText(t.accessibilityHint)},
                                                           {"detail", dashboardText(t.detail)}};
                                    })},
        {"careEyebrow", dashboardText(p.careEyebrow)},
        {"careTitle", dashboardText(p.careTitle)},
        {"careTrailing", dashboardText(p.careTrailing)},
        {"careTiles", variantList(p.careTiles,
                                  [](const DashboardCareTile& t) {
                                      return QVariantMap{{"module", dashboardModuleText(t.module)},
                                                         {"title", dashboardText(t.title)},
                                                         {"countText", dashboardText(t.countText)},
                                                         {"countColor", themeColorVariant(t.countColor)},
                                                         {"dotColor", themeColorVariant(t.dotColor)},
                                                         {"detail", dashboardText(t.detail)},
                                                         {"accessibilityLabel", dashboardText(t.accessibilityLabel)},
                                                         {"accessibilityValue", dashboardText(t.accessibilityValue)},
                                                         {"accessibilityHint", dashboardText(t.accessibilityHint)}};
                                  })},
    };
}

} // namespace corvane::app
