// The action road of the view model: "Run selected", a section's "Clean safe items", the review
// batch behind the batch alert, the row action behind the row alert, and the batch controls.
//
// Every run builds a fresh executor on the stores' files and issues one confirmation token per
// candidate when it starts; the executor runs on a worker thread and nothing else in the app
// moves, deletes or signals. The worker records each item in the activity log as it completes
// (the log's journal) and reads the log back, so the completion on the main thread only
// publishes. Completed items leave the report (with every finding sharing their stable key) and
// the plan and score follow, for "Run selected" too: a finding already moved must not stay
// counted or be offered again.

#include "CorvaneApp/Model/CorvaneViewModel.hpp"

#include <QtCore/QPointer>

#include <algorithm>
#include <set>
#include <utility>

#include "CorvaneApp/Model/ActionOutcomeRecording.hpp"
#include "CorvaneApp/Model/ScanTexts.hpp"
#include "CorvaneApp/Model/ViewModelSupport.hpp"
#include "CorvaneCore/Actions/ActionBatchRecord.hpp"
#include "CorvaneCore/Cleanup/TrashReview.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/VellScanSelectionDisposition.hpp"
#include "CorvaneCore/Scan/HealthScorer.hpp"

namespace corvane::app {

namespace {

constexpr double actionTokenLifetimeSeconds = 300;

// A repeated candidate id (two auto-selectable findings sharing a stable key) runs once.
std::vector<ScanCandidate> distinctByID(std::vector<ScanCandidate> candidates) {
    std::set<std::string> seen;
    std::vector<ScanCandidate> kept;
    kept.reserve(candidates.size());
    for (auto& candidate : candidates) {
        if (seen.insert(candidate.id).second) kept.push_back(std::move(candidate));
    }
    return kept;
}

bool actionSafetyPasses(SafetyClassification safety, bool includeReviewRequired) {
    switch (safety) {
    case SafetyClassification::safeDefault: return true;
    case SafetyClassification::safeWithAppClosed:
    case SafetyClassification::reviewRecommended: return includeReviewRequired;
    default: return false;
    }
}

bool actionBehaviourPasses(RemovalBehavior behavior, bool allowPermanentDelete) {
    return behavior == RemovalBehavior::moveToTrash || behavior == RemovalBehavior::quarantine ||
           (allowPermanentDelete && behavior == RemovalBehavior::removePermanently);
}

bool rowActionConfirms(RemovalBehavior behavior) {
    switch (behavior) {
    case RemovalBehavior::moveToTrash:
    case RemovalBehavior::removePermanently:
    case RemovalBehavior::quarantine:
    case RemovalBehavior::providerCommand:
    case RemovalBehavior::terminateProcess: return true;
    default: return false;
    }
}

std::string rowProgressMessage(const ScanCandidate& candidate) {
    switch (candidate.behavior) {
    case RemovalBehavior::removePermanently: return "Permanently deleting " + candidate.displayName + ".";
    case RemovalBehavior::quarantine: return "Quarantining " + candidate.displayName + ".";
    case RemovalBehavior::providerCommand: {
        const auto* command = metadataValue(candidate, "providerCommand");
        return "Running " + (command ? *command : std::string("provider cleanup command")) + ".";
    }
    case RemovalBehavior::terminateProcess: return "Quitting " + candidate.displayName + " to reduce swap pressure.";
    default: return "Moving " + candidate.displayName + " to Trash.";
    }
}

// The module a set of findings belongs to, when they all belong to one.
std::optional<CorvaneModule> sharedModule(const std::vector<ScanCandidate>& candidates) {
    if (candidates.empty()) return std::nullopt;
    const auto module = candidates.front().module;
    for (const auto& candidate : candidates) {
        if (candidate.module != module) return std::nullopt;
    }
    return module;
}

std::set<std::string> completedStableKeys(const std::vector<ActionExecutionResult>& results,
                                          const std::vector<ScanCandidate>& candidates) {
    std::set<std::string> completedIDs;
    for (const auto& result : results) {
        if (result.status == ActionExecutionStatus::completed) completedIDs.insert(result.candidateID);
    }
    std::set<std::string> keys;
    for (const auto& candidate : candidates) {
        if (completedIDs.contains(candidate.id)) keys.insert(candidate.stableKey());
    }
    return keys;
}

bool anyCompleted(const std::vector<ActionExecutionResult>& results) {
    return std::any_of(results.begin(), results.end(),
                       [](const ActionExecutionResult& result) { return result.status == ActionExecutionStatus::completed; });
}

// The folders and files that went: the paths of the removed findings, absolute and standardized.
std::set<std::filesystem::path> removedPaths(const std::vector<ScanCandidate>& candidates,
                                             const std::set<std::string>& removedStableKeys,
                                             const std::filesystem::path& home) {
    std::set<std::filesystem::path> paths;
    for (const auto& candidate : candidates) {
        if (!candidate.path || !removedStableKeys.contains(candidate.stableKey())) continue;
        const auto path = FileSystemUtilities::expandingHomeRelativePath(*candidate.path, home);
        if (path.is_absolute()) paths.insert(FileSystemUtilities::standardizedPath(path));
    }
    return paths;
}

// The finding names a path at or below one that went (its own entry or a folder that held it).
bool liesAtOrBelow(const ScanCandidate& candidate, const std::set<std::filesystem::path>& gone,
                   const std::filesystem::path& home) {
    if (!candidate.path || gone.empty()) return false;
    auto path = FileSystemUtilities::expandingHomeRelativePath(*candidate.path, home);
    if (!path.is_absolute()) return false;
    path = FileSystemUtilities::standardizedPath(path);
    for (;;) {
        if (gone.contains(path)) return true;
        const auto parent = path.parent_path();
        if (parent == path || parent.empty()) return false;
        path = parent;
    }
}

} // namespace

ActionExecutor CorvaneViewModel::makeActionExecutor() const {
    LocalAIProviderCommandPolicy providerPolicy;
    providerPolicy.allowExecutableOverride = false;
    return ActionExecutor(paths_.quarantineDirectory(), paths_.homeDirectory(),
                          ActionAuditStore(paths_.defaultActionAuditURL()),
                          QuarantineStore(paths_.defaultQuarantineCatalogURL(), paths_.homeDirectory()), providerPolicy,
                          MemoryPressureProcessTerminationPolicy(), actionServices_);
}

void CorvaneViewModel::executeAutoSelectedActions() {
    if (isExecutingActions_) return;
    actionMessageModule_.reset(); // the scan console's run over every module
    if (!report_) {
        actionExecutionMessage_ = "Run VellScan before executing actions.";
        emit actionStateChanged();
        return;
    }
    auto selected = distinctByID(selectionPlan_.selectedCandidates(report_->candidates));
    if (selected.empty()) {
        actionExecutionMessage_ = "No auto-selected actions are ready to run.";
        emit actionStateChanged();
        return;
    }
    actionExecutionMessage_ = executingSelectedMessage(selected.size());
    startBatch(std::move(selected), false, "selected action(s)");
}

void CorvaneViewModel::executeCandidates(const std::vector<ScanCandidate>& candidates, const std::string& label,
                                         bool includeReviewRequired, bool allowPermanentDelete) {
    if (isExecutingActions_) return;
    actionMessageModule_ = sharedModule(candidates);
    std::vector<ScanCandidate> kept;
    for (auto& candidate : ActionExecutor::executionPlan(distinctByID(candidates))) {
        if (actionSafetyPasses(candidate.safety, includeReviewRequired) &&
            actionBehaviourPasses(candidate.behavior, allowPermanentDelete)) {
            kept.push_back(std::move(candidate));
        }
    }
    if (kept.empty()) {
        actionExecutionMessage_ =
            "No safe actions are ready to run in this section. Use the row actions to review confirmation-required items.";
        emit actionStateChanged();
        return;
    }
    actionExecutionMessage_ = "Executing " + std::to_string(kept.size()) + " " + label + ".";
    startBatch(std::move(kept), allowPermanentDelete, label);
}

void CorvaneViewModel::startBatch(std::vector<ScanCandidate> candidates, bool allowPermanentDelete, std::string name) {
    const ActionExecutor executor = makeActionExecutor();
    ConfirmationTokenMap tokens;
    const Date issuedAt = now();
    for (const auto& candidate : candidates) {
        tokens.insert_or_assign(candidate.id,
                                executor.issueConfirmationToken(candidate, actionTokenLifetimeSeconds, issuedAt));
    }
    activeActionToken_ = std::make_shared<ScanCancellationToken>();
    isExecutingActions_ = true;
    scanControlState_ = VellScanControlState(false, false, false, false);
    actionExecutionResults_.clear();
    emit actionStateChanged();
    emit scanStateChanged();

    const ActivityStore* activityStore = &activityStore_;
    const ScanContext trashContext = trashReviewContext();
    const std::shared_ptr<const TrashMoving> trash = actionServices_.trash;
    // The worker cannot outlive the view model: the destructor cancels the token and waits.
    actionWorkers_.start([this, executor, tokens = std::move(tokens), candidates = std::move(candidates),
                          control = activeActionToken_, allowPermanentDelete, activityStore, trashContext, trash,
                          name = std::move(name), clock = clock_]() mutable {
        // Each item acted on reaches the activity log as it completes, and the batch's progress is
        // on record: a run cut short (the app killed mid-batch) leaves what it moved recorded and
        // is told at the next start. What was skipped is one summary when the batch ends.
        ActionBatchRecorder recorder(*activityStore, name, static_cast<std::int64_t>(candidates.size()), clock());
        const auto recordItem = [&recorder](const ScanCandidate& candidate, const ActionExecutionResult& result) {
            recorder.itemDecided(candidate, result);
        };
        auto results = executor.execute(candidates, tokens, allowPermanentDelete, false, control.get(), recordItem);
        try {
            recorder.finish(clock());
        } catch (const std::exception&) {
            // The reload shows what the log holds; the audit keeps every skipped item.
        }
        auto events = settleAndReload(*activityStore);
        // What went to the Trash is in it now: its findings show the bins as they are.
        std::optional<TrashReview> trashNow;
        if (anyCompleted(results)) trashNow = reviewTrash(trashContext, trash);
        QMetaObject::invokeMethod(
            this,
            [this, results = std::move(results), candidates = std::move(candidates), events = std::move(events),
             trashNow = std::move(trashNow)]() mutable {
                finishBatch(std::move(results), candidates, std::move(events), std::move(trashNow));
            },
            Qt::QueuedConnection);
    });
}

void CorvaneViewModel::finishBatch(std::vector<ActionExecutionResult> results, const std::vector<ScanCandidate>& candidates,
                                   std::vector<ActivityEvent> events, std::optional<TrashReview> trashNow) {
    const auto removedKeys = completedStableKeys(results, candidates);
    actionExecutionResults_ = std::move(results);
    isExecutingActions_ = false;
    activeActionToken_.reset();
    scanControlState_ = VellScanControlState(false, false, false, false);
    actionExecutionMessage_ = actionExecutionSummary(actionExecutionResults_);
    activityEvents_ = std::move(events);
    refreshAfterActions(removedKeys, trashNow);
    emit actionStateChanged();
    emit scanStateChanged();
    emit actionsFinished();
}

void CorvaneViewModel::refreshAfterActions(const std::set<std::string>& removedStableKeys,
                                           const std::optional<TrashReview>& trashNow) {
    refreshActivitySummary();
    reloadQuarantine();
    if (!report_ || removedStableKeys.empty()) {
        refreshReadinessAndRecommendations(report_, health_);
        return;
    }
    const auto gone = removedPaths(report_->candidates, removedStableKeys, scanHomeDirectory_);
    const auto leaves = [&](const ScanCandidate& candidate) {
        return removedStableKeys.contains(candidate.stableKey()) || liesAtOrBelow(candidate, gone, scanHomeDirectory_);
    };
    // Only a report that lists the Trash (its cleanup was scanned) shows it measured again.
    const bool showsTrashNow =
        trashNow && std::any_of(report_->candidates.begin(), report_->candidates.end(),
                                [](const ScanCandidate& candidate) { return candidate.kind == CandidateKind::trash; });
    ScanReport updated;
    updated.startedAt = report_->startedAt;
    // Still the scan's findings, fewer of them: "Last scan" and "Updated" stay the time it completed.
    updated.completedAt = report_->completedAt;
    updated.issues = report_->issues;
    for (const auto& candidate : report_->candidates) {
        if (leaves(candidate)) {
            if (candidate.behavior == RemovalBehavior::quarantine) quarantinedFindings_.push_back(candidate);
            continue;
        }
        if (showsTrashNow && candidate.kind == CandidateKind::trash) continue;  // replaced by the bins below
        updated.candidates.push_back(candidate);
    }
    if (showsTrashNow) {
        // Each bin as just measured, in place of what the scan saw; an emptied bin lists nothing.
        for (const auto& bin : trashNow->bins) updated.candidates.push_back(bin.candidate);
    }
    if (scanProgress_ && !isScanning_) std::erase_if(scanProgress_->liveCandidates, leaves);
    publishChangedReport(std::move(updated));
}

void CorvaneViewModel::refreshAfterRestore(const std::string& originalPath) {
    if (!report_) return;
    const auto found = std::find_if(quarantinedFindings_.begin(), quarantinedFindings_.end(),
                                    [&](const ScanCandidate& candidate) { return candidate.path == originalPath; });
    if (found == quarantinedFindings_.end()) return;
    ScanReport updated = *report_;
    updated.candidates.push_back(std::move(*found));
    quarantinedFindings_.erase(found);
    publishChangedReport(std::move(updated));
}

void CorvaneViewModel::publishChangedReport(ScanReport updated) {
    report_ = std::move(updated);
    reportCandidateCounts_ = candidateCountsByModule(report_->candidates);
    // The finished scan's progress speaks of the same findings (the scan console's header, the
    // sidebar): its counts follow the report.
    if (scanProgress_ && !isScanning_) {
        scanProgress_->foundCandidates = static_cast<std::int64_t>(report_->candidates.size());
        scanProgress_->moduleCandidateCounts = reportCandidateCounts_;
        emit scanStateChanged();
    }
    selectionPlan_ = selectionPlanner_->plan(report_->candidates);
    health_ = HealthScorer(HomeLayout::processKind()).score(*report_, now());
    emit reportChanged();
    emit healthChanged();
    refreshReadinessAndRecommendations(report_, health_);
    if (activeToolLaunch_) {
        // Counted again against the new report; not a new launch, so the usage count stays.
        try {
            if (auto relaunched = ToolCatalog::ofProcess().launch(activeToolLaunch_->tool.id, &*report_, nullptr, now())) {
                activeToolLaunch_ = std::move(relaunched);
            }
        } catch (const std::exception&) {
        }
        emit workflowChanged();
    }
}

void CorvaneViewModel::requestBatchCleanup(const std::vector<ScanCandidate>& candidates, const std::string& scopeName) {
    actionMessageModule_ = sharedModule(candidates);
    std::vector<ScanCandidate> eligible;
    for (const auto& candidate : candidates) {
        if (isReviewBatchCleanupEligible(candidate)) eligible.push_back(candidate);
    }
    if (eligible.empty()) {
        actionExecutionMessage_ = "No batch-safe review cleanup items are available in " + scopeName +
                                  ". Review this section with the row actions or a guided tool.";
    } else {
        BatchActionRequest request;
        request.scopeName = scopeName;
        request.candidates = std::move(eligible);
        request.allowsPermanentDelete = false;
        pendingBatchActionRequest_ = std::move(request);
    }
    emit actionStateChanged();
}

void CorvaneViewModel::confirmBatchCleanup(const BatchActionRequest& request) {
    const BatchActionRequest confirmed = request;
    pendingBatchActionRequest_.reset();
    std::string label = asciiLowercased(confirmed.scopeName) + " review cleanup " +
                        (confirmed.candidates.size() == 1 ? "item" : "items");
    executeCandidates(confirmed.candidates, label, true, confirmed.allowsPermanentDelete);
    emit actionStateChanged();
}

void CorvaneViewModel::cancelBatchCleanup() {
    pendingBatchActionRequest_.reset();
    emit actionStateChanged();
}

void CorvaneViewModel::requestManualTrash(const ScanCandidate& candidate) {
    actionMessageModule_ = candidate.module;
    if (candidate.safety == SafetyClassification::highRisk) {
        openCandidateWorkflow(candidate);
        actionExecutionMessage_ = "High-risk items use a guided review before Corvane changes anything.";
    } else if (candidate.safety == SafetyClassification::blocked) {
        openCandidateWorkflow(candidate);
        actionExecutionMessage_ = "This item is blocked until permissions or safety policy allow an action.";
    } else if (rowActionConfirms(candidate.behavior)) {
        pendingManualActionCandidate_ = candidate;
    } else {
        openCandidateWorkflow(candidate);
    }
    emit actionStateChanged();
}

void CorvaneViewModel::cancelManualTrash() {
    pendingManualActionCandidate_.reset();
    emit actionStateChanged();
}

void CorvaneViewModel::confirmManualTrash(const ScanCandidate& candidate) {
    if (isExecutingActions_) return;
    const ScanCandidate confirmed = candidate;
    pendingManualActionCandidate_.reset();
    actionMessageModule_ = confirmed.module;
    if (confirmed.safety == SafetyClassification::highRisk) {
        actionExecutionMessage_ = "High-risk items require a guided workflow and cannot be cleaned from the row action.";
        emit actionStateChanged();
        return;
    }
    if (confirmed.safety == SafetyClassification::blocked) {
        actionExecutionMessage_ = "Blocked items require permissions or policy changes before Corvane can act.";
        emit actionStateChanged();
        return;
    }
    const ActionExecutor executor = makeActionExecutor();
    const auto token = executor.issueConfirmationToken(confirmed, actionTokenLifetimeSeconds, now());
    isExecutingActions_ = true;
    actionExecutionMessage_ = rowProgressMessage(confirmed);
    emit actionStateChanged();

    const ActivityStore* activityStore = &activityStore_;
    const ScanContext trashContext = trashReviewContext();
    const std::shared_ptr<const TrashMoving> trash = actionServices_.trash;
    actionWorkers_.start([this, executor, token, confirmed, activityStore, trashContext, trash]() {
        auto result = executor.execute(confirmed, token, confirmed.behavior == RemovalBehavior::removePermanently, false);
        try {
            activityStore->recordAction(confirmed, result);
        } catch (const std::exception&) {
        }
        auto events = activityStore->load();
        std::optional<TrashReview> trashNow;
        if (result.status == ActionExecutionStatus::completed) trashNow = reviewTrash(trashContext, trash);
        QMetaObject::invokeMethod(
            this,
            [this, confirmed, result = std::move(result), events = std::move(events),
             trashNow = std::move(trashNow)]() mutable {
                const bool completed = result.status == ActionExecutionStatus::completed;
                actionExecutionMessage_ = result.message;
                actionExecutionResults_.insert(actionExecutionResults_.begin(), std::move(result));
                isExecutingActions_ = false;
                activityEvents_ = std::move(events);
                refreshAfterActions(completed ? std::set<std::string>{confirmed.stableKey()} : std::set<std::string>{},
                                    trashNow);
                emit actionStateChanged();
                emit actionsFinished();
            },
            Qt::QueuedConnection);
    });
}

void CorvaneViewModel::pauseActionExecution() {
    if (!isExecutingActions_) return;
    if (activeActionToken_) activeActionToken_->pause();
    scanControlState_.pauseActionExecution();
    actionExecutionMessage_ = "Action execution is paused.";
    emit actionStateChanged();
    emit scanStateChanged();
}

void CorvaneViewModel::resumeActionExecution() {
    if (!isExecutingActions_) return;
    if (activeActionToken_) activeActionToken_->resume();
    scanControlState_.resumeActionExecution();
    actionExecutionMessage_ = "Action execution resumed.";
    emit actionStateChanged();
    emit scanStateChanged();
}

void CorvaneViewModel::cancelActionExecution() {
    if (!isExecutingActions_) return;
    if (activeActionToken_) activeActionToken_->cancel();
    scanControlState_.requestCancel();
    actionExecutionMessage_ = "Action execution cancellation requested.";
    emit actionStateChanged();
    emit scanStateChanged();
}

} // namespace corvane::app
