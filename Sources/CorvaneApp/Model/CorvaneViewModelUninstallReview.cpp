// The uninstall review sheet's two operations and its published presentation.

#include "CorvaneApp/Model/CorvaneViewModel.hpp"

#include "CorvaneApp/ModuleScreen/UninstallReviewPublisher.hpp"

namespace corvane::app {

QObject* CorvaneViewModel::uninstallReviewObject() const { return uninstallReview_; }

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

} // namespace corvane::app
