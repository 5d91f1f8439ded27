// The view model's activity-history operations: the root view's clear alert, and the activity
// screen's export and recommendation dismissal.

#include <exception>

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/Model/ViewModelSupport.hpp"

namespace corvane::app {

void CorvaneViewModel::setPendingClearActivityConfirmation(bool pending) {
    if (pendingClearActivityConfirmation_ == pending) return;
    pendingClearActivityConfirmation_ = pending;
    emit activityChanged();
}

void CorvaneViewModel::confirmClearActivityHistory() {
    pendingClearActivityConfirmation_ = false;
    try {
        activityStore_.clear();
        activityEvents_.clear();
        activityMessage_.clear();
    } catch (const std::exception& error) {
        // What is on disk is what the history holds; the screen shows it and the reason.
        activityEvents_ = activityStore_.load();
        activityMessage_ = "Activity history could not be cleared: " + errorSentenceBody(error) + ".";
    }
    refreshActivitySummary(); // publishes the change
}

void CorvaneViewModel::dismissRecommendation(const RecommendationActivityItem& item) {
    try {
        activityStore_.dismissRecommendation(item.id, item.title, item.module);
    } catch (const std::exception&) {
        // Nothing is recorded: the card stays where it was, without a message of its own.
    }
    reloadActivity();
}

void CorvaneViewModel::dismissRecommendation(const QString& id) {
    const auto wanted = id.toStdString();
    for (const auto& item : activitySummary_.activeRecommendations) {
        if (item.id == wanted) {
            const auto chosen = item; // the summary is rebuilt while dismissing
            dismissRecommendation(chosen);
            return;
        }
    }
}

bool CorvaneViewModel::exportActivityAndReveal() {
    const auto exported = exportActivity();
    if (!exported) return false;
    if (!revealPathInFileManager(*exported)) {
        // The file is written all the same: the sentence keeps its place and says the rest.
        activityMessage_ += " " + revealFailedMessage(exported->filename().string());
        emit activityChanged();
    }
    return true;
}

} // namespace corvane::app
