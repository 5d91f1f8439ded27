/*
 * Copies presentation structs, member by member, into nested maps and lists that QML can read.
 * Small converters for buttons, tiles, rows and colors are put together by the larger ones for the
 * panel, the results list and the whole screen; vectors pass through reviewList and strings
 * through reviewText. Nothing is decided or cached here: the presenters have already chosen the
 * words and flags. The keys are plain strings that the compiler can't check against QML, so a
 * renamed key has to be changed on both sides.
 */
#include "CorvaneApp/VellScanScreen/ReviewPresentationVariant.hpp"

#include <QtCore/QString>
#include <QtCore/QVariantList>

namespace corvane::app {

namespace {

// Reads the bytes as UTF-8, which is what fromStdString expects. An empty string stays an empty
// string, so QML finds the key and can test the text.
QString reviewText(const std::string& text) { return QString::fromStdString(text); }

// Keeps the order, so entry i of the list is item i of the vector. The converter must not return a
// QVariantList: append would then splice its elements in one by one instead of adding a single
// nested entry.
template <typename Item, typename Convert>
QVariantList reviewList(const std::vector<Item>& items, Convert convert) {
    QVariantList list;
    // size() is unsigned while reserve takes Qt's signed qsizetype, hence the cast. Reserving
    // first avoids regrowing the list as rows are added.
    list.reserve(static_cast<qsizetype>(items.size()));
    for (const auto& item : items) list.append(convert(item));
    return list;
}

// An empty vector gives an empty list rather than a missing value, so a view that repeats over it
// shows nothing and needs no test of its own.
QVariantList reviewStrings(const std::vector<std::string>& items) {
    return reviewList(items, [](const std::string& text) { return QVariant(reviewText(text)); });
}

// No color is worked out here. QML gets the token's group and name and has to look the color up
// itself, then apply the opacity, which stays a number.
QVariantMap reviewColorVariant(const DashboardColorToken& token) {
    return {{"group", reviewText(token.group)}, {"name", reviewText(token.name)}, {"opacity", token.opacity}};
}

// headlineSymbol is passed through as it is, unlike the symbol of a button, which is converted as
// text. ringFraction also stays a number, so the view can draw from it directly.
QVariantMap reviewOrbVariant(const ScanHeroOrbPresentation& orb) {
    return {{"ringFraction", orb.ringFraction},
            {"headlineSymbol", orb.headlineSymbol},
            {"headlineText", reviewText(orb.headlineText)},
            {"caption", reviewText(orb.caption)},
            {"pausedBadge", orb.pausedBadge}};
}

// itemsText and sizeText arrive as finished text. A view can show them but has no number here to
// sort, add or compare; that work belongs in the presenter.
QVariantMap reviewTileVariant(const ResultGroupTilePresentation& tile) {
    return {{"id", reviewText(tile.id)},
            {"module", reviewText(tile.module)},
            {"title", reviewText(tile.title)},
            {"detail", reviewText(tile.detail)},
            {"pillLabel", reviewText(tile.pillLabel)},
            {"pillTone", reviewText(tile.pillTone)},
            {"itemsText", reviewText(tile.itemsText)},
            {"sizeText", reviewText(tile.sizeText)},
            {"accessibilityLabel", reviewText(tile.accessibilityLabel)},
            {"accessibilityValue", reviewText(tile.accessibilityValue)},
            {"accessibilityHint", reviewText(tile.accessibilityHint)}};
}

// primaryKind and primaryOperation are enums sent as the names toString gives, so renaming one
// there also changes what QML receives. They only inform the view: a click sends back the scope
// and the id, and runPrimaryAction works the operation out again from the finding.
QVariantMap reviewRowVariant(const ResultRowPresentation& row) {
    // Compare has separate shown and enabled flags, so a view must read both: the button can be
    // visible and still not usable. Reveal has only a shown flag. dividerAfter is settled for each
    // row beforehand, which spares QML a test for the last one.
    return {{"id", reviewText(row.id)},
            {"name", reviewText(row.name)},
            {"detail", reviewText(row.detail)},
            {"module", reviewText(row.module)},
            {"moduleTitle", reviewText(row.moduleTitle)},
            {"safetyLabel", reviewText(row.safetyLabel)},
            {"safetyTone", reviewText(row.safetyTone)},
            {"sizeText", reviewText(row.sizeText)},
            {"accessibilityLabel", reviewText(row.accessibilityLabel)},
            {"accessibilityValue", reviewText(row.accessibilityValue)},
            {"revealShown", row.revealShown},
            {"revealAccessibilityLabel", reviewText(row.revealAccessibilityLabel)},
            {"compareShown", row.compareShown},
            {"compareEnabled", row.compareEnabled},
            {"compareAccessibilityLabel", reviewText(row.compareAccessibilityLabel)},
            {"primaryKind", QString::fromLatin1(toString(row.primaryKind))},
            {"primaryOperation", QString::fromLatin1(toString(row.primaryOperation))},
            {"primary", reviewButtonVariant(row.primary)},
            {"dividerAfter", row.dividerAfter}};
}

} // namespace

// Shared by the row's primary button, the panel's safe and batch buttons, and the screen's toggle
// and stop, so a key changed here changes for all five. It stands outside the unnamed namespace
// because the header declares it, which also lets reviewRowVariant call it before this point.
QVariantMap reviewButtonVariant(const ReviewButton& button) {
    return {{"title", reviewText(button.title)},
            {"symbol", reviewText(button.symbol)},
            {"style", reviewText(button.style)},
            {"tone", reviewText(button.tone)},
            {"enabled", button.enabled},
            {"accessibilityLabel", reviewText(button.accessibilityLabel)},
            {"accessibilityValue", reviewText(button.accessibilityValue)},
            {"accessibilityHint", reviewText(button.accessibilityHint)}};
}

// Used on its own and also as the issues entry of the screen map. There it is filled in whether or
// not issuesShown is set, so the view has to go by that flag and not by the presence of the map.
QVariantMap scanIssuesPanelVariant(const ScanIssuesPanelPresentation& panel) {
    return {{"eyebrow", reviewText(panel.eyebrow)},
            {"title", reviewText(panel.title)},
            {"countText", reviewText(panel.countText)},
            {"rows", reviewList(panel.rows,
                                [](const ScanIssueRowPresentation& row) {
                                    // The map type is spelled out because a lambda without a
                                    // declared return type can't return a bare braced list. The
                                    // other row lambdas in these functions do it for the same
                                    // reason.
                                    return QVariantMap{{"id", reviewText(row.id)},
                                                       {"message", reviewText(row.message)},
                                                       {"recovery", reviewText(row.recovery)},
                                                       {"moduleTitle", reviewText(row.moduleTitle)},
                                                       {"accessibilityLabel", reviewText(row.accessibilityLabel)},
                                                       {"dividerAfter", row.dividerAfter}};
                                })},
            {"overflowText", reviewText(panel.overflowText)}};
}

// barColor is a plain string here, not the group, name and opacity map that reviewColorVariant
// makes, so a view can't treat it like statusColor. fraction stays a number for the bar to use.
QVariantMap scanProgressMeterVariant(const ScanProgressMeterPresentation& meter) {
    return {{"fraction", meter.fraction},
            {"barColor", reviewText(meter.barColor)},
            {"accessibilityLabel", reviewText(meter.accessibilityLabel)},
            {"accessibilityValue", reviewText(meter.accessibilityValue)}};
}

// Both buttons are in the map in every case, with no shown flag beside them. A view learns whether
// one can be pressed from its enabled value. The publisher checks once more on a click and does
// nothing when the list behind the button is empty.
QVariantMap resultsActionPanelVariant(const ResultsActionPanelPresentation& panel) {
    return {{"eyebrow", reviewText(panel.eyebrow)},
            {"nextActionSummary", reviewText(panel.nextActionSummary)},
            {"message", reviewText(panel.message)},
            {"safeButton", reviewButtonVariant(panel.safeButton)},
            {"batchButton", reviewButtonVariant(panel.batchButton)},
            {"stats", reviewList(panel.stats,
                                 [](const ResultsActionStat& stat) {
                                     // value is text without a number beside it, unlike the
                                     // screen's metrics below, which carry a count as well. A view
                                     // that wants to animate or compare a stat would need a new
                                     // member in the presentation.
                                     return QVariantMap{{"label", reviewText(stat.label)},
                                                        {"value", reviewText(stat.value)},
                                                        {"detail", reviewText(stat.detail)},
                                                        {"tone", reviewText(stat.tone)},
                                                        {"accessibilityValue", reviewText(stat.accessibilityValue)}};
                                 })},
            {"accessibilityLabel", reviewText(panel.accessibilityLabel)},
            {"accessibilityValue", reviewText(panel.accessibilityValue)}};
}

// The paging state is not kept on this side: resultsPage gets the visible row and group counts
// with each call. nextVisibleRowCount and nextVisibleGroupCount are therefore sent as numbers, in
// the form those arguments take, and not as text.
QVariantMap resultsListVariant(const ResultsListPresentation& p) {
    // Texts are copied whatever their flags say, so a view must test footerShown, showNextShown,
    // groupPagerShown and the like before it shows the text that belongs to them.
    return {{"accessibilityLabel", reviewText(p.accessibilityLabel)},
            {"accessibilityValue", reviewText(p.accessibilityValue)},
            {"overviewShown", p.overviewShown},
            {"overviewEyebrow", reviewText(p.overviewEyebrow)},
            {"overviewLine", reviewText(p.overviewLine)},
            {"totalSize", reviewText(p.totalSize)},
            {"tiles", reviewList(p.tiles, reviewTileVariant)},
            {"groupPagerShown", p.groupPagerShown},
            {"groupDisplaySummary", reviewText(p.groupDisplaySummary)},
            {"showMoreGroupsShown", p.showMoreGroupsShown},
            {"showMoreGroupsAccessibilityValue", reviewText(p.showMoreGroupsAccessibilityValue)},
            {"groupedSummaryPillShown", p.groupedSummaryPillShown},
            {"nextVisibleGroupCount", p.nextVisibleGroupCount},
            {"columns", reviewStrings(p.columns)},
            {"rows", reviewList(p.rows, reviewRowVariant)},
            {"footerShown", p.footerShown},
            {"rowDisplaySummary", reviewText(p.rowDisplaySummary)},
            {"showNextShown", p.showNextShown},
            {"showNextTitle", reviewText(p.showNextTitle)},
            {"showNextAccessibilityValue", reviewText(p.showNextAccessibilityValue)},
            {"useGroupsPillShown", p.useGroupsPillShown},
            {"nextVisibleRowCount", p.nextVisibleRowCount}};
}

// Converts the whole screen each time, hidden sections included, even if a single status line
// changed. The publisher keeps this affordable by calling it only when the screen is marked stale
// and by holding on to the result.
QVariantMap vellScanScreenVariant(const VellScanScreenPresentation& p) {
    // Watch the two forms of tone in this map: statusColor and the tone of an action row are maps
    // from reviewColorVariant, while pillTone and the tone of a button are strings. One QML
    // binding can't serve both.
    return {
        {"eyebrow", reviewText(p.eyebrow)},
        {"title", reviewText(p.title)},
        {"summary", reviewText(p.summary)},
        {"depthOptions", reviewList(p.depthOptions,
                                    [](const VellScanDepthOption& option) {
                                        // The current choice is sent as the string under depth,
                                        // not as an index into this list, so options can be
                                        // reordered or added without shifting what is selected.
                                        return QVariantMap{{"value", reviewText(option.value)},
                                                           {"title", reviewText(option.title)}};
                                    })},
        {"depth", reviewText(p.depth)},
        {"depthPickerEnabled", p.depthPickerEnabled},
        {"depthAccessibilityLabel", reviewText(p.depthAccessibilityLabel)},
        {"depthAccessibilityValue", reviewText(p.depthAccessibilityValue)},
        {"depthAccessibilityHint", reviewText(p.depthAccessibilityHint)},
        {"configureTitle", reviewText(p.configureTitle)},
        {"configureAccessibilityLabel", reviewText(p.configureAccessibilityLabel)},
        {"configureAccessibilityHint", reviewText(p.configureAccessibilityHint)},
        {"heroAccessibilityLabel", reviewText(p.heroAccessibilityLabel)},
        {"heroAccessibilityValue", reviewText(p.heroAccessibilityValue)},
        {"heroEyebrow", reviewText(p.heroEyebrow)},
        {"heroDepth", reviewText(p.heroDepth)},
        {"statusText", reviewText(p.statusText)},
        {"statusColor", reviewColorVariant(p.statusColor)},
        {"statusLine", reviewText(p.statusLine)},
        {"supportingLine", reviewText(p.supportingLine)},
        {"supportingElidesMiddle", p.supportingElidesMiddle},
        {"toggleAction", reviewText(p.toggleAction)},
        {"toggle", reviewButtonVariant(p.toggle)},
        {"stopShown", p.stopShown},
        {"stop", reviewButtonVariant(p.stop)},
        {"metrics", reviewList(p.metrics,
                               [](const VellScanMetric& metric) {
                                   // count becomes a double, the number type of JavaScript. Whole
                                   // numbers up to 2^53 = 9,007,199,254,740,992 stay exact; one
                                   // more than that would arrive as 2^53.
                                   return QVariantMap{{"label", reviewText(metric.label)},
                                                      {"value", reviewText(metric.value)},
                                                      {"counted", metric.counted},
                                                      {"count", static_cast<double>(metric.count)},
                                                      {"warning", metric.warning}};
                               })},
        {"progressShown", p.progressShown},
        {"progressFraction", p.progressFraction},
        {"percentText", reviewText(p.percentText)},
        {"workLine", reviewText(p.workLine)},
        {"progressAccessibilityLabel", reviewText(p.progressAccessibilityLabel)},
        {"orb", reviewOrbVariant(p.orb)},
        {"completed", p.completed},
        {"moduleProgressShown", p.moduleProgressShown},
        {"moduleEyebrow", reviewText(p.moduleEyebrow)},
        {"moduleTitle", reviewText(p.moduleTitle)},
        {"moduleTrailing", reviewText(p.moduleTrailing)},
        {"moduleRows", reviewList(p.moduleRows,
                                  [](const VellScanModuleRow& row) {
                                      // highlighted and dimmed are sent as flags of their own
                                      // beside the state word, so the view can style a row without
                                      // knowing which states call for it. A new state then needs
                                      // no change in QML for these two.
                                      return QVariantMap{{"module", reviewText(row.module)},
                                                         {"title", reviewText(row.title)},
                                                         {"message", reviewText(row.message)},
                                                         {"state", reviewText(row.state)},
                                                         {"pillText", reviewText(row.pillText)},
                                                         {"pillTone", reviewText(row.pillTone)},
                                                         {"highlighted", row.highlighted},
                                                         {"dimmed", row.dimmed},
                                                         {"accessibilityLabel", reviewText(row.accessibilityLabel)},
                                                         {"accessibilityValue", reviewText(row.accessibilityValue)},
                                                         {"dividerAfter", row.dividerAfter}};
                                  })},
        {"below", reviewText(p.below)},
        {"coverageEyebrow", reviewText(p.coverageEyebrow)},
        {"coverageTitle", reviewText(p.coverageTitle)},
        {"coverageTrailing", reviewText(p.coverageTrailing)},
        {"coverageTiles", reviewList(p.coverageTiles,
                                     [](const VellScanCoverageTile& tile) {
                                         // module is the raw value, the form the publisher parses
                                         // when a scope comes back from QML. title is only for
                                         // display: used as a scope it may fail to parse, and
                                         // index would then answer with an empty list.
                                         return QVariantMap{{"module", reviewText(tile.module)},
                                                            {"title", reviewText(tile.title)},
                                                            {"summary", reviewText(tile.summary)},
                                                            {"enabled", tile.enabled},
                                                            {"accessibilityLabel", reviewText(tile.accessibilityLabel)},
                                                            {"accessibilityValue", reviewText(tile.accessibilityValue)},
                                                            {"accessibilityHint", reviewText(tile.accessibilityHint)}};
                                     })},
        {"resultsEyebrow", reviewText(p.resultsEyebrow)},
        {"resultsTitle", reviewText(p.resultsTitle)},
        {"resultsTrailing", reviewText(p.resultsTrailing)},
        {"issuesShown", p.issuesShown},
        {"issues", scanIssuesPanelVariant(p.issues)},
        {"hasCandidates", p.hasCandidates},
        {"emptyIcon", reviewText(p.emptyIcon)},
        {"emptyTitle", reviewText(p.emptyTitle)},
        {"emptyDetail", reviewText(p.emptyDetail)},
        {"emptyActionTitle", reviewText(p.emptyActionTitle)},
        {"actionEyebrow", reviewText(p.actionEyebrow)},
        {"actionCount", reviewText(p.actionCount)},
        {"actionUnitLine", reviewText(p.actionUnitLine)},
        {"actionMessage", reviewText(p.actionMessage)},
        {"actionExecuting", p.actionExecuting},
        {"actionPauseAction", reviewText(p.actionPauseAction)},
        {"actionPauseTitle", reviewText(p.actionPauseTitle)},
        {"actionCancelTitle", reviewText(p.actionCancelTitle)},
        {"actionRunTitle", reviewText(p.actionRunTitle)},
        {"actionRunEnabled", p.actionRunEnabled},
        {"actionResultsShown", p.actionResultsShown},
        {"actionResultsEyebrow", reviewText(p.actionResultsEyebrow)},
        {"actionResultsTitle", reviewText(p.actionResultsTitle)},
        {"actionRows", reviewList(p.actionRows,
                                  [](const VellScanActionRow& row) {
                                      // Stays short, because vellScanInput passes on at most eight
                                      // action results. tone is a color map here, while symbol and
                                      // word are plain strings.
                                      return QVariantMap{{"id", reviewText(row.id)},
                                                         {"name", reviewText(row.name)},
                                                         {"message", reviewText(row.message)},
                                                         {"symbol", reviewText(row.symbol)},
                                                         {"tone", reviewColorVariant(row.tone)},
                                                         {"word", reviewText(row.word)},
                                                         {"dividerAfter", row.dividerAfter}};
                                  })},
    };
}

} // namespace corvane::app
