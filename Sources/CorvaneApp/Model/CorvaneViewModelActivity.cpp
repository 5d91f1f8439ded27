// The view model's activity-history operations behind the root view's clear alert.

#include <exception>

#include "CorvaneApp/Model/CorvaneViewModel.hpp"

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
        activityMessage_ = std::string("Activity history could not be cleared: ") + error.what() + ".";
    }
    refreshActivitySummary(); // publishes the change
}

} // namespace corvane::app
