#include "CorvaneApp/ModuleScreen/ModuleScreenPresentationVariant.hpp"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include "CorvaneApp/ReviewViews/ReviewPresentationVariant.hpp"
#include "CorvaneApp/ReviewViews/ScanWidgetsPresenter.hpp"
#include "CorvaneApp/SharedPresentation/VariantList.hpp"

namespace corvane::app {

namespace {

QString moduleText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QVariantMap moduleStatVariant(const ModuleHeroStat& stat) {
    return {{"title", moduleText(stat.title)},   {"valueText", moduleText(stat.valueText)},
            {"counted", stat.counted},           {"count", static_cast<double>(stat.count)},
            {"detail", moduleText(stat.detail)}, {"tone", moduleText(stat.tone)},
            {"accessibilityValue", moduleText(stat.accessibilityValue)}};
}

QVariantMap moduleLiveVariant(const ModuleLiveStatus& live) {
    return {{"stateLabel", moduleText(live.stateLabel)},
            {"stageText", moduleText(live.stageText)},
            {"percentText", moduleText(live.percentText)},
            {"detail", moduleText(live.detail)},
            {"workText", moduleText(live.workText)},
            {"meter", scanProgressMeterVariant(ScanWidgetsPresenter::progressMeter(live.fraction, live.paused))},
            {"metrics", variantList(live.metrics,
                                    [](const ModuleScanMetric& metric) {
                                        return QVariant(QVariantMap{{"caption", moduleText(metric.caption)},
                                                                    {"value", moduleText(metric.value)}});
                                    })},
            {"cancelTitle", moduleText(live.cancelTitle)},
            {"cancelEnabled", live.cancelEnabled},
            {"cancelAccessibilityLabel", moduleText(live.cancelAccessibilityLabel)},
            {"cancelAccessibilityHint", moduleText(live.cancelAccessibilityHint)},
            {"accessibilityLabel", moduleText(live.accessibilityLabel)},
            {"accessibilityValue", moduleText(live.accessibilityValue)}};
}

QVariantMap moduleTileVariant(const ModuleWorkflowTile& tile) {
    return {{"toolID", moduleText(tile.toolID)},
            {"icon", moduleText(tile.icon)},
            {"title", moduleText(tile.title)},
            {"detail", moduleText(tile.detail)},
            {"kind", moduleText(tile.kind)},
            {"kindPill", moduleText(tile.kindPill)},
            {"kindTone", moduleText(tile.kindTone)},
            {"accessibilityLabel", moduleText(tile.accessibilityLabel)},
            {"accessibilityValue", moduleText(tile.accessibilityValue)},
            {"accessibilityHint", moduleText(tile.accessibilityHint)}};
}

QVariantMap moduleDatabaseVariant(const ModuleDatabaseTile& tile) {
    return {{"id", moduleText(tile.id)},
            {"symbol", moduleText(tile.symbol)},
            {"title", moduleText(tile.title)},
            {"freshnessLabel", moduleText(tile.freshnessLabel)},
            {"freshnessTone", moduleText(tile.freshnessTone)},
            {"versionText", moduleText(tile.versionText)},
            {"itemsText", moduleText(tile.itemsText)},
            {"message", moduleText(tile.message)},
            {"accessibilityValue", moduleText(tile.accessibilityValue)}};
}

QVariantMap moduleResultsVariant(const ModuleResults& results) {
    const auto& block = results.progress;
    const auto& empty = results.empty;
    return {{"eyebrow", moduleText(results.eyebrow)},
            {"title", moduleText(results.title)},
            {"trailing", moduleText(results.trailing)},
            {"showsIssues", results.showsIssues},
            {"issuesTitle", moduleText(results.issuesTitle)},
            {"body", moduleText(toString(results.body))},
            {"scopeName", moduleText(results.scopeName)},
            {"progress", QVariantMap{{"title", moduleText(block.title)},
                                     {"detail", moduleText(block.detail)},
                                     {"workText", moduleText(block.workText)},
                                     {"pillText", moduleText(block.pillText)},
                                     {"pillTone", moduleText(block.pillTone)},
                                     {"accessibilityLabel", moduleText(block.accessibilityLabel)},
                                     {"accessibilityValue", moduleText(block.accessibilityValue)}}},
            {"empty", QVariantMap{{"icon", moduleText(empty.icon)},
                                  {"title", moduleText(empty.title)},
                                  {"detail", moduleText(empty.detail)},
                                  {"actionTitle", moduleText(empty.actionTitle)}}}};
}

} // namespace

QVariantMap moduleScreenVariant(const ModuleScreenPresentation& p) {
    QStringList sections;
    for (const auto section : p.sections) sections.append(moduleText(toString(section)));
    const auto& hero = p.hero;
    const auto& banner = p.banner;
    const auto& button = p.scanButton;
    return {
        {"module", moduleText(toString(p.module))},
        {"page", moduleText(toString(p.page))},
        {"eyebrow", moduleText(p.eyebrow)},
        {"title", moduleText(p.title)},
        {"editionHeadline", moduleText(p.editionHeadline)},
        {"editionDetail", moduleText(p.editionDetail)},
        {"scanButton", QVariantMap{{"symbol", moduleText(button.symbol)},
                                   {"title", moduleText(button.title)},
                                   {"enabled", button.enabled},
                                   {"accessibilityLabel", moduleText(button.accessibilityLabel)},
                                   {"accessibilityHint", moduleText(button.accessibilityHint)}}},
        {"sections", sections},
        {"banner", QVariantMap{{"toolID", moduleText(banner.toolID)},
                               {"pill", moduleText(banner.pill)},
                               {"name", moduleText(banner.name)},
                               {"purpose", moduleText(banner.purpose)},
                               {"matchLine", moduleText(banner.matchLine)},
                               {"exitHelp", moduleText(banner.exitHelp)},
                               {"exitAccessibilityLabel", moduleText(banner.exitAccessibilityLabel)}}},
        {"hero", QVariantMap{{"eyebrow", moduleText(hero.eyebrow)},
                             {"headline", moduleText(hero.headline)},
                             {"stats", variantList(hero.stats, [](const auto& s) { return QVariant(moduleStatVariant(s)); })},
                             {"accessibilityLabel", moduleText(hero.accessibilityLabel)},
                             {"accessibilityValue", moduleText(hero.accessibilityValue)}}},
        {"live", moduleLiveVariant(p.live)},
        {"workflowEyebrow", moduleText(p.workflowEyebrow)},
        {"workflowTitle", moduleText(p.workflowTitle)},
        {"workflowTrailing", moduleText(p.workflowTrailing)},
        {"workflowTiles", variantList(p.workflowTiles, [](const auto& t) { return QVariant(moduleTileVariant(t)); })},
        {"databaseEyebrow", moduleText(p.databaseEyebrow)},
        {"databaseTitle", moduleText(p.databaseTitle)},
        {"databaseRefreshTitle", moduleText(p.databaseRefreshTitle)},
        {"databaseRefreshAccessibilityLabel", moduleText(p.databaseRefreshAccessibilityLabel)},
        {"databaseRefreshAccessibilityHint", moduleText(p.databaseRefreshAccessibilityHint)},
        {"databaseTiles", variantList(p.databaseTiles, [](const auto& t) { return QVariant(moduleDatabaseVariant(t)); })},
        {"results", moduleResultsVariant(p.results)},
        {"loadsAppInventoryOnAppear", p.loadsAppInventoryOnAppear},
        {"uninstallSheetPresented", p.uninstallSheetPresented},
        {"updateSheet", QVariantMap{{"presented", p.updateSheet.presented},
                                    {"hasInstaller", p.updateSheet.hasInstaller},
                                    {"missingInstallerText", moduleText(p.updateSheet.missingInstallerText)},
                                    {"closeTitle", moduleText(p.updateSheet.closeTitle)}}},
    };
}

} // namespace corvane::app
