// The Trash review: "Review Trash" measures every bin the cleanup scanner finds (items, size, the
// oldest deletion) on a worker and shows it; its Empty Trash asks for a confirmation, and only the
// confirmation's button empties. Emptying goes through the Trash cleaner, whose guards refuse
// anything but a supported bin and a token issued for exactly that bin's finding; the outcome is
// written to the action audit log (by the cleaner) and the activity log, the emptied findings
// leave the report, and the review is measured again so it shows what is left.

#include "CorvaneApp/Model/CorvaneViewModel.hpp"

#include <algorithm>

#include "CorvaneApp/Model/ActionOutcomeRecording.hpp"
#include "CorvaneCore/Cleanup/TrashCleaner.hpp"

namespace corvane::app {

namespace {

std::string trashEmptyingSummary(const std::vector<ActionExecutionResult>& results) {
    if (results.empty()) return "Nothing was emptied: the Trash holds no items now.";
    if (results.size() == 1) return results.front().message;
    const auto completed = std::count_if(results.begin(), results.end(), [](const ActionExecutionResult& result) {
        return result.status == ActionExecutionStatus::completed;
    });
    std::string summary = "Emptied " + std::to_string(completed) + " of " + std::to_string(results.size()) + " Trash folders.";
    for (const auto& result : results) {
        if (result.status != ActionExecutionStatus::completed) summary += " " + result.displayName + ": " + result.message;
    }
    return summary;
}

} // namespace

ScanContext CorvaneViewModel::trashReviewContext() const {
    // The bins the scan reported, found the way it found them.
    ScanContext context;
    context.homeDirectory = scanHomeDirectory_;
    context.systemRoot = systemRoot_;
    context.homeLayout = HomeLayout::fromEnvironment(scanHomeDirectory_, environment_);
    context.maximumTraversalDepth = 12;
    context.now = now();
    return context;
}

void CorvaneViewModel::openTrashReview() {
    if (isPreparingTrashReview_) return;
    isPreparingTrashReview_ = true;
    isTrashEmptyingRequested_ = false;
    trashReview_.reset();
    trashReviewMessage_.clear();
    emit trashReviewChanged();
    const ScanContext context = trashReviewContext();
    const std::shared_ptr<const TrashMoving> trash = actionServices_.trash;
    actionWorkers_.start([this, context, trash]() {
        auto review = reviewTrash(context, trash);
        QMetaObject::invokeMethod(
            this,
            [this, review = std::move(review)]() mutable {
                if (!isPreparingTrashReview_) return; // closed while it was measured
                isPreparingTrashReview_ = false;
                trashReview_ = std::move(review);
                emit trashReviewChanged();
            },
            Qt::QueuedConnection);
    });
}

void CorvaneViewModel::closeTrashReview() {
    // An emptying that still runs reports through the action message once the sheet is gone.
    isPreparingTrashReview_ = false;
    isTrashEmptyingRequested_ = false;
    trashReview_.reset();
    trashReviewMessage_.clear();
    emit trashReviewChanged();
}

void CorvaneViewModel::requestTrashEmptying() {
    if (!trashReview_ || trashReview_->itemCount() == 0 || isExecutingActions_) return;
    isTrashEmptyingRequested_ = true;
    emit trashReviewChanged();
}

void CorvaneViewModel::cancelTrashEmptying() {
    if (!isTrashEmptyingRequested_) return;
    isTrashEmptyingRequested_ = false;
    emit trashReviewChanged();
}

void CorvaneViewModel::confirmTrashEmptying() {
    if (!isTrashEmptyingRequested_) return;
    isTrashEmptyingRequested_ = false;
    if (!trashReview_ || isExecutingActions_) {
        emit trashReviewChanged();
        return;
    }
    const auto candidates = trashReview_->candidates();
    const ActionExecutor executor = makeActionExecutor();
    std::map<std::string, ActionConfirmationToken> tokens;
    const Date issuedAt = now();
    for (const auto& candidate : candidates) {
        tokens.insert_or_assign(candidate.id, executor.issueConfirmationToken(candidate, 300, issuedAt));
    }
    TrashCleaner cleaner(scanHomeDirectory_);
    cleaner.systemRoot = systemRoot_;
    cleaner.trash = actionServices_.trash;
    cleaner.auditStore = ActionAuditStore(paths_.defaultActionAuditURL());
    cleaner.actionExecutor = [executor](const ScanCandidate& candidate, const std::optional<ActionConfirmationToken>& token) {
        return executor.execute(candidate, token, true, false);
    };
    isExecutingActions_ = true;
    trashReviewMessage_ = "Emptying the Trash\u2026";
    emit trashReviewChanged();
    emit actionStateChanged();

    const ActivityStore* activityStore = &activityStore_;
    const ScanContext context = trashReviewContext();
    actionWorkers_.start([this, cleaner, candidates, tokens = std::move(tokens), activityStore, context]() {
        auto results = cleaner.empty(candidates, tokens);
        auto events = recordOutcomesAndReload(*activityStore, pairedOutcomes(candidates, results));
        auto review = reviewTrash(context, cleaner.trash);
        QMetaObject::invokeMethod(
            this,
            [this, candidates, results = std::move(results), events = std::move(events), review = std::move(review)]() mutable {
                std::set<std::string> emptied;
                for (std::size_t index = 0; index < results.size() && index < candidates.size(); ++index) {
                    if (results[index].status == ActionExecutionStatus::completed) emptied.insert(candidates[index].stableKey());
                }
                isExecutingActions_ = false;
                actionExecutionMessage_ = trashEmptyingSummary(results);
                if (trashReview_) trashReviewMessage_ = actionExecutionMessage_;
                actionExecutionResults_ = std::move(results);
                activityEvents_ = std::move(events);
                refreshAfterActions(emptied, review);
                if (trashReview_) trashReview_ = std::move(review);
                emit trashReviewChanged();
                emit actionStateChanged();
                emit actionsFinished();
            },
            Qt::QueuedConnection);
    });
}

} // namespace corvane::app
