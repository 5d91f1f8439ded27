// The chip, list and account blocks as QML reads them. A list editor's entries stay the shared
// SettingsEntryList (one reference, however many entries), which the editor's
// SettingsEntryListModel follows in place; no entry is converted until the view shows its row.

#include "CorvaneApp/SettingsScreen/SettingsPresentationVariant.hpp"

#include <QtCore/QString>
#include <QtCore/QVariantList>

#include "CorvaneApp/SettingsScreen/SettingsEntryListModel.hpp"

namespace corvane::app {

namespace {

QString filterText(const std::string& text) { return QString::fromStdString(text); }

QVariantMap filterChip(const SettingsToggleChip& c) {
    return {{"title", filterText(c.title)},
            {"symbol", filterText(c.symbol)},
            {"glyph", filterText(c.glyph)},
            {"on", c.on},
            {"key", filterText(c.key)},
            {"rawValue", filterText(c.rawValue)},
            {"next", c.next},
            {"accessibilityValue", filterText(c.accessibilityValue)},
            {"accessibilityHint", filterText(c.accessibilityHint)}};
}

QVariantList filterChips(const std::vector<SettingsToggleChip>& chips) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(chips.size()));
    for (const auto& chip : chips) list.append(filterChip(chip));
    return list;
}

QVariantMap filterEditor(const SettingsListEditor& e) {
    return {{"key", filterText(e.key)},
            {"title", filterText(e.title)},
            {"placeholder", filterText(e.placeholder)},
            {"fieldText", filterText(e.fieldText)},
            {"addEnabled", e.addEnabled},
            {"fieldMessage", filterText(e.fieldMessage)},
            {"addAccessibilityLabel", filterText(e.addAccessibilityLabel)},
            {"addAccessibilityHint", filterText(e.addAccessibilityHint)},
            {"removeAccessibilityHint", filterText(e.removeAccessibilityHint)},
            {"entries", QVariant::fromValue(e.entries)}};
}

QVariantMap filterExclusions(const SettingsExclusionsBlock& b) {
    QVariantList groups;
    for (const auto& group : b.categoryGroups) {
        groups.append(QVariantMap{{"title", filterText(group.title)}, {"chips", filterChips(group.chips)}});
    }
    QVariantList editors;
    for (const auto& editor : b.editors) editors.append(filterEditor(editor));
    return {{"header", QVariantMap{{"eyebrow", filterText(b.eyebrow)}, {"title", filterText(b.title)}}},
            {"scopeTitle", filterText(b.scopeTitle)},
            {"scopeCount", filterText(b.scopeCount)},
            {"unavailableCategoriesNote", filterText(b.unavailableCategoriesNote)},
            {"enableAll", QVariantMap{{"title", filterText(b.enableAllTitle)},
                                      {"accessibilityLabel", filterText(b.enableAllLabel)},
                                      {"accessibilityHint", filterText(b.enableAllHint)}}},
            {"essentials", QVariantMap{{"title", filterText(b.essentialsTitle)},
                                       {"accessibilityLabel", filterText(b.essentialsLabel)},
                                       {"accessibilityHint", filterText(b.essentialsHint)}}},
            {"categoriesTitle", filterText(b.categoriesTitle)},
            {"categoriesHint", filterText(b.categoriesHint)},
            {"categoryGroups", groups},
            {"cloudTitle", filterText(b.cloudTitle)},
            {"cloudCount", filterText(b.cloudCount)},
            {"cloudProviders", filterChips(b.cloudProviders)},
            {"editors", editors}};
}

QVariantMap filterMenuAlerts(const SettingsMenuAlertsBlock& b) {
    QVariantList thresholds;
    for (const auto& t : b.thresholds) {
        thresholds.append(QVariantMap{{"key", filterText(t.key)},
                                      {"title", filterText(t.title)},
                                      {"value", static_cast<double>(t.value)},
                                      {"minimum", static_cast<double>(t.minimum)},
                                      {"maximum", static_cast<double>(t.maximum)},
                                      {"valueText", filterText(t.valueText)}});
    }
    return {{"header", QVariantMap{{"eyebrow", filterText(b.eyebrow)}, {"title", filterText(b.title)}}},
            {"monitors", filterChips(b.monitors)},
            {"alerts", filterChips(b.alerts)},
            {"thresholds", thresholds}};
}

QVariantMap filterAccount(const SettingsAccountBlock& b) {
    QVariantList fields;
    for (const auto& f : b.fields) {
        fields.append(QVariantMap{{"label", filterText(f.label)}, {"property", filterText(f.property)}, {"masked", f.masked}});
    }
    const auto button = [](const std::string& title, const std::string& hint) {
        return QVariantMap{{"title", filterText(title)}, {"accessibilityLabel", filterText(title)},
                           {"accessibilityHint", filterText(hint)}};
    };
    return {{"header", QVariantMap{{"eyebrow", filterText(b.eyebrow)}, {"title", filterText(b.title)}}},
            {"fields", fields},
            {"signIn", button(b.signInTitle, b.signInHint)},
            {"deleteData", button(b.deleteTitle, b.deleteHint)},
            {"signOut", button(b.signOutTitle, b.signOutHint)},
            {"signOutEnabled", b.signOutEnabled},
            {"deleteEnabled", b.deleteEnabled},
            {"deleteUnavailableReason", filterText(b.deleteUnavailableReason)},
            {"message", filterText(b.message)}};
}

} // namespace

void addSettingsFilterVariants(const SettingsPresentation& presentation, QVariantMap& value) {
    value.insert("account", filterAccount(presentation.account));
    value.insert("exclusions", filterExclusions(presentation.exclusions));
    value.insert("menuAlerts", filterMenuAlerts(presentation.menuAlerts));
}

} // namespace corvane::app
