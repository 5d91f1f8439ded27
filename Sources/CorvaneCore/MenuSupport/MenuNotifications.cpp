#include "CorvaneCore/MenuSupport/MenuNotifications.hpp"

#include <algorithm>
#include <chrono>
#include <map>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"

namespace corvane {
namespace {

void menuNotificationSort(std::vector<MenuNotificationRecord>& records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.deliveredAt > b.deliveredAt; });
}

std::optional<std::vector<MenuNotificationRecord>> menuNotificationDecode(const std::string& bytes) {
    try {
        const auto json = parseOutsideJson(bytes);
        if (!json.is_array()) return std::nullopt;
        std::vector<MenuNotificationRecord> records;
        for (const auto& item : json) records.push_back(item.get<MenuNotificationRecord>());
        menuNotificationSort(records);
        return records;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

double menuNotificationSeconds(Date from, Date to) { return std::chrono::duration<double>(to - from).count(); }

} // namespace

void to_json(nlohmann::json& json, const MenuNotificationRecord& record) {
    json = nlohmann::json{{"id", record.id},
                          {"alertKind", std::string(toString(record.alertKind))},
                          {"title", record.title},
                          {"detail", record.detail},
                          {"deliveredAt", formatISO8601(record.deliveredAt)}};
}

void from_json(const nlohmann::json& json, MenuNotificationRecord& record) {
    record.id = requireUUID(json, "id");
    const auto kind = parseMenuAlertKind(requireMember<std::string>(json, "alertKind"));
    if (!kind) throw CorvaneError("Unknown menu alert kind.");
    record.alertKind = *kind;
    record.title = requireMember<std::string>(json, "title");
    record.detail = requireMember<std::string>(json, "detail");
    record.deliveredAt = requireDate(json, "deliveredAt");
}

void to_json(nlohmann::json& json, const MenuNotificationDecision& decision) {
    json = nlohmann::json{{"alert", decision.alert}, {"status", decision.delivered ? "delivered" : "skipped"},
                          {"reason", decision.reason}};
}

void InMemoryMenuNotificationDeliverer::deliver(const MenuNotificationPayload& payload) {
    std::lock_guard lock(mutex_);
    payloads_.push_back(payload);
}

std::vector<MenuNotificationPayload> InMemoryMenuNotificationDeliverer::deliveredPayloads() const {
    std::lock_guard lock(mutex_);
    return payloads_;
}

bool canUseUserNotifications(const std::filesystem::path& bundle) {
    auto path = bundle;
    if (!path.has_filename()) path = path.parent_path();
    return path.extension() == ".app";
}

std::vector<MenuNotificationRecord> MenuNotificationStore::load() const {
    const auto raw = StoreFile::readBytes(url_, maximumFileBytes);
    if (raw.state != StoreFile::State::decoded) return {};
    return menuNotificationDecode(raw.bytes).value_or(std::vector<MenuNotificationRecord>{});
}

void MenuNotificationStore::save(std::vector<MenuNotificationRecord> records) const {
    menuNotificationSort(records);
    nlohmann::json json = nlohmann::json::array();
    for (const auto& record : records) json.push_back(record);
    StoreFile::writeAtomically(url_, StoreFile::encodeDocument(json));
}

MenuNotificationService::MenuNotificationService(MenuNotificationStore store,
                                                 std::shared_ptr<MenuNotificationDelivering> deliverer, double cooldown,
                                                 double maximumHistoryAge, std::size_t maximumHistoryCount)
    : store_(std::move(store)), deliverer_(std::move(deliverer)), cooldown_(cooldown),
      maximumHistoryAge_(maximumHistoryAge), maximumHistoryCount_(maximumHistoryCount) {}

std::vector<MenuNotificationDecision> MenuNotificationService::deliver(const std::vector<MenuAlertItem>& alerts,
                                                                       const CorvaneSettings& settings, Date now) const {
    std::vector<MenuNotificationDecision> decisions;
    const char* off = !settings.menuMonitorEnabled   ? "menu-monitor-disabled"
                      : !settings.notificationsEnabled ? "notifications-disabled"
                                                       : nullptr;
    if (off) {
        for (const auto& alert : alerts) decisions.push_back({alert, false, off});
        return decisions;
    }
    StoreFileLock lock(store_.url());
    const auto raw = StoreFile::readBytes(store_.url(), MenuNotificationStore::maximumFileBytes);
    std::optional<std::vector<MenuNotificationRecord>> loaded;
    if (raw.state == StoreFile::State::decoded) loaded = menuNotificationDecode(raw.bytes);
    const bool unusable = raw.state == StoreFile::State::unusable || (raw.state == StoreFile::State::decoded && !loaded);
    std::vector<MenuNotificationRecord> history;
    for (auto& record : loaded.value_or(std::vector<MenuNotificationRecord>{})) {
        if (menuNotificationSeconds(record.deliveredAt, now) <= maximumHistoryAge_) history.push_back(std::move(record));
    }
    std::map<MenuAlertKind, Date> latest;
    for (const auto& record : history) {
        auto [it, inserted] = latest.emplace(record.alertKind, record.deliveredAt);
        if (!inserted && record.deliveredAt > it->second) it->second = record.deliveredAt;
    }
    const auto saveHistory = [&] {
        menuNotificationSort(history);
        if (history.size() > maximumHistoryCount_) history.resize(maximumHistoryCount_);
        if (unusable) StoreFile::moveAside(store_.url(), now);
        store_.save(std::move(history));
    };
    for (const auto& alert : alerts) {
        if (const auto it = latest.find(alert.kind); it != latest.end() && menuNotificationSeconds(it->second, now) < cooldown_) {
            decisions.push_back({alert, false, "cooldown-active"});
            continue;
        }
        try {
            deliverer_->deliver({"corvane.menu." + std::string(toString(alert.kind)), alert, now});
        } catch (...) {
            // Refused: this alert and the ones after it stay due for the next refresh, while the
            // ones already shown are kept, so their cooldown holds.
            saveHistory();
            throw;
        }
        history.insert(history.begin(), {makeUUID(), alert.kind, alert.title, alert.detail, now});
        latest[alert.kind] = now;
        decisions.push_back({alert, true, "delivered"});
    }
    saveHistory();
    return decisions;
}

} // namespace corvane
