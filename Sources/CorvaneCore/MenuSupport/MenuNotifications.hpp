#pragma once

// Turns the menu agent's alerts into user notifications: at most one per alert kind within the
// cooldown, also across restarts, through a small history file (newest first, pruned by age and
// count on every call). Only delivery is gated by the notification switch; the popover's alerts
// are not (MenuAlerts.hpp). With the menu monitor or notifications off, the history is neither
// read nor written.
//
// The history takes its store lock around read-change-write, and a file that exists but cannot
// be decoded is moved aside before it is replaced.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/MenuSupport/MenuAlerts.hpp"

namespace corvane {

struct MenuNotificationPayload {
    std::string identifier;  // "corvane.menu.<kind>": a new one replaces the last of its kind
    MenuAlertItem alert;
    Date deliveredAt{};
    bool operator==(const MenuNotificationPayload&) const = default;
};

struct MenuNotificationRecord {
    std::string id;
    MenuAlertKind alertKind = MenuAlertKind::lowStorage;
    std::string title;
    std::string detail;
    Date deliveredAt{};
    bool operator==(const MenuNotificationRecord&) const = default;
};

struct MenuNotificationDecision {
    MenuAlertItem alert;
    bool delivered = false;  // "delivered" or "skipped"
    std::string reason;      // "menu-monitor-disabled", "notifications-disabled", "cooldown-active", "delivered"
    bool operator==(const MenuNotificationDecision&) const = default;
};

void to_json(nlohmann::json& json, const MenuNotificationRecord& record);
void from_json(const nlohmann::json& json, MenuNotificationRecord& record);
void to_json(nlohmann::json& json, const MenuNotificationDecision& decision);

class MenuNotificationDelivering {
public:
    virtual ~MenuNotificationDelivering() = default;
    // Throws when the notification was not shown; returning counts as delivered.
    virtual void deliver(const MenuNotificationPayload& payload) = 0;
};

class InMemoryMenuNotificationDeliverer final : public MenuNotificationDelivering {
public:
    void deliver(const MenuNotificationPayload& payload) override;
    std::vector<MenuNotificationPayload> deliveredPayloads() const;

private:
    mutable std::mutex mutex_;
    std::vector<MenuNotificationPayload> payloads_;
};

// True exactly for a bundle path ending in ".app".
bool canUseUserNotifications(const std::filesystem::path& bundle);

class MenuNotificationStore {
public:
    static constexpr std::int64_t maximumFileBytes = 512 * 1024;
    explicit MenuNotificationStore(std::filesystem::path url) : url_(std::move(url)) {}
    const std::filesystem::path& url() const { return url_; }

    // Newest first; a missing or undecodable file is empty. Never throws.
    std::vector<MenuNotificationRecord> load() const;
    // Sorted newest first, written atomically. Throws FileOperationError.
    void save(std::vector<MenuNotificationRecord> records) const;
    void clear() const { save({}); }

private:
    std::filesystem::path url_;
};

class MenuNotificationService {
public:
    MenuNotificationService(MenuNotificationStore store, std::shared_ptr<MenuNotificationDelivering> deliverer,
                            double cooldown = 3'600, double maximumHistoryAge = 604'800,
                            std::size_t maximumHistoryCount = 500);

    // One decision per alert, in order. Throws when the history cannot be written (after the
    // deliveries were made). A deliverer that throws refuses its alert: the alerts delivered
    // before it are recorded in the history all the same, and the error is passed on; that alert
    // and the ones after it are not tried in this call and stay due.
    std::vector<MenuNotificationDecision> deliver(const std::vector<MenuAlertItem>& alerts,
                                                  const CorvaneSettings& settings, Date now) const;

private:
    MenuNotificationStore store_;
    std::shared_ptr<MenuNotificationDelivering> deliverer_;
    double cooldown_;
    double maximumHistoryAge_;
    std::size_t maximumHistoryCount_;
};

} // namespace corvane
