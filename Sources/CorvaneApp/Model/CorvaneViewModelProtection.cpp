// The settings screen's live services: the real-time watch (started, stopped and mirrored on
// every event), the menu-bar agent's login item (and its start in this session) and the two
// protection database cards.

#include "CorvaneApp/Model/CorvaneViewModel.hpp"

#include <QtCore/QPointer>

#include "CorvaneApp/Model/RealtimeProtectionObservation.hpp"
#include "CorvaneApp/Model/ViewModelSupport.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/MenuSupport/MenuAgentStarter.hpp"
#include "CorvaneCore/MenuSupport/MenuLoginItem.hpp"
#include "CorvaneCore/Protection/DatabaseStatusPresenter.hpp"
#include "CorvaneCore/Protection/MalwareDatabase.hpp"
#include "CorvaneCore/Safety/SafetyRuleStore.hpp"

namespace corvane::app {
namespace {

// The line a failed install or removal of the agent's login item leaves. On this desktop it names
// the entry as the status line does and gives the reason as its own sentence (the file errors
// already are sentences; the agent's program in this desktop's words).
std::string menuLoginItemFailure(const std::exception& error, HomeLayoutKind layout) {
    if (layout != HomeLayoutKind::freedesktop) return "Menu login item update failed: " + errorSentenceBody(error) + ".";
    std::string reason;
    if (const auto* login = dynamic_cast<const MenuLoginItemError*>(&error)) reason = login->sentence(layout);
    else reason = errorSentenceBody(error) + ".";
    return "Menu startup entry was not updated. " + reason;
}

} // namespace

void CorvaneViewModel::startRealtimeProtectionIfNeeded() {
    // A running watch is neither restarted nor given the current settings.
    if (services_.realtimeProtection->snapshot().isWatching()) return;
    services_.realtimeProtection->startIfNeeded(settings_);
    republishRealtimeProtection();
    observeRealtimeProtectionEvents();
}

void CorvaneViewModel::observeRealtimeProtectionEvents() {
    realtimeEventObservation_.reset();
    auto stream = services_.realtimeProtection->eventStream();
    if (!stream) return;
    QPointer<CorvaneViewModel> weakSelf(this);
    // The observation ends before the view model does (its destructor joins), so the queued
    // republish only has to check for the view model in case it was queued just before the end.
    realtimeEventObservation_ = std::make_unique<RealtimeProtectionObservation>(std::move(stream), [weakSelf] {
        QMetaObject::invokeMethod(
            weakSelf.data(),
            [weakSelf] {
                if (weakSelf && weakSelf->realtimeEventObservation_) weakSelf->republishRealtimeProtection();
            },
            Qt::QueuedConnection);
    });
}

void CorvaneViewModel::stopRealtimeProtection() {
    realtimeEventObservation_.reset();
    services_.realtimeProtection->stop();
    realtimeProtectionSnapshot_ = services_.realtimeProtection->snapshot();
    emit readinessChanged();
}

void CorvaneViewModel::republishRealtimeProtection() {
    realtimeProtectionSnapshot_ = services_.realtimeProtection->snapshot();
    realtimeDetections_ = services_.realtimeProtection->detections();
    emit readinessChanged();
}

void CorvaneViewModel::applyMenuLoginItemPreference() {
    const auto program = menuExecutableURL();
    ++menuLoginItemGeneration_;
    bool installed = false;
    // Only a switch from on to off ends the agent; saving other settings leaves one started by hand.
    const bool wasInstalled = menuLoginItemManager_.status().isInstalled;
    const auto layout = HomeLayout::fromEnvironment(paths_.homeDirectory(), environment_).kind();
    try {
        menuLoginItemState_ = settings_.menuLaunchAtLoginEnabled ? menuLoginItemManager_.install(program.string())
                                                                 : menuLoginItemManager_.remove();
        menuLoginItemMessage_ = menuLoginItemState_.message;
        installed = settings_.menuLaunchAtLoginEnabled;
    } catch (const std::exception& error) {
        menuLoginItemState_ = menuLoginItemManager_.status(program);
        menuLoginItemMessage_ = menuLoginItemFailure(error, layout);
    }
    // The autostart entry is read only at the next login, so here the agent is also started now
    // (once: not while one runs), and switched off it is ended now. Under the macOS layout the file
    // alone decides, at login.
    if (layout == HomeLayoutKind::freedesktop) {
        if (installed) {
            const auto start = services_.menuAgent->startIfNotRunning(program);
            if (start.outcome == MenuAgentStart::Outcome::failed) menuLoginItemMessage_ += " " + start.message;
        } else if (!settings_.menuLaunchAtLoginEnabled && wasInstalled && !menuLoginItemState_.isInstalled) {
            const auto stop = services_.menuAgent->stopIfRunning();
            if (stop.outcome == MenuAgentStop::Outcome::failed) menuLoginItemMessage_ += " " + stop.message;
        }
    }
    emit readinessChanged();
}

void CorvaneViewModel::refreshMenuLoginItemState() {
    readMenuLoginItemState();
    // The checklist and the recommendations follow the entry as it stands now.
    refreshReadinessAndRecommendations(report_, health_);
}

void CorvaneViewModel::readMenuLoginItemState() {
    ++menuLoginItemGeneration_;
    menuLoginItemState_ = menuLoginItemManager_.status(menuExecutableURL());
    // A line already shown, such as an earlier failure, stays.
    if (menuLoginItemMessage_.empty()) menuLoginItemMessage_ = menuLoginItemState_.message;
    emit readinessChanged();
}

void CorvaneViewModel::refreshDatabaseStatus() {
    // No trusted key: both stores answer with their built-in sets, and the cards say so.
    const auto rules = SafetyRuleStore{paths_.defaultSafetyRulesURL(), std::nullopt}.load();
    const auto database = MalwareDatabaseStore{paths_.defaultMalwareDatabaseURL(), std::nullopt}.load();
    databaseStatusCards_ = DatabaseStatusPresenter().cards(rules, database, settings_, now());
    emit readinessChanged();
}

} // namespace corvane::app
