#include "CorvaneMenu/Qt/MenuAgentController.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "CorvaneMenu/Qt/MenuPopoverModel.hpp"

namespace corvane::menu {

MenuAgentHooks MenuAgentHooks::of(MenuPopoverModel& model) {
    MenuAgentHooks hooks;
    hooks.refresh = [&model] { model.refresh(); };
    hooks.runVellScan = [&model] { model.runVellScan(); };
    hooks.refreshInterval = [&model]() -> std::optional<double> {
        if (!model.dashboard()) return std::nullopt;
        return model.dashboard()->refreshIntervalSeconds;
    };
    return hooks;
}

MenuAgentController::MenuAgentController(MenuAgentHooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {
    connect(&refreshTimer_, &QTimer::timeout, this, [this] {
        if (hooks_.refresh) hooks_.refresh();
    });
}

void MenuAgentController::statusItemClicked(bool contextRequested) {
    if (contextRequested) {
        showContextMenu();
    } else if (popoverShown_) {
        closePopover();
    } else if (dismissalGraceMilliseconds_ > 0 && sinceDismissal_.isValid() &&
               !sinceDismissal_.hasExpired(dismissalGraceMilliseconds_)) {
        sinceDismissal_.invalidate();
    } else {
        showPopover();
    }
}

void MenuAgentController::showPopover() {
    popoverShown_ = true;
    emit popoverShowRequested();
    if (hooks_.refresh) hooks_.refresh();
    intervalFollowsOpening_ = true;
    startAutoRefresh();
}

void MenuAgentController::closePopover() {
    stopAutoRefresh();
    if (!popoverShown_) return;
    popoverShown_ = false;
    emit popoverCloseRequested();
}

void MenuAgentController::popoverDidClose() {
    stopAutoRefresh();
    if (popoverShown_) sinceDismissal_.start();
    popoverShown_ = false;
}

void MenuAgentController::showContextMenu() {
    closePopover();
    emit contextMenuRequested();
}

void MenuAgentController::refreshNow() {
    if (hooks_.refresh) hooks_.refresh();
}

void MenuAgentController::openMainApp() {
    if (hooks_.openMainApp) hooks_.openMainApp();
}

void MenuAgentController::openModuleDeepLink(CorvaneModule module) {
    if (hooks_.openModule) hooks_.openModule(module);
}

void MenuAgentController::confirmQuitHungApps() {
    closePopover();
    const auto records = hooks_.detectHungApps ? hooks_.detectHungApps() : std::vector<HungAppRecord>{};
    if (!records.empty() && hooks_.confirmHungAppQuit && hooks_.confirmHungAppQuit(menuHungAppPrompt(records))) {
        for (const auto& record : records) {
            if (hooks_.quitHungApp) hooks_.quitHungApp(record);
        }
    }
    if (hooks_.refresh) hooks_.refresh();
}

void MenuAgentController::quickAction(MenuQuickAction action) {
    if (action == MenuQuickAction::scan) {
        if (hooks_.runVellScan) hooks_.runVellScan();
        return;
    }
    if (action == MenuQuickAction::quitHungApps) {
        confirmQuitHungApps();
        return;
    }
    closePopover();
    if (const auto module = MenuAgentRules::moduleOf(action)) {
        openModuleDeepLink(*module);
    } else {
        openMainApp();
    }
}

void MenuAgentController::quickActionNamed(const QString& rawValue) {
    if (const auto action = parseMenuQuickAction(rawValue.toStdString())) quickAction(*action);
}

void MenuAgentController::popoverOpenMainApp() {
    closePopover();
    openMainApp();
}

void MenuAgentController::popoverQuit() {
    closePopover();
    emit quitRequested();
}

void MenuAgentController::modelRefreshed() {
    if (!popoverShown_ || !intervalFollowsOpening_) return;
    intervalFollowsOpening_ = false;
    startAutoRefresh();
}

void MenuAgentController::startAutoRefresh() {
    stopAutoRefresh();
    const auto interval = hooks_.refreshInterval ? hooks_.refreshInterval() : std::nullopt;
    // A day at most keeps the milliseconds within the timer's int.
    const double seconds = std::min(MenuAgentRules::refreshTimerSeconds(interval), 86'400.0);
    refreshTimer_.start(static_cast<int>(std::lround(seconds * 1000)));
}

void MenuAgentController::stopAutoRefresh() { refreshTimer_.stop(); }

} // namespace corvane::menu
