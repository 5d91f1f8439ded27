/*
 * Keeps the review screens in step with the view model and carries their clicks back to it. The
 * VellScan screen is marked stale on a change and rebuilt when next read; panels and result pages
 * are computed on request from an index chosen by scope, and a rising revision announces that they
 * may differ. Indices are built on first use and cached, one for the report and one per module,
 * until the findings behind them change. Clicks bring a scope and sometimes a finding id, which
 * are looked up again before the view model is asked to act.
 */
#include "CorvaneApp/VellScanScreen/ReviewScreensPublisher.hpp"

#include <QtCore/QThreadPool>

#include <algorithm>
#include <vector>

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/ReviewViews/ResultsActionPanelPresenter.hpp"
#include "CorvaneApp/ReviewViews/ResultsListPresenter.hpp"
#include "CorvaneApp/ReviewViews/ReviewPresentationVariant.hpp"
#include "CorvaneApp/SimilarImageCompareSheet/SimilarImageCompareController.hpp"
#include "CorvaneApp/VellScanScreen/VellScanScreenPresentationVariant.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"

namespace corvane::app {

namespace {

// The one scope that is not a module's raw value. index tests for it before parsing, so a module
// with this same raw value could not be reached.
const QString reviewReportScope = QStringLiteral("report");

// Built once and shared, so callers get a real index of size 0 and need no null test.
std::shared_ptr<const ResultsIndex> reviewEmptyIndex() {
    static const auto empty = ResultsIndex::build(std::vector<ScanCandidate>{});
    return empty;
}

using RetiredReviewIndices = std::vector<std::shared_ptr<const ResultsIndex>>;

// The indices of a list the screens no longer show, let go of on a worker: an index holds its own
// copy of the findings, and freeing 100,000 of them takes longer than a frame.
void releaseOffMainThread(RetiredReviewIndices retired) {
    if (retired.empty()) return;
    auto held = std::make_shared<RetiredReviewIndices>(std::move(retired));
    // The worker clears the vector itself instead of relying on the closure being destroyed: if
    // held above were the last owner, the indices would be freed on the calling thread after all.
    // An index still held elsewhere lives on.
    QThreadPool::globalInstance()->start([held] { held->clear(); });
}

// Empties `indices` into `retired`.
void retireModuleIndices(std::map<CorvaneModule, std::shared_ptr<const ResultsIndex>>& indices,
                         RetiredReviewIndices& retired) {
    for (auto& entry : indices) {
        if (entry.second) retired.push_back(std::move(entry.second));
    }
    // The pointers were moved out above, so clearing the map frees no index on this thread.
    indices.clear();
}

} // namespace

ReviewScreensPublisher::ReviewScreensPublisher(CorvaneViewModel& viewModel, QObject* parent)
    : ResultsIndexSource(parent), viewModel_(viewModel) {
    // Works in two steps: the outer function builds the index from the report it is given and
    // touches no member, and the closure it returns stores the result. Keep member access in the
    // second step. The closure moves the index out, so it is good for one call.
    viewModel.addReportDerivation(this, [this](const ScanReport& report, const VellScanSelectionPlan&) -> ReportAdoption {
        auto index = ResultsIndex::build(report.candidates);
        return [this, index = std::move(index)]() mutable { adoptReportIndex(std::move(index)); };
    });
    connect(&viewModel, &CorvaneViewModel::reportChanged, this, &ReviewScreensPublisher::reportChanged);
    // All four signals mean the same here: the VellScan screen goes stale without a test, while
    // the panels are refreshed only if flagsMayHaveChanged finds a difference.
    for (const auto signal : {&CorvaneViewModel::settingsChanged, &CorvaneViewModel::scanStateChanged,
                              &CorvaneViewModel::actionStateChanged, &CorvaneViewModel::workflowChanged}) {
        connect(&viewModel, signal, this, [this] {
            markVellScanStale();
            flagsMayHaveChanged();
        });
    }
    flagsMayHaveChanged();
}

// ---- VellScan screen

void ReviewScreensPublisher::markVellScanStale() {
    // Set before the signal is posted; a listener that reads the screen in answer would otherwise
    // get the old map.
    vellScanStale_ = true;
    vellScanNotifier_.post(this, [this] { emit vellScanChanged(); });
}

VellScanScreenInput ReviewScreensPublisher::vellScanInput() const {
    const auto& vm = viewModel_;
    // The report's figures are fetched once and kept until reportChanged resets them, so the many
    // refreshes during a scan don't repeat the work. Without a report the default facts are
    // stored, so reportFacts_ has a value for the reads further down.
    if (!reportFacts_) {
        ReportFacts facts;
        if (vm.report()) {
            facts.candidateCount = static_cast<std::int64_t>(vm.report()->candidates.size());
            facts.reclaimableBytes = vm.report()->totalReclaimableBytes();
            facts.issues = vm.report()->issues;
        }
        reportFacts_ = std::move(facts);
    }
    VellScanScreenInput in;
    in.isScanning = vm.isScanning();
    in.scanControlState = vm.scanControlState();
    in.scanWasCancelled = vm.scanWasCancelled();
    in.scanStatusMessage = vm.scanStatusMessage();
    if (const auto& progress = vm.scanProgress()) {
        in.progressPhase = progress->phase;
        in.currentModule = progress->currentModule;
        in.completedModules = progress->completedModules;
        in.totalModules = progress->totalModules;
        in.progressFindings = progress->foundCandidates;
        in.progressIssues = progress->foundIssues;
    }
    // Filled by position: six strings follow the fraction, and swapping two of them would still
    // compile but put the wrong caption on the screen.
    in.captions = {vm.scanProgressFraction(),
                   vm.scanProgressPercentText().toStdString(),
                   vm.scanElapsedText().toStdString(),
                   vm.scanRemainingText().toStdString(),
                   vm.scanProgressDetailText().toStdString(),
                   vm.scanWorkDetailText().toStdString(),
                   vm.scanCurrentModuleElapsedText().toStdString()};
    const ScanConsoleState console{vm.isScanning(), vm.scanControlState(), vm.scanProgress(),
                                   vm.scanClockTick(), vm.report(),        vm.activeScanModules(),
                                   vm.settings().enabledModules};
    const ScanConsoleTexts texts(console);
    for (const auto module : texts.scanDisplayModules()) {
        in.scanDisplayModules.push_back({module, texts.displayCandidateCount(module), texts.displayIssueCount(module)});
    }
    in.hasReport = vm.report().has_value();
    in.reportCandidateCount = reportFacts_->candidateCount;
    in.reportReclaimableBytes = reportFacts_->reclaimableBytes;
    in.reportIssues = reportFacts_->issues;
    in.depth = vm.settings().vellScanDepth;
    in.enabledModules = vm.settings().enabledModules;
    in.preferredLocaleIdentifier = vm.settings().preferredLocaleIdentifier;
    in.isExecutingActions = vm.isExecutingActions();
    in.actionExecutionMessage = vm.actionExecutionMessage();
    const auto& results = vm.actionExecutionResults();
    // Passes on the first eight results at most: 20 results give 8, and 3 give 3. Taking the
    // minimum keeps the end iterator inside the list.
    in.actionExecutionResults.assign(results.begin(), results.begin() + static_cast<std::ptrdiff_t>(
                                                                            std::min<std::size_t>(results.size(), 8)));
    in.selectedCount = static_cast<std::int64_t>(vm.selectionPlan().selectedCount());
    in.selectedBytes = vm.selectionPlan().selectedBytes;
    in.policy = CorvaneDistributionPolicy::current();
    in.layout = HomeLayout::processKind();
    return in;
}

// Rebuilds on reading, not on change, so several changes between two reads cost one rebuild. The
// map and the struct are replaced together and describe the same moment. The returned reference
// shows new contents after the next rebuild.
const VellScanScreenPresentation& ReviewScreensPublisher::vellScanPresentation() const {
    if (vellScanStale_) {
        presentation_ = VellScanScreenPresenter::present(vellScanInput());
        value_ = vellScanScreenVariant(presentation_);
        // Cleared last, so if presenting throws, the screen stays stale and the next read tries
        // again.
        vellScanStale_ = false;
    }
    return presentation_;
}

QVariantMap ReviewScreensPublisher::vellScan() const {
    // Called for its effect: it brings value_ up to date.
    vellScanPresentation();
    return value_;
}

// ---- Indices

void ReviewScreensPublisher::adoptReportIndex(std::shared_ptr<const ResultsIndex> index) {
    // Only parked here. reportChanged puts it to use, so the screens keep the old index until the
    // view model announces the new report.
    adoptedReportIndex_ = std::move(index);
}

// Everything drawn from the old report is let go before listeners are told, because they may ask
// for fresh data at once and would get old lists.
void ReviewScreensPublisher::reportChanged() {
    RetiredReviewIndices retired;
    if (reportIndex_) retired.push_back(std::move(reportIndex_));
    reportIndex_ = std::move(adoptedReportIndex_);
    adoptedReportIndex_.reset();
    // An adopted index must be of this report; anything else is rebuilt on first use.
    const auto* report = viewModel_.report() ? &*viewModel_.report() : nullptr;
    if (reportIndex_ && (!report || reportIndex_->publishedCount != report->candidates.size())) {
        retired.push_back(std::move(reportIndex_));
    }
    retireModuleIndices(moduleIndices_, retired);
    releaseOffMainThread(std::move(retired));
    reportFacts_.reset();
    markVellScanStale();
    flagsMayHaveChanged();
    // Needed even after the call above: a new report can leave all flags as they were. When they
    // did change, one report raises the revision twice.
    bumpRevision();
}

// Does not return null: a missing report or an unknown scope gives the shared empty index. Though
// const, it fills the caches on first use.
std::shared_ptr<const ResultsIndex> ReviewScreensPublisher::index(const QString& scope) const {
    const auto& vm = viewModel_;
    if (scope == reviewReportScope) {
        if (!vm.report()) return reviewEmptyIndex();
        if (!reportIndex_) reportIndex_ = ResultsIndex::build(vm.report()->candidates);
        return reportIndex_;
    }
    const auto module = parseCorvaneModule(scope.toStdString());
    if (!module) return reviewEmptyIndex();
    // operator[] adds a null slot for a new module, and the reference lets the next line fill it
    // in place. A module without findings gets an index too, so it is not built again on each
    // call.
    auto& slot = moduleIndices_[*module];
    if (!slot) slot = ResultsIndex::build(vm.moduleScreenCandidates(*module));
    return slot;
}

// Sums up what the panels depend on in two strings and stops if neither changed, so frequent scan
// signals don't redraw the lists. Only a change in lists drops the module indices; a change in
// flags leaves the findings alone and needs just a new revision.
void ReviewScreensPublisher::flagsMayHaveChanged() {
    const auto& vm = viewModel_;
    const auto& progress = vm.scanProgress();
    std::string flags;
    // Four fixed places, so combinations can't be confused: a running scan with a comparison
    // pending reads S--C.
    flags += vm.isScanning() ? 'S' : '-';
    flags += vm.isExecutingActions() ? 'E' : '-';
    flags += vm.isPreparingSimilarImageCompare() ? 'P' : '-';
    flags += vm.pendingSimilarImageCompare() ? 'C' : '-';
    flags += '|' + vm.similarImageCompareMessage();
    flags += '|' + vm.settings().preferredLocaleIdentifier;
    // The action panels show the last status line (a failed reveal's among them), and whose it is.
    flags += '|' + vm.actionExecutionMessage();
    flags += '|' + (vm.actionMessageModule() ? std::string(toString(*vm.actionMessageModule())) : std::string());
    // The module lists follow the live findings while a scan runs, and an open tool's scope.
    std::string lists;
    if (vm.isScanning() && progress && !progress->liveCandidates.empty()) {
        // The count and the last id stand in for the whole list, for example 12:a7, so the check
        // costs the same for ten findings as for 100,000.
        lists = std::to_string(progress->liveCandidates.size()) + ':' + progress->liveCandidates.back().id;
    }
    // A module's list appears once the scan has finished that module.
    if (vm.isScanning() && progress) lists += '#' + std::to_string(progress->completedModules);
    if (const auto& tool = vm.activeToolLaunch()) lists += '|' + std::string(toString(tool->tool.id));
    if (flags == flags_ && lists == lists_) return;
    if (lists != lists_) {
        RetiredReviewIndices retired;
        retireModuleIndices(moduleIndices_, retired);
        releaseOffMainThread(std::move(retired));
    }
    flags_ = std::move(flags);
    lists_ = std::move(lists);
    bumpRevision();
}

void ReviewScreensPublisher::bumpRevision() {
    // Raised before the signal, so a listener that reads the revision gets the new number.
    ++revision_;
    emit revisionChanged();
}

bool ReviewScreensPublisher::compareSheetPresented() const { return viewModel_.pendingSimilarImageCompare() != nullptr; }

QString ReviewScreensPublisher::compareMessage() const {
    return QString::fromStdString(viewModel_.similarImageCompareMessage());
}

// ---- Presentations

QVariantMap ReviewScreensPublisher::actionPanel(const QString& scope, const QString& scopeName) const {
    // The local pointer keeps the index alive while the presenter reads it, even if the cache lets
    // go of it.
    const auto list = index(scope);
    const auto& vm = viewModel_;
    // A module screen's panel shows the status lines its own screen produced.
    const auto module = scope == reviewReportScope ? std::nullopt : parseCorvaneModule(scope.toStdString());
    const std::string message = module ? vm.actionExecutionMessageFor(*module) : vm.actionExecutionMessage();
    return resultsActionPanelVariant(ResultsActionPanelPresenter::present(
        {*list, scopeName.toStdString(), vm.isScanning(), vm.isExecutingActions(), message,
         vm.settings().preferredLocaleIdentifier, {}}));
}

QVariantMap ReviewScreensPublisher::resultsPage(const QString& scope, int visibleRowCount, int visibleGroupCount,
                                                int maxRows) const {
    const auto list = index(scope);
    const auto& vm = viewModel_;
    return resultsListVariant(ResultsListPresenter::present(
        {*list, visibleRowCount, visibleGroupCount, maxRows, vm.isScanning(), vm.isExecutingActions(),
         vm.isPreparingSimilarImageCompare(), vm.settings().preferredLocaleIdentifier, {}, HomeLayout::processKind()}));
}

// ---- Operations

const ScanCandidate* ReviewScreensPublisher::candidate(const QString& scope, const QString& candidateID,
                                                       std::shared_ptr<const ResultsIndex>& holder) const {
    // The pointer returned points into the index, so the caller must keep holder for as long as it
    // uses the finding.
    holder = index(scope);
    const std::size_t position = holder->position(candidateID.toStdString());
    return position < holder->size() ? &holder->at(position) : nullptr;
}

void ReviewScreensPublisher::cleanSafeItems(const QString& scope, const QString& scopeName) {
    const auto list = index(scope);
    // Checked on the click, since the list may have emptied after the button was drawn.
    if (list->safe.empty()) return;
    const std::string name = scopeName.toStdString();
    viewModel_.executeCandidates(list->select(list->safe), ResultsActionPanelPresenter::safeRunLabel(name), false, false);
}

void ReviewScreensPublisher::reviewBatch(const QString& scope, const QString& scopeName) {
    const auto list = index(scope);
    if (list->batchReview.empty()) return;
    viewModel_.requestBatchCleanup(list->select(list->batchReview), scopeName.toStdString());
}

// The click brings only an id. Disposition, permission and operation are worked out from the
// current index, so a row drawn earlier is judged by the findings as they are now; an id that is
// gone does nothing.
void ReviewScreensPublisher::runPrimaryAction(const QString& scope, const QString& candidateID) {
    std::shared_ptr<const ResultsIndex> holder;
    const auto* found = candidate(scope, candidateID, holder);
    if (!found) return;
    const auto disposition = holder->dispositions[holder->position(found->id)];
    if (!ResultsListPresenter::primaryActionAllowed(*found, disposition)) return;
    const ScanCandidate chosen = *found;
    switch (ResultsListPresenter::primaryOperation(chosen, disposition)) {
    case ResultRowOperation::requestManualTrash: viewModel_.requestManualTrash(chosen); break;
    case ResultRowOperation::openCandidateWorkflow: viewModel_.openCandidateWorkflow(chosen); break;
    case ResultRowOperation::revealCandidateInFinder: viewModel_.revealCandidateInFinder(chosen); break;
    case ResultRowOperation::openSimilarImageCompare:
        // A similar image that can't be compared opens its workflow instead, so the button is not
        // left without effect.
        if (holder->similarImageComparable(holder->position(chosen.id))) {
            compareCandidate(scope, candidateID);
        } else {
            viewModel_.openCandidateWorkflow(chosen);
        }
        break;
    }
}

void ReviewScreensPublisher::revealCandidate(const QString& scope, const QString& candidateID) {
    std::shared_ptr<const ResultsIndex> holder;
    if (const auto* found = candidate(scope, candidateID, holder)) {
        const ScanCandidate chosen = *found;
        viewModel_.revealCandidateInFinder(chosen);
    }
}

void ReviewScreensPublisher::compareCandidate(const QString& scope, const QString& candidateID) {
    std::shared_ptr<const ResultsIndex> holder;
    const auto* found = candidate(scope, candidateID, holder);
    if (!found) return;
    const std::size_t position = holder->position(found->id);
    // Tested here as well, because this method is also reached directly and not only through
    // runPrimaryAction. The whole cluster is passed on, not just the image that was clicked.
    if (!holder->similarImageComparable(position)) return;
    viewModel_.openSimilarImageCompare(holder->select(holder->similarImageCluster(position)));
}

void ReviewScreensPublisher::cancelCompare() { viewModel_.cancelSimilarImageCompare(); }

// Keeps one controller per pending comparison: made on the first read, returned again while the
// model is the same, replaced when it differs, and null when none is pending.
QObject* ReviewScreensPublisher::compareSession() const {
    const auto& model = viewModel_.pendingSimilarImageCompare();
    if (compareSession_ && compareSession_->model() != model) {
        // Deleted later rather than at once, since QML may still be using it in this turn of the
        // event loop. The pointer is cleared right away so that the next test can make a new one.
        compareSession_->deleteLater();
        compareSession_ = nullptr;
    }
    if (!compareSession_ && model) {
        CompareFormatting formatting;
        formatting.localeIdentifier = viewModel_.settings().preferredLocaleIdentifier;
        auto* viewModel = &viewModel_;
        // The publisher becomes the parent and so frees the controller at the latest with itself;
        // a QObject with a parent is also not taken over by the QML engine. The const_cast is
        // there because this getter is const and a parent can't be.
        compareSession_ = new SimilarImageCompareController(
            model, std::move(formatting),
            [viewModel](const SimilarImageRemovalPlan& plan, const SimilarImageReviewModel& compared) {
                viewModel->confirmSimilarImageCompareRemoval(plan, compared);
            },
            [viewModel] { viewModel->cancelSimilarImageCompare(); }, const_cast<ReviewScreensPublisher*>(this));
    }
    return compareSession_.data();
}

void ReviewScreensPublisher::dismissCompareMessage() { viewModel_.dismissSimilarImageCompareMessage(); }

} // namespace corvane::app
