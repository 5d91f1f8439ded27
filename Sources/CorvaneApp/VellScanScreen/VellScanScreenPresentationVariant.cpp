/*
 * Flattens the finished presentation into one nested QVariantMap that QML bindings can read by
 * key. Texts become QString, flags and fractions go in as they are, and each vector becomes a list
 * of small maps built by a lambda beside its key. Theme colours, review buttons and the issues
 * panel go through converters shared with other views, so their shape is decided there. Nothing is
 * chosen or reworded here: a wrong text or state on the screen comes from the presenter, while a
 * missing one may be a key that does not match.
 */
#include "CorvaneApp/VellScanScreen/VellScanScreenPresentationVariant.hpp"

#include <QtCore/QString>

#include "CorvaneApp/ReviewViews/ReviewPresentationVariant.hpp"
#include "CorvaneApp/SharedPresentation/ThemeColorTokenVariant.hpp"
#include "CorvaneApp/SharedPresentation/VariantList.hpp"

namespace corvane::app {

namespace {

// QVariant has no conversion from std::string, so texts pass through here first.
// QString::fromStdString reads the bytes as UTF-8, which the middle dots in the presenter's lines
// and localized names depend on.
QString vellScanText(const std::string& text) { return QString::fromStdString(text); }

// The orb has its own converter because it nests as a map under one key, so QML reads it as
// orb.caption and so on. Two members are std::string and need the text conversion; the other four
// are handed to QVariant directly.
QVariantMap vellScanOrbVariant(const ScanHeroOrbPresentation& orb) {
    return {{"ringFraction", orb.ringFraction},
            {"ringFollows", orb.ringFollows},
            {"headlineSymbol", orb.headlineSymbol},
            {"headlineText", vellScanText(orb.headlineText)},
            {"caption", vellScanText(orb.caption)},
            {"pausedBadge", orb.pausedBadge}};
}

} // namespace

// Each key repeats its member's name as a string, and the compiler does not tie the two together.
// Renaming a member therefore leaves the old key working, while renaming a key makes a QML binding
// to it read undefined at run time without a build error. A new member of the presentation stays
// invisible to QML until it gets an entry here. The order of entries is free, since a QVariantMap
// sorts by key.
QVariantMap vellScanScreenVariant(const VellScanScreenPresentation& p) {
    return {
        {"eyebrow", vellScanText(p.eyebrow)},
        {"title", vellScanText(p.title)},
        {"summary", vellScanText(p.summary)},
        {"depthOptions", variantList(p.depthOptions,
                                      [](const VellScanDepthOption& option) {
                                          // The value is the raw name that the "depth" key also
                                          // carries, so a picker can find the current option by
                                          // comparing the two strings; the title is for display
                                          // and should not be used for matching.
                                          return QVariantMap{{"value", vellScanText(option.value)},
                                                             {"title", vellScanText(option.title)}};
                                      })},
        {"depth", vellScanText(p.depth)},
        {"depthPickerEnabled", p.depthPickerEnabled},
        {"depthAccessibilityLabel", vellScanText(p.depthAccessibilityLabel)},
        {"depthAccessibilityValue", vellScanText(p.depthAccessibilityValue)},
        {"depthAccessibilityHint", vellScanText(p.depthAccessibilityHint)},
        {"configureTitle", vellScanText(p.configureTitle)},
        {"configureAccessibilityLabel", vellScanText(p.configureAccessibilityLabel)},
        {"configureAccessibilityHint", vellScanText(p.configureAccessibilityHint)},
        {"heroAccessibilityLabel", vellScanText(p.heroAccessibilityLabel)},
        {"heroAccessibilityValue", vellScanText(p.heroAccessibilityValue)},
        {"heroEyebrow", vellScanText(p.heroEyebrow)},
        {"heroDepth", vellScanText(p.heroDepth)},
        {"statusText", vellScanText(p.statusText)},
        {"statusColor", themeColorVariant(p.statusColor)},
        {"statusLine", vellScanText(p.statusLine)},
        {"supportingLine", vellScanText(p.supportingLine)},
        {"supportingElidesMiddle", p.supportingElidesMiddle},
        {"toggleAction", vellScanText(p.toggleAction)},
        {"toggle", reviewButtonVariant(p.toggle)},
        {"stopShown", p.stopShown},
        {"stop", reviewButtonVariant(p.stop)},
        {"metrics", variantList(p.metrics,
                                 [](const VellScanMetric& metric) {
                                     // The count goes over as a double because that is what a
                                     // JavaScript number is; whole numbers stay exact up to 2^53,
                                     // far above a count of findings. For a counted metric the
                                     // value holds the same number as text, so 12 findings arrive
                                     // as "12" and 12.0. For the times the count is 0 and means
                                     // nothing, so check counted first.
                                     return QVariantMap{{"label", vellScanText(metric.label)},
                                                        {"value", vellScanText(metric.value)},
                                                        {"counted", metric.counted},
                                                        {"count", static_cast<double>(metric.count)},
                                                        {"warning", metric.warning}};
                                 })},
        {"progressShown", p.progressShown},
        {"progressFraction", p.progressFraction},
        {"percentText", vellScanText(p.percentText)},
        {"workLine", vellScanText(p.workLine)},
        {"progressAccessibilityLabel", vellScanText(p.progressAccessibilityLabel)},
        {"orb", vellScanOrbVariant(p.orb)},
        {"completed", p.completed},
        {"moduleProgressShown", p.moduleProgressShown},
        {"moduleEyebrow", vellScanText(p.moduleEyebrow)},
        {"moduleTitle", vellScanText(p.moduleTitle)},
        {"moduleTrailing", vellScanText(p.moduleTrailing)},
        {"moduleRows", variantList(p.moduleRows,
                                    [](const VellScanModuleRow& row) {
                                        // The state and pill tone cross as plain strings, so QML
                                        // compares them with literals such as "done" or "queued".
                                        // Changing a spelling in the presenter still compiles here
                                        // and shows up as a row drawn without its style. Note that
                                        // pillTone is a tone name, not a theme colour token, and
                                        // so does not go through themeColorVariant.
                                        return QVariantMap{{"module", vellScanText(row.module)},
                                                           {"title", vellScanText(row.title)},
                                                           {"message", vellScanText(row.message)},
                                                           {"state", vellScanText(row.state)},
                                                           {"pillText", vellScanText(row.pillText)},
                                                           {"pillTone", vellScanText(row.pillTone)},
                                                           {"highlighted", row.highlighted},
                                                           {"dimmed", row.dimmed},
                                                           {"accessibilityLabel", vellScanText(row.accessibilityLabel)},
                                                           {"accessibilityValue", vellScanText(row.accessibilityValue)},
                                                           {"dividerAfter", row.dividerAfter}};
                                    })},
        {"below", vellScanText(p.below)},
        {"coverageEyebrow", vellScanText(p.coverageEyebrow)},
        {"coverageTitle", vellScanText(p.coverageTitle)},
        {"coverageTrailing", vellScanText(p.coverageTrailing)},
        {"coverageTiles", variantList(p.coverageTiles,
                                       [](const VellScanCoverageTile& tile) {
                                           // The module key is the raw identifier and the title is
                                           // the wording shown, which depends on the policy.
                                           // Anything that opens or looks up a module should use
                                           // the former, since the latter can differ between
                                           // configurations.
                                           return QVariantMap{{"module", vellScanText(tile.module)},
                                                              {"title", vellScanText(tile.title)},
                                                              {"summary", vellScanText(tile.summary)},
                                                              {"enabled", tile.enabled},
                                                              {"accessibilityLabel", vellScanText(tile.accessibilityLabel)},
                                                              {"accessibilityValue", vellScanText(tile.accessibilityValue)},
                                                              {"accessibilityHint", vellScanText(tile.accessibilityHint)}};
                                       })},
        {"resultsEyebrow", vellScanText(p.resultsEyebrow)},
        {"resultsTitle", vellScanText(p.resultsTitle)},
        {"resultsTrailing", vellScanText(p.resultsTrailing)},
        {"issuesShown", p.issuesShown},
        {"issues", scanIssuesPanelVariant(p.issues)},
        {"hasCandidates", p.hasCandidates},
        {"emptyIcon", vellScanText(p.emptyIcon)},
        {"emptyTitle", vellScanText(p.emptyTitle)},
        {"emptyDetail", vellScanText(p.emptyDetail)},
        {"emptyActionTitle", vellScanText(p.emptyActionTitle)},
        {"actionEyebrow", vellScanText(p.actionEyebrow)},
        {"actionCount", vellScanText(p.actionCount)},
        {"actionUnitLine", vellScanText(p.actionUnitLine)},
        {"actionMessage", vellScanText(p.actionMessage)},
        {"actionExecuting", p.actionExecuting},
        {"actionPauseAction", vellScanText(p.actionPauseAction)},
        {"actionPauseTitle", vellScanText(p.actionPauseTitle)},
        {"actionCancelTitle", vellScanText(p.actionCancelTitle)},
        {"actionRunTitle", vellScanText(p.actionRunTitle)},
        {"actionRunEnabled", p.actionRunEnabled},
        {"actionResultsShown", p.actionResultsShown},
        {"actionResultsEyebrow", vellScanText(p.actionResultsEyebrow)},
        {"actionResultsTitle", vellScanText(p.actionResultsTitle)},
        {"actionRows", variantList(p.actionRows,
                                    [](const VellScanActionRow& row) {
                                        // Unlike a module row's pillTone, this tone is a
                                        // ThemeColorToken with a group, a name and an opacity, so
                                        // it needs the colour converter. The symbol is an icon
                                        // name sent as text.
                                        return QVariantMap{{"id", vellScanText(row.id)},
                                                           {"name", vellScanText(row.name)},
                                                           {"message", vellScanText(row.message)},
                                                           {"symbol", vellScanText(row.symbol)},
                                                           {"tone", themeColorVariant(row.tone)},
                                                           {"word", vellScanText(row.word)},
                                                           {"dividerAfter", row.dividerAfter}};
                                    })},
    };
}
} // namespace corvane::app
