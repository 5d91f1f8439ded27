// The permission checklist as the running app sees it (the notification grant and the login item
// are facts only the app knows) and the repairs its rows offer.

#include "CorvaneApp/Model/CorvaneViewModel.hpp"

#include <QtCore/QPointer>

#include <system_error>

#include "CorvaneApp/Model/AppBundleExecutables.hpp"
#include "CorvaneApp/Model/ViewModelSupport.hpp"
#include "CorvaneCore/MenuSupport/MenuNotifications.hpp"

namespace corvane::app {

namespace {

constexpr const char* permissionsPackagedBundleMessage = "Notification authorization requires a packaged app bundle.";

// "scheme:rest" with a scheme of letters, digits, "+", "-" and "." that starts with a letter, a
// non-empty rest and no blanks or control characters anywhere.
bool permissionsIsAddress(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = text[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !(i > 0 && other)) return false;
    }
    for (const unsigned char c : text) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

} // namespace

bool CorvaneViewModel::isPackagedBundle() const { return canUseUserNotifications(applicationBundle_); }

std::filesystem::path CorvaneViewModel::menuExecutableURL() const {
    return AppBundleExecutables::menuExecutable(applicationBundle_);
}

std::optional<std::filesystem::path> CorvaneViewModel::helperExecutableURL() const {
    return AppBundleExecutables::helperExecutable(applicationBundle_);
}

PermissionRepairPlan CorvaneViewModel::repairPlan(const PermissionChecklistItem& item) const {
    std::optional<std::string> helper;
    if (const auto found = helperExecutableURL()) helper = found->string();
    return PermissionRepairPlanner(HomeLayout::processKind()).plan(item, menuExecutableURL().string(), helper);
}

bool CorvaneViewModel::openSystemSettings(const std::optional<std::string>& link) {
    if (!link || !permissionsIsAddress(*link)) return false;
    return services_.workspace->openURL(*link);
}

void CorvaneViewModel::repairPermission(const QString& requirementID) {
    const auto id = parsePermissionRequirementID(requirementID.toStdString());
    if (!id) return;
    for (const auto& item : permissionReport_.items) {
        if (item.id == *id) {
            const PermissionChecklistItem chosen = item; // the repair may republish the report
            repairPermission(chosen);
            return;
        }
    }
}

void CorvaneViewModel::repairPermission(const PermissionChecklistItem& item) {
    const PermissionRepairPlan plan = repairPlan(item);
    permissionRepairMessage_ = plan.detail;
    switch (plan.kind) {
    case PermissionRepairPlanKind::openSystemSettings:
        permissionRepairMessage_ = openSystemSettings(plan.systemSettingsURL)
                                       ? "Opened " + plan.title + "."
                                       : "Could not open " + plan.title + ". " + plan.detail;
        break;
    case PermissionRepairPlanKind::requestNotificationAuthorization: {
        if (!isPackagedBundle()) {
            permissionRepairMessage_ = permissionsPackagedBundleMessage;
            emit readinessChanged();
            refreshReadinessAndRecommendations(report_, health_);
            return;
        }
        emit readinessChanged();
        // The answer may come on any thread; it is applied on this one, and dropped when the
        // view model is gone by then.
        QPointer<CorvaneViewModel> weakSelf(this);
        services_.notifications->requestAuthorization([weakSelf](NotificationAuthorizing::Answer answer) {
            QMetaObject::invokeMethod(
                weakSelf.data(),
                [weakSelf, answer = std::move(answer)] {
                    if (!weakSelf) return;
                    if (answer.error) {
                        std::string body = *answer.error;
                        while (!body.empty() && body.back() == '.') body.pop_back();
                        weakSelf->permissionRepairMessage_ = "Notification authorization failed: " + body + ".";
                    } else {
                        weakSelf->permissionRepairMessage_ =
                            answer.authorized ? "Notifications authorized." : "Notifications were not authorized.";
                    }
                    emit weakSelf->readinessChanged();
                    weakSelf->refreshReadinessAndRecommendations(weakSelf->report_, weakSelf->health_);
                },
                Qt::QueuedConnection);
        });
        return;
    }
    case PermissionRepairPlanKind::installMenuLoginItem:
        settings_.menuLaunchAtLoginEnabled = true;
        emit settingsChanged();
        try {
            if (const auto aside = settingsStore_.save(settings_)) {
                settingsSaveMessage_ = settingsMovedAsideMessage(*aside);
                emit settingsChanged();
            }
        } catch (const std::exception& error) {
            // The launch agent is left as it was.
            permissionRepairMessage_ = "Menu login item repair failed: " + errorSentenceBody(error) + ".";
            break;
        }
        applyMenuLoginItemPreference();
        permissionRepairMessage_ = menuLoginItemMessage_;
        emit readinessChanged();
        refreshReadinessAndRecommendations(report_, health_);
        return;
    case PermissionRepairPlanKind::installPrivilegedHelper:
        // Only shown in the file manager: the helper is never installed, copied or started here.
        if (const auto helper = helperExecutableURL(); helper && !services_.workspace->revealInFileManager(*helper)) {
            permissionRepairMessage_ = revealFailedMessage(helper->filename().string()) + " " + plan.detail;
        }
        break;
    case PermissionRepairPlanKind::openCloudStorage: {
        const auto home = paths_.homeDirectory();
        std::error_code error;
        const auto cloudStorage = home / "Library/CloudStorage";
        // Here the sync clients' folders sit in the home itself, and a Linux home has no Library.
        const auto target = HomeLayout::processKind() == HomeLayoutKind::freedesktop ? home
                            : std::filesystem::exists(std::filesystem::symlink_status(cloudStorage, error))
                                ? cloudStorage
                                : home / "Library";
        permissionRepairMessage_ = services_.workspace->openFolder(target)
                                       ? "Opened " + target.string() + "."
                                       : "Could not open " + target.string() + ". " + plan.detail;
        break;
    }
    case PermissionRepairPlanKind::requestEndpointSecurityEntitlement:
    case PermissionRepairPlanKind::none:
        break;
    }
    emit readinessChanged();
}

} // namespace corvane::app
