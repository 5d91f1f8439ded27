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

void MenuAgentController::start() {
    if (hooks_.refresh) hooks_.refresh();
    startAutoRefresh();
}

void MenuAgentController::showPopover() {
    popoverShown_ = true;
    emit popoverShowRequested();
    if (hooks_.refresh) hooks_.refresh();
    startAutoRefresh();
}

void MenuAgentController::closePopover() {
    if (!popoverShown_) return;
    popoverShown_ = false;
    emit popoverCloseRequested();
}

void MenuAgentController::popoverDidClose() {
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

int MenuAgentController::intervalMilliseconds() const {
    const auto interval = hooks_.refreshInterval ? hooks_.refreshInterval() : std::nullopt;
    // A day at most keeps the milliseconds within the timer's int.
    const double seconds = std::min(MenuAgentRules::refreshTimerSeconds(interval), 86'400.0);
    return static_cast<int>(std::lround(seconds * 1000));
}

void MenuAgentController::modelRefreshed() {
    if (!refreshTimer_.isActive()) return;
    // Only a changed interval restarts the timer: a tick's own refresh leaves its rhythm alone.
    const int milliseconds = intervalMilliseconds();
    if (milliseconds != refreshTimer_.interval()) refreshTimer_.start(milliseconds);
}

void MenuAgentController::startAutoRefresh() { refreshTimer_.start(intervalMilliseconds()); }

} // namespace corvane::menu
