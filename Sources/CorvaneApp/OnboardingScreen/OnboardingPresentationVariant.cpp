/*
 * Turns a finished onboarding presentation into nested maps and lists that QML reads by key. The
 * one exported function, at the end, hands each block to its own converter, and those share the
 * small converters for text, tint, button and item, so a button or an item has the same keys
 * wherever it appears. Wording, visibility and order are decided before this point, and the code
 * here only changes the form. The keys are plain strings that the compiler cannot check against
 * their readers: renaming a struct field leaves its key alone, and a changed key must be changed
 * in the QML too.
 */
#include "CorvaneApp/OnboardingScreen/OnboardingPresentationVariant.hpp"

#include <QtCore/QString>
#include <QtCore/QVariantList>

#include "CorvaneApp/SharedPresentation/VariantList.hpp"

namespace corvane::app {

namespace {

// fromStdString decodes the bytes as UTF-8, which matters because several texts contain an em
// dash.
QString onboardingText(const std::string& text) { return QString::fromStdString(text); }

// The colour stays a token pair, for instance group "palette" with name "violet"; nothing is
// resolved to a real colour here.
QVariantMap onboardingTint(const OnboardingTint& tint) {
    return {{"group", onboardingText(tint.group)}, {"name", onboardingText(tint.name)}};
}

// The four keys are present even for a button that is not to be shown, so a reader must test the
// matching flag (hasRepair, showsBack) and not whether the map exists. The symbol may be empty, as
// it is for "Skip setup".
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

// Serves the benefits, the roadmap, the tips and the column's badges, so a key added to the item
// converter reaches all four.
QVariantList onboardingItems(const std::vector<OnboardingItem>& items) { return variantList(items, onboardingItem); }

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

// pillTone is a bare token name such as "danger", while accent is a {group, name} map, so the two
// cannot be read the same way. dividerAfter comes ready-made from the presenter, which spares QML
// from working out which row is last.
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

// progress goes over as a number from 0 to 100, not as a fraction of 1. emptyText is sent even
// when there are rows; the reader chooses between them by looking at rows.
QVariantMap onboardingPermissionsVariant(const OnboardingPermissions& p) {
    return {{"summary", onboardingText(p.summary)},
            {"progress", p.progress},
            {"refresh", onboardingButton(p.refresh)},
            {"rows", variantList(p.rows, onboardingRow)},
            {"emptyText", onboardingText(p.emptyText)},
            {"repairMessage", onboardingText(p.repairMessage)},
            {"blockingText", onboardingText(p.blockingText)},
            {"privacySymbol", onboardingText(p.privacySymbol)},
            {"privacyTitle", onboardingText(p.privacyTitle)},
            {"privacyHint", onboardingText(p.privacyHint)}};
}

// The value is finished text such as "75%" or "4", meant for display and not for arithmetic.
QVariantMap onboardingMetric(const OnboardingMetric& m) {
    return {{"label", onboardingText(m.label)},
            {"value", onboardingText(m.value)},
            {"detail", onboardingText(m.detail)},
            {"icon", onboardingText(m.icon)},
            {"accent", onboardingTint(m.accent)}};
}

QVariantMap onboardingReadyVariant(const OnboardingReady& r) {
    return {{"metrics", variantList(r.metrics, onboardingMetric)},
            {"depthSymbol", onboardingText(r.depthSymbol)},
            {"depthTitle", onboardingText(r.depthTitle)},
            {"depthHint", onboardingText(r.depthHint)},
            {"editSettings", onboardingButton(r.editSettings)},
            {"modulesHeading", onboardingText(r.modulesHeading)},
            {"modules", variantList(r.modules,
                                    [](const OnboardingModuleTile& t) {
                                        // The map type is spelled out because a lambda with no
                                        // declared return type cannot return a bare braced list.
                                        return QVariantMap{{"module", onboardingText(t.module)},
                                                           {"title", onboardingText(t.title)}};
                                    })},
            {"localNoteSymbol", onboardingText(r.localNoteSymbol)},
            {"localNote", onboardingText(r.localNote)},
            {"tipsHeading", onboardingText(r.tipsHeading)},
            {"tips", onboardingItems(r.tips)}};
}

// Both optional buttons are sent whatever their flags say; the flags alone decide what is shown.
QVariantMap onboardingFooterVariant(const OnboardingFooter& f) {
    return {{"showsBack", f.showsBack},
            {"back", onboardingButton(f.back)},
            {"showsOpenDashboard", f.showsOpenDashboard},
            {"openDashboard", onboardingButton(f.openDashboard)},
            {"primary", onboardingButton(f.primary)}};
}

QVariantMap onboardingColumnVariant(const OnboardingColumn& c) {
    // The symbols are bare strings, not maps, so a QStringList is enough: QVariant takes it
    // directly and QML sees an array of strings.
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

// The blocks of all three steps are sent whichever step is current, so moving between steps
// changes values but never the set of keys. indicator and headers are filled in the same loop by
// the presenter and run parallel: the header of the current step has the index of the indicator
// entry whose isCurrent is true.
QVariantMap onboardingPresentationVariant(const OnboardingPresentation& p) {
    return {{"step", onboardingText(p.step)},
            {"indicator", variantList(p.indicator,
                                      [](const OnboardingIndicatorItem& i) {
                                          return QVariantMap{{"step", onboardingText(i.step)},
                                                             {"label", onboardingText(i.label)},
                                                             {"isCurrent", i.isCurrent},
                                                             {"accessibilityLabel", onboardingText(i.accessibilityLabel)},
                                                             {"accessibilityValue", onboardingText(i.accessibilityValue)}};
                                      })},
            {"skip", onboardingButton(p.skip)},
            {"headers", variantList(p.headers, onboardingHeaderVariant)},
            {"welcome", onboardingWelcomeVariant(p.welcome)},
            {"permissions", onboardingPermissionsVariant(p.permissions)},
            {"ready", onboardingReadyVariant(p.ready)},
            {"footer", onboardingFooterVariant(p.footer)},
            {"column", onboardingColumnVariant(p.column)}};
}

} // namespace corvane::app
