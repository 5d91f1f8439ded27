#include "CorvaneApp/SettingsScreen/SettingsPresentationVariant.hpp"

#include <QtCore/QString>
#include <QtCore/QVariantList>

#include "CorvaneApp/SharedPresentation/VariantList.hpp"

namespace corvane::app {

namespace {

QString settingsText(const std::string& text) { return QString::fromStdString(text); }

QVariantMap settingsTint(const SettingsTint& tint) {
    return {{"group", settingsText(tint.group)}, {"name", settingsText(tint.name)}};
}

QVariantMap settingsButton(const SettingsButton& b) {
    return {{"title", settingsText(b.title)},
            {"symbol", settingsText(b.symbol)},
            {"accessibilityLabel", settingsText(b.accessibilityLabel)},
            {"accessibilityHint", settingsText(b.accessibilityHint)}};
}

QVariantMap settingsHeader(const SettingsBlockHeader& h) {
    return {{"eyebrow", settingsText(h.eyebrow)}, {"title", settingsText(h.title)}};
}

QVariantMap settingsPicker(const SettingsPicker& p) {
    return {{"choices", variantList(p.choices,
                                    [](const SettingsChoice& c) {
                                        return QVariantMap{{"value", settingsText(c.value)},
                                                           {"title", settingsText(c.title)}};
                                    })},
            {"currentValue", settingsText(p.currentValue)},
            {"accessibilityLabel", settingsText(p.accessibilityLabel)},
            {"accessibilityValue", settingsText(p.accessibilityValue)},
            {"accessibilityHint", settingsText(p.accessibilityHint)}};
}

QVariantMap settingsToggle(const SettingsToggleRow& r) {
    return {{"key", settingsText(r.key)},
            {"title", settingsText(r.title)},
            {"symbol", settingsText(r.symbol)},
            {"tint", settingsTint(r.tint)},
            {"on", r.on},
            {"accessibilityValue", settingsText(r.accessibilityValue)},
            {"accessibilityHint", settingsText(r.accessibilityHint)},
            {"dividerAfter", r.dividerAfter}};
}

QVariantList settingsToggles(const std::vector<SettingsToggleRow>& rows) { return variantList(rows, settingsToggle); }

QVariantMap settingsStatus(const SettingsStatusLine& s) {
    return {{"dotColor", settingsTint(s.dotColor)}, {"text", settingsText(s.text)}, {"textColor", settingsTint(s.textColor)}};
}

QVariantMap settingsFrameVariant(const SettingsFrame& f) {
    return {{"eyebrow", settingsText(f.eyebrow)},
            {"title", settingsText(f.title)},
            {"summary", settingsText(f.summary)},
            {"refresh", settingsButton(f.refresh)},
            {"save", settingsButton(f.save)},
            {"stats", variantList(f.stats,
                                  [](const SettingsStatItem& s) {
                                      return QVariantMap{{"label", settingsText(s.label)},
                                                         {"value", settingsText(s.value)},
                                                         {"detail", settingsText(s.detail)},
                                                         {"icon", settingsText(s.icon)},
                                                         {"accent", settingsTint(s.accent)}};
                                  })},
            {"showsAccount", f.showsAccount},
            {"showsCloud", f.showsCloud},
            {"showsProtection", f.showsProtection}};
}

QVariantMap settingsChecklistVariant(const SettingsChecklistBlock& b) {
    return {{"header", settingsHeader(b.header)},
            {"readyText", settingsText(b.readyText)},
            {"readyColor", settingsTint(b.readyColor)},
            {"progress", b.progress},
            {"rows", variantList(b.rows,
                                 [](const SettingsPermissionRow& r) {
                                     return QVariantMap{{"id", settingsText(r.id)},
                                                        {"title", settingsText(r.title)},
                                                        {"symbol", settingsText(r.symbol)},
                                                        {"symbolColor", settingsTint(r.symbolColor)},
                                                        {"pillText", settingsText(r.pillText)},
                                                        {"pillTone", settingsText(r.pillTone)},
                                                        {"pillHint", settingsText(r.pillHint)},
                                                        {"hasRepair", r.hasRepair},
                                                        {"repair", settingsButton(r.repair)},
                                                        {"dividerAfter", r.dividerAfter}};
                                 })},
            {"repairMessage", settingsText(b.repairMessage)}};
}

QVariantMap settingsModulesVariant(const SettingsModulesBlock& b) {
    return {{"header", settingsHeader(b.header)},
            {"key", settingsText(b.key)},
            {"readOnlyNotice", settingsText(b.readOnlyNotice)},
            {"tiles", variantList(b.tiles, [](const SettingsModuleTile& t) {
                 return QVariantMap{{"module", settingsText(t.module)},
                                   {"title", settingsText(t.title)},
                                   {"on", t.on},
                                   {"accessibilityLabel", settingsText(t.accessibilityLabel)},
                                   {"accessibilityValue", settingsText(t.accessibilityValue)},
                                   {"accessibilityHint", settingsText(t.accessibilityHint)}};
             })}};
}

QVariantMap settingsMalwareVariant(const SettingsMalwareBlock& b) {
    const auto& i = b.interval;
    return {{"header", settingsHeader(b.header)},
            {"depthTitle", settingsText(b.depthTitle)},
            {"depthSymbol", settingsText(b.depthSymbol)},
            {"depthKey", settingsText(b.depthKey)},
            {"depthPicker", settingsPicker(b.depthPicker)},
            {"toggles", settingsToggles(b.toggles)},
            {"realtime", settingsToggle(b.realtime)},
            {"realtimeStatus", settingsStatus(b.realtimeStatus)},
            {"interval", QVariantMap{{"key", settingsText(i.key)},
                                     {"value", static_cast<double>(i.value)},
                                     {"minimum", static_cast<double>(i.minimum)},
                                     {"maximum", static_cast<double>(i.maximum)},
                                     {"label", settingsText(i.label)},
                                     {"accessibilityLabel", settingsText(i.accessibilityLabel)},
                                     {"accessibilityValue", settingsText(i.accessibilityValue)}}}};
}

QVariantMap settingsDatabaseVariant(const SettingsDatabaseBlock& b) {
    return {{"header", settingsHeader(b.header)},
            {"refresh", settingsButton(b.refresh)},
            {"rows", variantList(b.rows, [](const SettingsDatabaseRow& r) {
                 QStringList details;
                 for (const auto& d : r.details) details.append(settingsText(d));
                 return QVariantMap{{"id", settingsText(r.id)},
                                   {"title", settingsText(r.title)},
                                   {"symbol", settingsText(r.symbol)},
                                   {"symbolColor", settingsTint(r.symbolColor)},
                                   {"pillText", settingsText(r.pillText)},
                                   {"pillTone", settingsText(r.pillTone)},
                                   {"pillHint", settingsText(r.pillHint)},
                                   {"details", details},
                                   {"dividerAfter", r.dividerAfter}};
             })}};
}

} // namespace

QVariantMap settingsPresentationVariant(const SettingsPresentation& p) {
    QVariantMap value{
        {"frame", settingsFrameVariant(p.frame)},
        {"checklist", settingsChecklistVariant(p.checklist)},
        {"welcomeTour", QVariantMap{{"header", settingsHeader(p.welcomeTour.header)},
                                    {"symbol", settingsText(p.welcomeTour.symbol)},
                                    {"text", settingsText(p.welcomeTour.text)},
                                    {"button", settingsButton(p.welcomeTour.button)}}},
        {"depth", QVariantMap{{"header", settingsHeader(p.depth.header)},
                              {"symbol", settingsText(p.depth.symbol)},
                              {"label", settingsText(p.depth.label)},
                              {"key", settingsText(p.depth.key)},
                              {"picker", settingsPicker(p.depth.picker)}}},
        {"modules", settingsModulesVariant(p.modules)},
        {"privacy", QVariantMap{{"header", settingsHeader(p.privacy.header)}, {"rows", settingsToggles(p.privacy.rows)}}},
        {"malware", settingsMalwareVariant(p.malware)},
        {"database", settingsDatabaseVariant(p.database)},
        {"menuMonitor", QVariantMap{{"header", settingsHeader(p.menuMonitor.header)},
                                    {"rows", settingsToggles(p.menuMonitor.rows)},
                                    {"loginItem", settingsStatus(p.menuMonitor.loginItem)},
                                    {"refresh", settingsButton(p.menuMonitor.refresh)}}},
        {"language", QVariantMap{{"header", settingsHeader(p.language.header)},
                                 {"symbol", settingsText(p.language.symbol)},
                                 {"pickerTitle", settingsText(p.language.pickerTitle)},
                                 {"key", settingsText(p.language.key)},
                                 {"picker", settingsPicker(p.language.picker)},
                                 {"samples", variantList(p.language.samples,
                                                         [](const SettingsSample& s) {
                                                             return QVariantMap{{"label", settingsText(s.label)},
                                                                                {"value", settingsText(s.value)}};
                                                         })}}},
        {"save", QVariantMap{{"button", settingsButton(p.save.button)},
                             {"caption", settingsText(p.save.caption)},
                             {"message", settingsText(p.save.message)},
                             {"messageColor", settingsTint(p.save.messageColor)}}},
    };
    addSettingsFilterVariants(p, value);
    return value;
}

} // namespace corvane::app
