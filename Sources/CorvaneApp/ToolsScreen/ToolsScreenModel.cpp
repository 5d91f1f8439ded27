/*
 * Connects the QML tools page to CorvaneViewModel. Signals of the view model lead to rebuild,
 * which gathers its state into a ToolsInput, runs ToolsPresenter and turns the result into a
 * QVariantMap for the page. User actions go the other way, into the view model, and none of them
 * edits the presentation directly. Without a view model the page is still built, with no query,
 * records or report, and the actions do nothing.
 */
#include "CorvaneApp/ToolsScreen/ToolsScreenModel.hpp"

#include <QtCore/QVariantList>

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/Model/FixedTextsVariant.hpp"

namespace corvane::app {

namespace {

// fromStdString reads UTF-8, which the curly quotes in the empty state's title need.
QString toolsText(const std::string& text) { return QString::fromStdString(text); }

// The keys are the property names QML looks up at run time, so renaming one here breaks the page
// without a compile error. The count becomes a double, the number type of JavaScript, exact up to
// 2^53.
QVariantMap toolsCardVariant(const ToolsToolCard& card) {
    return {{"toolID", toolsText(card.toolID)},
            {"displayName", toolsText(card.displayName)},
            {"module", toolsText(card.module)},
            {"findingCount", static_cast<double>(card.findingCount)},
            {"accessibilityLabel", toolsText(card.accessibilityLabel)},
            {"accessibilityValue", toolsText(card.accessibilityValue)},
            {"accessibilityHint", toolsText(card.accessibilityHint)}};
}

QVariantList toolsCardsVariant(const std::vector<ToolsToolCard>& cards) {
    QVariantList list;
    for (const auto& card : cards) list.push_back(toolsCardVariant(card));
    return list;
}

} // namespace

// A field added to ToolsPresentation must be copied here too. Otherwise the page cannot read it,
// and rebuild, which compares these maps, would not announce a change in it.
QVariantMap toolsPresentationVariant(const ToolsPresentation& p) {
    QVariantList stats;
    for (const auto& stat : p.stats) {
        stats.push_back(QVariantMap{{"label", toolsText(stat.label)},
                                    {"value", toolsText(stat.value)},
                                    {"detail", toolsText(stat.detail)},
                                    {"symbol", toolsText(stat.symbol)},
                                    {"accent", toolsText(stat.accent)}});
    }
    QVariantList shortcuts;
    for (const auto& shortcut : p.shortcuts) {
        // toolCount has no key of its own; it reaches the page inside accessibilityValue, as in "4
        // tools, 7 results".
        shortcuts.push_back(QVariantMap{{"module", toolsText(shortcut.module)},
                                        {"title", toolsText(shortcut.title)},
                                        {"findingCount", static_cast<double>(shortcut.findingCount)},
                                        {"accessibilityLabel", toolsText(shortcut.accessibilityLabel)},
                                        {"accessibilityValue", toolsText(shortcut.accessibilityValue)},
                                        {"accessibilityHint", toolsText(shortcut.accessibilityHint)}});
    }
    QVariantList groups;
    for (const auto& group : p.groups) {
        groups.push_back(QVariantMap{{"module", toolsText(group.module)},
                                     {"title", toolsText(group.title)},
                                     {"countText", toolsText(group.countText)},
                                     {"tools", toolsCardsVariant(group.tools)}});
    }
    return {{"summary", toolsText(p.summary)},
            {"runEnabled", p.runEnabled},
            {"stats", stats},
            {"query", toolsText(p.query)},
            {"showsClearButton", p.showsClearButton},
            {"frequent", toolsCardsVariant(p.frequent)},
            {"shortcuts", shortcuts},
            {"showsScreenCleaning", p.showsScreenCleaning},
            {"libraryCountText", toolsText(p.libraryCountText)},
            {"groups", groups},
            {"showsEmptyState", p.showsEmptyState},
            {"emptyTitle", toolsText(p.emptyTitle)},
            {"showsClearSearch", p.showsClearSearch}};
}

// Building once here gives the page content before a view model is set.
ToolsScreenModel::ToolsScreenModel(QObject* parent) : QObject(parent) { rebuild(); }

QObject* ToolsScreenModel::viewModelObject() const { return viewModel_.data(); }

void ToolsScreenModel::setViewModelObject(QObject* object) {
    // Null or an object of another type becomes null: the old view model is detached and the page
    // is rebuilt without one.
    auto* model = qobject_cast<CorvaneViewModel*>(object);
    if (model == viewModel_) return;
    // Without this the previous view model would go on triggering rebuilds here.
    if (viewModel_) disconnect(viewModel_, nullptr, this, nullptr);
    viewModel_ = model;
    if (model) {
        connect(model, &CorvaneViewModel::workflowChanged, this, &ToolsScreenModel::rebuild);
        connect(model, &CorvaneViewModel::reportChanged, this, &ToolsScreenModel::rebuild);
        connect(model, &CorvaneViewModel::scanStateChanged, this, &ToolsScreenModel::rebuild);
    }
    emit viewModelChanged();
    rebuild();
}

QVariantMap ToolsScreenModel::texts() { return fixedTextsVariant(ToolsPresenter::fixedTexts()); }

// The input borrows the records and the report by pointer for the length of this call. present
// copies what it shows into its own strings, so the stored presentation does not depend on them
// afterwards.
void ToolsScreenModel::rebuild() {
    ToolsInput input;
    input.policy = CorvaneDistributionPolicy::current();
    input.layout = HomeLayout::processKind();
    if (viewModel_) {
        input.query = viewModel_->selectedToolQuery();
        input.frequentTools = &viewModel_->frequentTools();
        // An absent report becomes a null pointer, which present counts as zero findings.
        input.report = viewModel_->report() ? &*viewModel_->report() : nullptr;
        input.isScanning = viewModel_->isScanning();
    }
    // Replaced on each run, even when the comparison below finds the map unchanged and no signal
    // follows.
    presentation_ = ToolsPresenter::present(input);
    auto value = toolsPresentationVariant(presentation_);
    // The view model signals more often than the page changes: an unchanged page keeps its cards.
    if (value == presentationValue_) return;
    presentationValue_ = std::move(value);
    emit changed();
}

// Does not rebuild by itself: the view model holds the query, and the page follows when one of its
// connected signals arrives.
void ToolsScreenModel::setQuery(const QString& query) {
    if (viewModel_) viewModel_->setSelectedToolQuery(query);
}

void ToolsScreenModel::openSettings() {
    if (viewModel_) viewModel_->setSelectedModule(CorvaneModule::settings);
}

// Tests the scan state again at the moment of the call instead of relying on the page's
// runEnabled, so a second trigger during a scan neither switches module nor starts another run.
void ToolsScreenModel::runVellScan() {
    if (!viewModel_ || viewModel_->isScanning()) return;
    viewModel_->setSelectedModule(CorvaneModule::vellScan);
    viewModel_->runVellScan();
}

void ToolsScreenModel::openShortcut(const QString& moduleRawValue) {
    if (viewModel_) viewModel_->openModuleShortcut(moduleRawValue);
}

// The id arrives from QML as text, so it passes three checks: it must parse, the edition must
// expose the tool, and this process's catalogue must hold it. Failing one of them launches nothing
// and reports nothing.
void ToolsScreenModel::launchTool(const QString& toolRawID) {
    if (!viewModel_) return;
    const auto id = parseCorvaneToolID(toolRawID.toStdString());
    if (!id || !exposesTool(CorvaneDistributionPolicy::current(), *id)) return;
    if (const auto tool = ToolCatalog::ofProcess().tool(*id)) viewModel_->launchTool(*tool);
}

} // namespace corvane::app
