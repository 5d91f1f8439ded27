#include "CorvaneApp/AppUpdateInstallSheet/AppUpdateInstallPresentationVariant.hpp"

#include <QtCore/QVariantList>

namespace corvane::app {

namespace {

QString updateText(const std::string& text) { return QString::fromStdString(text); }

} // namespace

QVariantMap appUpdateInstallPresentationVariant(const AppUpdateInstallPresentation& p) {
    QVariantList rows;
    for (const auto& row : p.rows) {
        rows.append(QVariantMap{{QStringLiteral("title"), updateText(row.title)},
                                {QStringLiteral("detail"), updateText(row.detail)},
                                {QStringLiteral("word"), updateText(row.word)},
                                {QStringLiteral("tone"), updateText(row.tone)},
                                {QStringLiteral("symbol"), updateText(row.symbol)},
                                {QStringLiteral("accessibilityLabel"), updateText(row.accessibilityLabel)}});
    }
    QVariantMap banner;
    if (p.banner) {
        banner = {{QStringLiteral("symbol"), updateText(p.banner->symbol)},
                  {QStringLiteral("title"), updateText(p.banner->title)},
                  {QStringLiteral("detail"), updateText(p.banner->detail)},
                  {QStringLiteral("tone"), updateText(p.banner->tone)}};
    }
    return {{QStringLiteral("accessibilityLabel"), updateText(p.accessibilityLabel)},
            {QStringLiteral("title"), updateText(p.title)},
            {QStringLiteral("subtitle"), updateText(p.subtitle)},
            {QStringLiteral("packageKindLabel"), updateText(p.packageKindLabel)},
            {QStringLiteral("currentVersion"), updateText(p.currentVersion)},
            {QStringLiteral("newVersion"), updateText(p.newVersion)},
            {QStringLiteral("versionAccessibilityLabel"), updateText(p.versionAccessibilityLabel)},
            {QStringLiteral("showsProgress"), p.showsProgress},
            {QStringLiteral("statusLine"), updateText(p.statusLine)},
            {QStringLiteral("percentText"), updateText(p.percentText)},
            {QStringLiteral("percentSpoken"), updateText(p.percentSpoken)},
            {QStringLiteral("barFraction"), p.barFraction},
            {QStringLiteral("barComplete"), p.barComplete},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("hasBanner"), p.banner.has_value()},
            {QStringLiteral("banner"), banner},
            {QStringLiteral("footerNote"), updateText(p.footerNote)},
            {QStringLiteral("showsCancel"), p.showsCancel},
            {QStringLiteral("cancelEnabled"), p.cancelEnabled},
            {QStringLiteral("cancelHint"), updateText(p.cancelHint)},
            {QStringLiteral("showsInstall"), p.showsInstall},
            {QStringLiteral("installEnabled"), p.installEnabled},
            {QStringLiteral("installTitle"), updateText(p.installTitle)},
            {QStringLiteral("installHint"), updateText(p.installHint)},
            {QStringLiteral("showsClose"), p.showsClose},
            {QStringLiteral("showsRelaunch"), p.showsRelaunch},
            {QStringLiteral("relaunchTitle"), updateText(p.relaunchTitle)},
            {QStringLiteral("relaunchHint"), updateText(p.relaunchHint)}};
}

} // namespace corvane::app
