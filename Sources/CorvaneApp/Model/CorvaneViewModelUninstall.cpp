// An application's uninstall: its plan is built in the background and published for review; the
// review's confirm refuses a running application and a plan whose bundle cannot go, then runs the
// removable items through a fresh action executor, one confirmation token each, on a worker. The
// outcome goes to the activity log in one write, and the application leaves the list only when
// its bundle really moved.

#include "CorvaneApp/Model/CorvaneViewModel.hpp"

#include <algorithm>

#include "CorvaneApp/Model/ActionOutcomeRecording.hpp"
#include "CorvaneApp/Model/ScanTexts.hpp"
#include "CorvaneCore/Apps/AppUninstaller.hpp"

namespace corvane::app {

void CorvaneViewModel::requestAppUninstall(const AppRecord& app) {
    if (isPreparingAppUninstall_) return;
    isPreparingAppUninstall_ = true;
    appUninstallMessage_ = "Reviewing " + app.name + " and its support files\u2026";
    emit appsChanged();
    auto reader = services_.installedApplications;
    const ScanContext context = applicationScanContext();
    actionWorkers_.start([this, reader, app, context]() {
        auto plan = reader->uninstallPlan(app, context);
        QMetaObject::invokeMethod(
            this,
            [this, plan = std::move(plan)]() mutable {
                isPreparingAppUninstall_ = false;
                appUninstallMessage_.clear();
                PendingAppUninstallAction pending;
                pending.plan = std::move(plan);
                pendingAppUninstall_ = std::move(pending);
                emit appsChanged();
            },
            Qt::QueuedConnection);
    });
}

void CorvaneViewModel::cancelAppUninstall() {
    pendingAppUninstall_.reset();
    emit appsChanged();
}

void CorvaneViewModel::cancelAppUninstallReview() {
    pendingAppUninstall_.reset();
    appUninstallMessage_.clear();
    emit appsChanged();
}

void CorvaneViewModel::confirmAppUninstallReview(const QString& reviewID) {
    // A press that reaches us after the review changed (or went) confirms nothing.
    if (!pendingAppUninstall_ || QString::fromStdString(pendingAppUninstall_->id) != reviewID) return;
    const PendingAppUninstallAction review = *pendingAppUninstall_;
    confirmAppUninstall(review);
    if (pendingAppUninstall_ && pendingAppUninstall_->id == review.id) cancelAppUninstall();
}

void CorvaneViewModel::confirmAppUninstall(const PendingAppUninstallAction& review) {
    if (isExecutingActions_) return;
    actionMessageModule_ = CorvaneModule::apps;
    const AppUninstallPlan plan = review.plan;
    const std::string& name = plan.app.name;
    const auto removable = plan.removableCandidates();
    if (plan.requiresQuit) {
        appUninstallMessage_ = "Quit " + name + " before uninstalling it, then try again.";
        pendingAppUninstall_.reset();
        emit appsChanged();
        return;
    }
    if (std::none_of(removable.begin(), removable.end(),
                     [](const ScanCandidate& candidate) { return candidate.kind == CandidateKind::appBundle; })) {
        appUninstallMessage_ = "Corvane cannot remove " + name + " because the app bundle is protected.";
        pendingAppUninstall_.reset();
        emit appsChanged();
        return;
    }
    const ActionExecutor executor = makeActionExecutor();
    ConfirmationTokenMap tokens;
    const Date issuedAt = now();
    for (const auto& candidate : removable) {
        tokens.insert_or_assign(candidate.id, executor.issueConfirmationToken(candidate, 300, issuedAt));
    }
    pendingAppUninstall_.reset();
    isExecutingActions_ = true;
    appUninstallMessage_ = "Uninstalling " + name + "\u2026";
    emit appsChanged();
    emit actionStateChanged();

    const ActivityStore* activityStore = &activityStore_;
    actionWorkers_.start([this, executor, tokens = std::move(tokens), plan, activityStore]() {
        auto result = AppUninstaller(executor).uninstall(plan, tokens, false);
        const auto outcomes = pairedOutcomes(plan.candidates, result.actionResults);
        const bool bundleRemoved = std::any_of(outcomes.begin(), outcomes.end(), [](const ActionOutcome& outcome) {
            return outcome.second.status == ActionExecutionStatus::completed && outcome.first.kind == CandidateKind::appBundle;
        });
        auto events = recordOutcomesAndReload(*activityStore, outcomes);
        QMetaObject::invokeMethod(
            this,
            [this, plan, results = std::move(result.actionResults), bundleRemoved, events = std::move(events)]() mutable {
                isExecutingActions_ = false;
                actionExecutionResults_ = std::move(results);
                actionExecutionMessage_ = appUninstallSummary(plan.app.name, plan.candidates, actionExecutionResults_);
                appUninstallMessage_ = actionExecutionMessage_;
                if (bundleRemoved) {
                    std::erase_if(installedApps_, [&](const AppRecord& app) { return app.path == plan.app.path; });
                }
                activityEvents_ = std::move(events);
                refreshActivitySummary();
                refreshReadinessAndRecommendations(report_, health_);
                emit appsChanged();
                emit actionStateChanged();
                emit actionsFinished();
            },
            Qt::QueuedConnection);
    });
}

} // namespace corvane::app
