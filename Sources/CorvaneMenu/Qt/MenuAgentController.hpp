#pragma once

// The agent's behaviour between the tray, the popover and the model, free of any window so it is
// tested without a tray: click routing, the popover's refresh timer, the popover's requests, the
// opening of the app and the confirmed hung-app quit. It touches the outside only through its
// hooks and tells the program what to show through its signals.
//
// Routing: a secondary click (or a primary one with Control held) closes the popover and asks for
// the context menu; a primary click closes an open popover and otherwise opens it. Opening shows
// it and refreshes at once.
//
// Timer: the agent watches the machine whether the popover is shown or not, so its alerts,
// notifications and tray item follow the machine on their own. From start() (or the first
// opening) the timer runs for the life of the controller at the dashboard's interval, at least
// 5 s, 30 s without a dashboard; every finished refresh sets it to that refresh's decision, and an
// opening restarts it, so the next tick comes a whole interval after the refresh it made.

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <functional>
#include <optional>
#include <vector>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/MenuSupport/HungApps.hpp"
#include "CorvaneCore/MenuSupport/MenuAlerts.hpp"
#include "CorvaneMenu/Model/MenuAgentRules.hpp"

namespace corvane::menu {

class MenuPopoverModel;

struct MenuAgentHooks {
    std::function<void()> refresh;
    std::function<void()> runVellScan;
    // The current dashboard's refresh interval; none without a dashboard.
    std::function<std::optional<double>()> refreshInterval;
    std::function<void()> openMainApp;
    std::function<void(CorvaneModule)> openModule;
    std::function<std::vector<HungAppRecord>()> detectHungApps;
    std::function<void(const HungAppRecord&)> quitHungApp;
    // Shows the modal warning; true when "Quit Apps" was chosen.
    std::function<bool(const MenuHungAppPrompt&)> confirmHungAppQuit;

    // refresh, runVellScan and refreshInterval of the model; the rest is left to the caller.
    static MenuAgentHooks of(MenuPopoverModel& model);
};

class MenuAgentController final : public QObject {
    Q_OBJECT

public:
    // A primary click this soon after the popover closed itself is the click that closed it (the
    // popover loses focus to the tray first): it does not open it again.
    static constexpr int standardDismissalGraceMilliseconds = 300;

    explicit MenuAgentController(MenuAgentHooks hooks, QObject* parent = nullptr);

    void setDismissalGrace(int milliseconds) { dismissalGraceMilliseconds_ = milliseconds; }

    bool isPopoverShown() const { return popoverShown_; }
    bool isRefreshTimerActive() const { return refreshTimer_.isActive(); }
    // The running timer's interval in milliseconds; 0 when it is stopped.
    int refreshTimerMilliseconds() const { return refreshTimer_.isActive() ? refreshTimer_.interval() : 0; }

public slots:
    // Refreshes now and starts the timer; the program calls it once, at start.
    void start();
    // The tray icon was clicked; `contextRequested`: a secondary click, or Control was held.
    void statusItemClicked(bool contextRequested);
    void showPopover();
    void closePopover();
    // The popover closed itself (focus lost, Escape).
    void popoverDidClose();
    void showContextMenu();
    void refreshNow();
    void openMainApp();
    void openModuleDeepLink(CorvaneModule module);
    void confirmQuitHungApps();
    // The popover's requests.
    void quickAction(MenuQuickAction action);
    void quickActionNamed(const QString& rawValue);
    void popoverOpenMainApp();
    void popoverQuit();
    // The model finished a refresh.
    void modelRefreshed();

signals:
    void popoverShowRequested();
    void popoverCloseRequested();
    void contextMenuRequested();
    void quitRequested();

private:
    void startAutoRefresh();
    int intervalMilliseconds() const;

    MenuAgentHooks hooks_;
    QTimer refreshTimer_;
    bool popoverShown_ = false;
    int dismissalGraceMilliseconds_ = standardDismissalGraceMilliseconds;
    QElapsedTimer sinceDismissal_;
};

} // namespace corvane::menu
