#include "CorvaneApp/ModuleScreen/UninstallReviewPresentationVariant.hpp"

#include <QtCore/QVariantList>

namespace corvane::app {

namespace {

QString uninstallReviewText(const std::string& text) { return QString::fromStdString(text); }

} // namespace

QVariantMap uninstallReviewVariant(const UninstallReviewPresentation& p) {
    QVariantList stats;
    for (const auto& stat : p.stats) {
        stats.append(QVariantMap{{QStringLiteral("label"), uninstallReviewText(stat.label)},
                                 {QStringLiteral("value"), uninstallReviewText(stat.value)}});
    }
    QVariantList issues;
    for (const auto& issue : p.issues) {
        issues.append(QVariantMap{{QStringLiteral("id"), uninstallReviewText(issue.id)},
                                  {QStringLiteral("symbol"), uninstallReviewText(issue.symbol)},
                                  {QStringLiteral("title"), uninstallReviewText(issue.title)},
                                  {QStringLiteral("detail"), uninstallReviewText(issue.detail)}});
    }
    return {{QStringLiteral("presented"), p.presented},
            {QStringLiteral("reviewID"), uninstallReviewText(p.reviewID)},
            {QStringLiteral("accessibilityLabel"), uninstallReviewText(p.accessibilityLabel)},
            {QStringLiteral("title"), uninstallReviewText(p.title)},
            {QStringLiteral("subtitle"), uninstallReviewText(p.subtitle)},
            {QStringLiteral("totalText"), uninstallReviewText(p.totalText)},
            {QStringLiteral("stats"), stats},
            {QStringLiteral("issues"), issues},
            {QStringLiteral("fileListEyebrow"), uninstallReviewText(p.fileListEyebrow)},
            {QStringLiteral("rowCount"), static_cast<qsizetype>(p.rowSources.size())},
            {QStringLiteral("protectedNote"), uninstallReviewText(p.protectedNote)},
            {QStringLiteral("footerNote"), uninstallReviewText(p.footerNote)},
            {QStringLiteral("cancelTitle"), uninstallReviewText(p.cancelTitle)},
            {QStringLiteral("moveTitle"), uninstallReviewText(p.moveTitle)},
            {QStringLiteral("moveSymbol"), uninstallReviewText(p.moveSymbol)},
            {QStringLiteral("moveEnabled"), p.moveEnabled},
            {QStringLiteral("moveAccessibilityLabel"), uninstallReviewText(p.moveAccessibilityLabel)},
            {QStringLiteral("moveAccessibilityHint"), uninstallReviewText(p.moveAccessibilityHint)}};
}

} // namespace corvane::app
