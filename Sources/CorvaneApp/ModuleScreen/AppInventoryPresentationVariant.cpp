#include "CorvaneApp/ModuleScreen/AppInventoryPresentationVariant.hpp"

#include <QtCore/QUrl>
#include <QtCore/QVariantList>

namespace corvane::app {

namespace {

QString inventoryText(const std::string& text) { return QString::fromStdString(text); }

QString inventoryStateName(AppInventoryState state) {
    switch (state) {
    case AppInventoryState::loading: return QStringLiteral("loading");
    case AppInventoryState::empty: return QStringLiteral("empty");
    case AppInventoryState::noMatch: return QStringLiteral("noMatch");
    case AppInventoryState::browsing: return QStringLiteral("browsing");
    }
    return QStringLiteral("empty");
}

QVariantMap inventoryPanelVariant(const AppInventoryPanel& panel) {
    QVariantList pills;
    for (const auto& pill : panel.pills) {
        pills.append(QVariantMap{{QStringLiteral("text"), inventoryText(pill.text)},
                                 {QStringLiteral("tone"), inventoryText(pill.tone)}});
    }
    QVariantList rows;
    for (const auto& row : panel.rows) {
        rows.append(QVariantMap{{QStringLiteral("label"), inventoryText(row.label)},
                                {QStringLiteral("value"), inventoryText(row.value)}});
    }
    return {{QStringLiteral("path"), inventoryText(panel.path)},
            {QStringLiteral("name"), inventoryText(panel.name)},
            {QStringLiteral("versionText"), inventoryText(panel.versionText)},
            {QStringLiteral("publisherText"), inventoryText(panel.publisherText)},
            {QStringLiteral("icon"), appIconAddress(panel.icon)},
            {QStringLiteral("pills"), pills},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("note"), inventoryText(panel.note)},
            {QStringLiteral("uninstallTitle"), inventoryText(panel.uninstallTitle)},
            {QStringLiteral("uninstallEnabled"), panel.uninstallEnabled},
            {QStringLiteral("uninstallAccessibilityLabel"), inventoryText(panel.uninstallAccessibilityLabel)},
            {QStringLiteral("uninstallAccessibilityHint"), inventoryText(panel.uninstallAccessibilityHint)},
            {QStringLiteral("accessibilityLabel"), inventoryText(panel.accessibilityLabel)}};
}

} // namespace

QString appIconAddress(const AppIconSource& source) {
    if (!source.present()) return {};
    return QStringLiteral("image://") + QLatin1String(appIconProviderName) + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(source.root))) + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(source.path)));
}

AppIconSource appIconSourceFromID(const QString& id) {
    const auto slash = id.indexOf(QLatin1Char('/'));
    if (slash < 0) return {};
    return {QUrl::fromPercentEncoding(id.left(slash).toUtf8()).toStdString(),
            QUrl::fromPercentEncoding(id.mid(slash + 1).toUtf8()).toStdString()};
}

QVariantMap appInventoryVariant(const AppInventoryPresentation& presentation) {
    QVariantList tiles;
    tiles.reserve(static_cast<qsizetype>(presentation.tiles.size()));
    for (const auto& tile : presentation.tiles) {
        tiles.append(QVariantMap{{QStringLiteral("path"), inventoryText(tile.path)},
                                 {QStringLiteral("name"), inventoryText(tile.name)},
                                 {QStringLiteral("sizeText"), inventoryText(tile.sizeText)},
                                 {QStringLiteral("selected"), tile.selected},
                                 {QStringLiteral("icon"), appIconAddress(tile.icon)},
                                 {QStringLiteral("accessibilityValue"), inventoryText(tile.accessibilityValue)}});
    }
    const auto& p = presentation;
    return {{QStringLiteral("state"), inventoryStateName(p.state)},
            {QStringLiteral("eyebrow"), inventoryText(p.eyebrow)},
            {QStringLiteral("title"), inventoryText(p.title)},
            {QStringLiteral("refreshTitle"), inventoryText(p.refreshTitle)},
            {QStringLiteral("refreshEnabled"), p.refreshEnabled},
            {QStringLiteral("refreshAccessibilityLabel"), inventoryText(p.refreshAccessibilityLabel)},
            {QStringLiteral("loadingText"), inventoryText(p.loadingText)},
            {QStringLiteral("loadingAccessibilityLabel"), inventoryText(p.loadingAccessibilityLabel)},
            {QStringLiteral("uninstallStatusText"), inventoryText(p.uninstallStatusText)},
            {QStringLiteral("emptySymbol"), inventoryText(p.emptySymbol)},
            {QStringLiteral("emptyTitle"), inventoryText(p.emptyTitle)},
            {QStringLiteral("emptyDetail"), inventoryText(p.emptyDetail)},
            {QStringLiteral("emptyActionTitle"), inventoryText(p.emptyActionTitle)},
            {QStringLiteral("searchPlaceholder"), inventoryText(p.searchPlaceholder)},
            {QStringLiteral("showsClearButton"), p.showsClearButton},
            {QStringLiteral("clearAccessibilityLabel"), inventoryText(p.clearAccessibilityLabel)},
            {QStringLiteral("countText"), inventoryText(p.countText)},
            {QStringLiteral("showsMeasuring"), p.showsMeasuring},
            {QStringLiteral("measuringText"), inventoryText(p.measuringText)},
            {QStringLiteral("measuringAccessibilityLabel"), inventoryText(p.measuringAccessibilityLabel)},
            {QStringLiteral("listAccessibilityLabel"), inventoryText(p.listAccessibilityLabel)},
            {QStringLiteral("tileAccessibilityHint"), inventoryText(p.tileAccessibilityHint)},
            {QStringLiteral("tiles"), tiles},
            {QStringLiteral("panel"), p.panel ? inventoryPanelVariant(*p.panel) : QVariantMap()}};
}

} // namespace corvane::app
