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

bool CorvaneViewModel::exportActivityAndReveal() { return exportActivityToAndReveal(QUrl()); }

bool CorvaneViewModel::exportActivityToAndReveal(const QUrl& file) {
    std::optional<std::filesystem::path> destination;
    if (!file.isEmpty()) {
        if (!file.isLocalFile() || file.toLocalFile().isEmpty()) {
            activityMessage_ = "Activity export failed: choose a file on this computer.";
            emit activityChanged();
            return false;
        }
        destination = std::filesystem::path(file.toLocalFile().toStdString());
    }
    const auto exported = exportActivity(destination);
    if (!exported) return false;
    if (!revealPathInFileManager(*exported)) {
        // The file is written all the same: the sentence keeps its place and says the rest.
        activityMessage_ += " " + revealFailedMessage(exported->filename().string());
        emit activityChanged();
    }
    return true;
}

QUrl CorvaneViewModel::activityExportSuggestion() const {
    const auto& home = paths_.homeDirectory();
    const auto documents = HomeLayout::fromEnvironment(home, environment_).userFolder(home, UserFolder::documents);
    return QUrl::fromLocalFile(QString::fromStdString((documents / paths_.activityExportURL().filename()).string()));
}

QUrl CorvaneViewModel::homeFolderUrl() const {
    return QUrl::fromLocalFile(QString::fromStdString(paths_.homeDirectory().string()));
}

} // namespace corvane::app
