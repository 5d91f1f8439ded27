#include "CorvaneApp/ModuleScreen/Panels/LocalAIPanelVariant.hpp"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include "CorvaneApp/SharedPresentation/VariantList.hpp"

namespace corvane::app {
namespace {

QString localAIText(const std::string& text) { return QString::fromStdString(text); }

QVariantMap localAISegmentVariant(const LocalAIBarSegment& s) {
    return {{"label", localAIText(s.label)}, {"weight", s.weight}, {"color", localAIText(s.color)}};
}

QVariantMap localAIMapTileVariant(const LocalAIMapProviderTile& t) {
    return {{"title", localAIText(t.title)},
            {"countLine", localAIText(t.countLine)},
            {"purgePolicy", localAIText(t.purgePolicy)},
            {"purgeTone", localAIText(t.purgeTone)},
            {"segments", variantList(t.segments, localAISegmentVariant)},
            {"barAccessibilityLabel", localAIText(t.barAccessibilityLabel)},
            {"subtitle", localAIText(t.subtitle)},
            {"commandPill", localAIText(t.commandPill)},
            {"privatePill", localAIText(t.privatePill)},
            {"accessibilityLabel", localAIText(t.accessibilityLabel)},
            {"accessibilityValue", localAIText(t.accessibilityValue)},
            {"accessibilityHint", localAIText(t.accessibilityHint)}};
}

QVariantMap localAIActionTileVariant(const LocalAIActionTile& t) {
    return {{"candidateID", localAIText(t.candidateID)},
            {"icon", localAIText(t.icon)},
            {"displayName", localAIText(t.displayName)},
            {"sizeLine", localAIText(t.sizeLine)},
            {"safetyLabel", localAIText(t.safetyLabel)},
            {"safetyTone", localAIText(t.safetyTone)},
            {"detail", localAIText(t.detail)},
            {"path", localAIText(t.path)},
            {"revealEnabled", t.revealEnabled},
            {"revealAccessibilityLabel", localAIText(t.revealAccessibilityLabel)},
            {"revealAccessibilityHint", localAIText(t.revealAccessibilityHint)},
            {"primaryTitle", localAIText(t.primaryTitle)},
            {"primarySymbol", localAIText(t.primarySymbol)},
            {"primaryTone", localAIText(t.primaryTone)},
            {"primaryEnabled", t.primaryEnabled},
            {"primaryAccessibilityLabel", localAIText(t.primaryAccessibilityLabel)},
            {"primaryAccessibilityHint", localAIText(t.primaryAccessibilityHint)},
            {"accessibilityLabel", localAIText(t.accessibilityLabel)},
            {"accessibilityValue", localAIText(t.accessibilityValue)},
            {"accessibilityHint", localAIText(t.accessibilityHint)}};
}

QVariantMap localAICacheTileVariant(const LocalAICacheTile& t) {
    return {{"candidateID", localAIText(t.candidateID)},
            {"icon", localAIText(t.icon)},
            {"promptOrWorkspace", t.promptOrWorkspace},
            {"displayName", localAIText(t.displayName)},
            {"sizeLine", localAIText(t.sizeLine)},
            {"pill", localAIText(t.pill)},
            {"pillTone", localAIText(t.pillTone)},
            {"detail", localAIText(t.detail)},
            {"path", localAIText(t.path)},
            {"accessibilityLabel", localAIText(t.accessibilityLabel)},
            {"accessibilityValue", localAIText(t.accessibilityValue)},
            {"accessibilityHint", localAIText(t.accessibilityHint)}};
}

QVariantMap localAIProviderTileVariant(const LocalAIProviderTile& t) {
    QStringList pills;
    for (const auto& pill : t.categoryPills) pills.append(localAIText(pill));
    return {{"provider", localAIText(t.provider)},
            {"countLine", localAIText(t.countLine)},
            {"showsPrivacy", t.showsPrivacy},
            {"largestLine", localAIText(t.largestLine)},
            {"action", localAIText(t.action)},
            {"categoryPills", pills},
            {"accessibilityLabel", localAIText(t.accessibilityLabel)},
            {"accessibilityValue", localAIText(t.accessibilityValue)},
            {"accessibilityHint", localAIText(t.accessibilityHint)}};
}

} // namespace

QVariantMap localAIPanelVariant(const LocalAIPanelPresentation& p) {
    const auto& map = p.map;
    return {
        {"shown", p.shown},
        {"providerCountText", localAIText(p.providerCountText)},
        {"stats", variantList(p.stats,
                              [](const LocalAIStatItem& s) {
                                  return QVariantMap{{"label", localAIText(s.label)},
                                                     {"value", localAIText(s.value)},
                                                     {"detail", localAIText(s.detail)},
                                                     {"tone", localAIText(s.tone)}};
                              })},
        {"map", QVariantMap{{"trailing", localAIText(map.trailing)},
                            {"segments", variantList(map.segments, localAISegmentVariant)},
                            {"legend", variantList(map.legend,
                                                   [](const LocalAIMapLegendRow& r) {
                                                       return QVariantMap{{"title", localAIText(r.title)},
                                                                          {"countLine", localAIText(r.countLine)},
                                                                          {"sizeText", localAIText(r.sizeText)},
                                                                          {"color", localAIText(r.color)}};
                                                   })},
                            {"tiles", variantList(map.tiles, localAIMapTileVariant)}}},
        {"queueTrailing", localAIText(p.queueTrailing)},
        {"queue", variantList(p.queue, localAIActionTileVariant)},
        {"providerTiles", variantList(p.providerTiles, localAIProviderTileVariant)},
        {"showsCacheReview", p.showsCacheReview},
        {"cacheTrailing", localAIText(p.cacheTrailing)},
        {"cacheTiles", variantList(p.cacheTiles, localAICacheTileVariant)},
    };
}

} // namespace corvane::app
