#include "CorvaneApp/ModuleScreen/Panels/SiliconHealthPresentationVariant.hpp"

#include <QtCore/QVariantList>

#include "CorvaneApp/ModuleScreen/Panels/SiliconHealthPresenter.hpp"

namespace corvane::app {
namespace {

QString siliconVariantText(const std::string& text) { return QString::fromStdString(text); }

} // namespace

QVariantMap siliconHealthPresentationVariant(const SiliconHealthPresentation& p) {
    QVariantList stats;
    for (const auto& stat : p.stats) {
        stats.append(QVariantMap{{"label", siliconVariantText(stat.label)},
                                 {"value", siliconVariantText(stat.value)},
                                 {"detail", siliconVariantText(stat.detail)},
                                 {"tone", siliconVariantText(stat.tone)}});
    }
    QVariantList planLines;
    for (const auto& line : p.planLines) planLines.append(siliconVariantText(line));
    QVariantList rows;
    for (const auto& row : p.rows) {
        rows.append(QVariantMap{{"candidateID", siliconVariantText(row.candidateID)},
                                {"name", siliconVariantText(row.name)},
                                {"control", siliconVariantText(row.control)},
                                {"localAIWorkload", row.localAIWorkload},
                                {"sizeText", siliconVariantText(row.sizeText)},
                                {"percentText", siliconVariantText(row.percentText)},
                                {"hasQuitButton", row.hasQuitButton},
                                {"quitTitle", siliconVariantText(row.quitTitle)},
                                {"quitEnabled", row.quitEnabled},
                                {"quitAccessibilityLabel", siliconVariantText(row.quitAccessibilityLabel)},
                                {"accessibilityLabel", siliconVariantText(row.accessibilityLabel)},
                                {"accessibilityValue", siliconVariantText(row.accessibilityValue)},
                                {"showsHairline", row.showsHairline}});
    }
    return {{"eyebrow", siliconVariantText(p.eyebrow)},
            {"title", siliconVariantText(p.title)},
            {"hasSwapCandidate", p.hasSwapCandidate},
            {"stats", stats},
            {"planTitle", siliconVariantText(p.planTitle)},
            {"planSymbol", siliconVariantText(p.planSymbol)},
            {"planAccessibilityLabel", siliconVariantText(p.planAccessibilityLabel)},
            {"planBody", siliconVariantText(p.planBody)},
            {"showsTrendLine", p.showsTrendLine},
            {"trendLine", siliconVariantText(p.trendLine)},
            {"planLines", planLines},
            {"contributorsTitle", siliconVariantText(p.contributorsTitle)},
            {"contributorsCount", siliconVariantText(p.contributorsCount)},
            {"contributorsAccessibilityLabel", siliconVariantText(p.contributorsAccessibilityLabel)},
            {"contributorsAccessibilityValue", siliconVariantText(p.contributorsAccessibilityValue)},
            {"contributorsEmptyText", siliconVariantText(p.contributorsEmptyText)},
            {"localAIPill", siliconVariantText(p.localAIPill)},
            {"quitSymbol", siliconVariantText(p.quitSymbol)},
            {"quitAccessibilityHint", siliconVariantText(p.quitAccessibilityHint)},
            {"rows", rows}};
}

} // namespace corvane::app
