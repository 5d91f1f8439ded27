#include "CorvaneApp/ReviewViews/ReviewPresentationVariant.hpp"

#include <QtCore/QString>

#include "CorvaneApp/SharedPresentation/VariantList.hpp"

namespace corvane::app {

namespace {

QString reviewText(const std::string& text) { return QString::fromStdString(text); }

QVariantList reviewStrings(const std::vector<std::string>& items) {
    return variantList(items, [](const std::string& text) { return QVariant(reviewText(text)); });
}

QVariantMap reviewTileVariant(const ResultGroupTilePresentation& tile) {
    return {{"id", reviewText(tile.id)},
            {"module", reviewText(tile.module)},
            {"title", reviewText(tile.title)},
            {"detail", reviewText(tile.detail)},
            {"pillLabel", reviewText(tile.pillLabel)},
            {"pillTone", reviewText(tile.pillTone)},
            {"itemsText", reviewText(tile.itemsText)},
            {"sizeText", reviewText(tile.sizeText)},
            {"accessibilityLabel", reviewText(tile.accessibilityLabel)},
            {"accessibilityValue", reviewText(tile.accessibilityValue)},
            {"accessibilityHint", reviewText(tile.accessibilityHint)}};
}

QVariantMap reviewRowVariant(const ResultRowPresentation& row) {
    return {{"id", reviewText(row.id)},
            {"name", reviewText(row.name)},
            {"detail", reviewText(row.detail)},
            {"module", reviewText(row.module)},
            {"moduleTitle", reviewText(row.moduleTitle)},
            {"safetyLabel", reviewText(row.safetyLabel)},
            {"safetyTone", reviewText(row.safetyTone)},
            {"sizeText", reviewText(row.sizeText)},
            {"accessibilityLabel", reviewText(row.accessibilityLabel)},
            {"accessibilityValue", reviewText(row.accessibilityValue)},
            {"revealShown", row.revealShown},
            {"revealAccessibilityLabel", reviewText(row.revealAccessibilityLabel)},
            {"compareShown", row.compareShown},
            {"compareEnabled", row.compareEnabled},
            {"compareAccessibilityLabel", reviewText(row.compareAccessibilityLabel)},
            {"primaryKind", QString::fromLatin1(toString(row.primaryKind))},
            {"primaryOperation", QString::fromLatin1(toString(row.primaryOperation))},
            {"primary", reviewButtonVariant(row.primary)},
            {"dividerAfter", row.dividerAfter}};
}

} // namespace

QVariantMap reviewButtonVariant(const ReviewButton& button) {
    return {{"title", reviewText(button.title)},
            {"symbol", reviewText(button.symbol)},
            {"style", reviewText(button.style)},
            {"tone", reviewText(button.tone)},
            {"enabled", button.enabled},
            {"accessibilityLabel", reviewText(button.accessibilityLabel)},
            {"accessibilityValue", reviewText(button.accessibilityValue)},
            {"accessibilityHint", reviewText(button.accessibilityHint)}};
}

QVariantMap scanIssuesPanelVariant(const ScanIssuesPanelPresentation& panel) {
    return {{"eyebrow", reviewText(panel.eyebrow)},
            {"title", reviewText(panel.title)},
            {"countText", reviewText(panel.countText)},
            {"rows", variantList(panel.rows,
                                 [](const ScanIssueRowPresentation& row) {
                                     return QVariantMap{{"id", reviewText(row.id)},
                                                        {"message", reviewText(row.message)},
                                                        {"recovery", reviewText(row.recovery)},
                                                        {"moduleTitle", reviewText(row.moduleTitle)},
                                                        {"accessibilityLabel", reviewText(row.accessibilityLabel)},
                                                        {"dividerAfter", row.dividerAfter}};
                                 })},
            {"overflowText", reviewText(panel.overflowText)}};
}

QVariantMap scanProgressMeterVariant(const ScanProgressMeterPresentation& meter) {
    return {{"fraction", meter.fraction},
            {"barColor", reviewText(meter.barColor)},
            {"accessibilityLabel", reviewText(meter.accessibilityLabel)},
            {"accessibilityValue", reviewText(meter.accessibilityValue)}};
}

QVariantMap resultsActionPanelVariant(const ResultsActionPanelPresentation& panel) {
    return {{"eyebrow", reviewText(panel.eyebrow)},
            {"nextActionSummary", reviewText(panel.nextActionSummary)},
            {"message", reviewText(panel.message)},
            {"safeButton", reviewButtonVariant(panel.safeButton)},
            {"batchButton", reviewButtonVariant(panel.batchButton)},
            {"stats", variantList(panel.stats,
                                  [](const ResultsActionStat& stat) {
                                      return QVariantMap{{"label", reviewText(stat.label)},
                                                         {"value", reviewText(stat.value)},
                                                         {"detail", reviewText(stat.detail)},
                                                         {"tone", reviewText(stat.tone)},
                                                         {"accessibilityValue", reviewText(stat.accessibilityValue)}};
                                  })},
            {"accessibilityLabel", reviewText(panel.accessibilityLabel)},
            {"accessibilityValue", reviewText(panel.accessibilityValue)}};
}

QVariantMap resultsListVariant(const ResultsListPresentation& p) {
    return {{"accessibilityLabel", reviewText(p.accessibilityLabel)},
            {"accessibilityValue", reviewText(p.accessibilityValue)},
            {"overviewShown", p.overviewShown},
            {"overviewEyebrow", reviewText(p.overviewEyebrow)},
            {"overviewLine", reviewText(p.overviewLine)},
            {"totalSize", reviewText(p.totalSize)},
            {"tiles", variantList(p.tiles, reviewTileVariant)},
            {"groupPagerShown", p.groupPagerShown},
            {"groupDisplaySummary", reviewText(p.groupDisplaySummary)},
            {"showMoreGroupsShown", p.showMoreGroupsShown},
            {"showMoreGroupsAccessibilityValue", reviewText(p.showMoreGroupsAccessibilityValue)},
            {"groupedSummaryPillShown", p.groupedSummaryPillShown},
            {"nextVisibleGroupCount", p.nextVisibleGroupCount},
            {"columns", reviewStrings(p.columns)},
            {"rows", variantList(p.rows, reviewRowVariant)},
            {"footerShown", p.footerShown},
            {"rowDisplaySummary", reviewText(p.rowDisplaySummary)},
            {"showNextShown", p.showNextShown},
            {"showNextTitle", reviewText(p.showNextTitle)},
            {"showNextAccessibilityValue", reviewText(p.showNextAccessibilityValue)},
            {"useGroupsPillShown", p.useGroupsPillShown},
            {"nextVisibleRowCount", p.nextVisibleRowCount}};
}

} // namespace corvane::app
