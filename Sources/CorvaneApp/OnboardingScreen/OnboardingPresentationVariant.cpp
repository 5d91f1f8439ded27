#include "CorvaneApp/OnboardingScreen/OnboardingPresentationVariant.hpp"

#include <QtCore/QString>
#include <QtCore/QVariantList>

namespace corvane::app {

namespace {

QString onboardingText(const std::string& text) { return QString::fromStdString(text); }

template <typename Item, typename Convert>
QVariantList onboardingList(const std::vector<Item>& items, Convert convert) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(items.size()));
    for (const auto& item : items) list.append(convert(item));
    return list;
}

QVariantMap onboardingTint(const OnboardingTint& tint) {
    return {{"group", onboardingText(tint.group)}, {"name", onboardingText(tint.name)}};
}

QVariantMap onboardingButton(const OnboardingButton& b) {
    return {{"title", onboardingText(b.title)},
            {"symbol", onboardingText(b.symbol)},
            {"accessibilityLabel", onboardingText(b.accessibilityLabel)},
            {"accessibilityHint", onboardingText(b.accessibilityHint)}};
}

QVariantMap onboardingItem(const OnboardingItem& item) {
    return {{"icon", onboardingText(item.icon)},
            {"accent", onboardingTint(item.accent)},
            {"title", onboardingText(item.title)},
            {"detail", onboardingText(item.detail)}};
}

QVariantList onboardingItems(const std::vector<OnboardingItem>& items) { return onboardingList(items, onboardingItem); }

QVariantMap onboardingHeaderVariant(const OnboardingHeader& h) {
    return {{"symbol", onboardingText(h.symbol)},     {"accent", onboardingTint(h.accent)},
            {"eyebrow", onboardingText(h.eyebrow)},   {"title", onboardingText(h.title)},
            {"subtitle", onboardingText(h.subtitle)}, {"description", onboardingText(h.description)}};
}

QVariantMap onboardingWelcomeVariant(const OnboardingWelcome& w) {
    return {{"benefits", onboardingItems(w.benefits)},
            {"editionSymbol", onboardingText(w.editionSymbol)},
            {"editionText", onboardingText(w.editionText)},
            {"roadmapHeading", onboardingText(w.roadmapHeading)},
            {"roadmap", onboardingItems(w.roadmap)}};
}

QVariantMap onboardingRow(const OnboardingPermissionRow& r) {
    return {{"id", onboardingText(r.id)},
            {"title", onboardingText(r.title)},
            {"symbol", onboardingText(r.symbol)},
            {"accent", onboardingTint(r.accent)},
            {"pillText", onboardingText(r.pillText)},
            {"pillTone", onboardingText(r.pillTone)},
            {"pillHint", onboardingText(r.pillHint)},
            {"hasRepair", r.hasRepair},
            {"repair", onboardingButton(r.repair)},
            {"dividerAfter", r.dividerAfter}};
}

QVariantMap onboardingPermissionsVariant(const OnboardingPermissions& p) {
    return {{"summary", onboardingText(p.summary)},
            {"progress", p.progress},
            {"refresh", onboardingButton(p.refresh)},
            {"rows", onboardingList(p.rows, onboardingRow)},
            {"emptyText", onboardingText(p.emptyText)},
            {"repairMessage", onboardingText(p.repairMessage)},
            {"blockingText", onboardingText(p.blockingText)},
            {"privacySymbol", onboardingText(p.privacySymbol)},
            {"privacyTitle", onboardingText(p.privacyTitle)},
            {"privacyHint", onboardingText(p.privacyHint)}};
}

QVariantMap onboardingMetric(const OnboardingMetric& m) {
    return {{"label", onboardingText(m.label)},
            {"value", onboardingText(m.value)},
            {"detail", onboardingText(m.detail)},
            {"icon", onboardingText(m.icon)},
            {"accent", onboardingTint(m.accent)}};
}

QVariantMap onboardingReadyVariant(const OnboardingReady& r) {
    return {{"metrics", onboardingList(r.metrics, onboardingMetric)},
            {"depthSymbol", onboardingText(r.depthSymbol)},
            {"depthTitle", onboardingText(r.depthTitle)},
            {"depthHint", onboardingText(r.depthHint)},
            {"editSettings", onboardingButton(r.editSettings)},
            {"modulesHeading", onboardingText(r.modulesHeading)},
            {"modules", onboardingList(r.modules,
                                       [](const OnboardingModuleTile& t) {
                                           return QVariantMap{{"module", onboardingText(t.module)},
                                                              {"title", onboardingText(t.title)}};
                                       })},
            {"localNoteSymbol", onboardingText(r.localNoteSymbol)},
            {"localNote", onboardingText(r.localNote)},
            {"tipsHeading", onboardingText(r.tipsHeading)},
            {"tips", onboardingItems(r.tips)}};
}

QVariantMap onboardingFooterVariant(const OnboardingFooter& f) {
    return {{"showsBack", f.showsBack},
            {"back", onboardingButton(f.back)},
            {"showsOpenDashboard", f.showsOpenDashboard},
            {"openDashboard", onboardingButton(f.openDashboard)},
            {"primary", onboardingButton(f.primary)}};
}

QVariantMap onboardingColumnVariant(const OnboardingColumn& c) {
    QStringList orbiting;
    for (const auto& symbol : c.orbitingSymbols) orbiting.append(onboardingText(symbol));
    return {{"wordmark", onboardingText(c.wordmark)},
            {"tagline", onboardingText(c.tagline)},
            {"title", onboardingText(c.title)},
            {"subtitle", onboardingText(c.subtitle)},
            {"glyph", onboardingText(c.glyph)},
            {"orbitingSymbols", orbiting},
            {"badges", onboardingItems(c.badges)},
            {"accessibilityLabel", onboardingText(c.accessibilityLabel)}};
}

} // namespace

QVariantMap onboardingPresentationVariant(const OnboardingPresentation& p) {
    return {{"step", onboardingText(p.step)},
            {"indicator", onboardingList(p.indicator,
                                         [](const OnboardingIndicatorItem& i) {
                                             return QVariantMap{{"step", onboardingText(i.step)},
                                                                {"label", onboardingText(i.label)},
                                                                {"isCurrent", i.isCurrent},
                                                                {"accessibilityLabel", onboardingText(i.accessibilityLabel)},
                                                                {"accessibilityValue", onboardingText(i.accessibilityValue)}};
                                         })},
            {"skip", onboardingButton(p.skip)},
            {"headers", onboardingList(p.headers, onboardingHeaderVariant)},
            {"welcome", onboardingWelcomeVariant(p.welcome)},
            {"permissions", onboardingPermissionsVariant(p.permissions)},
            {"ready", onboardingReadyVariant(p.ready)},
            {"footer", onboardingFooterVariant(p.footer)},
            {"column", onboardingColumnVariant(p.column)}};
}

} // namespace corvane::app
