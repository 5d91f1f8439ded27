// The settings screen's operations: edits of the settings copy by JSON key (checked as a decoding
// checks them, so a bad value changes nothing), the real-time switch that also saves, the header's
// status refresh, and the save row's message for a failed write of the onboarding flag.

#include "CorvaneApp/Model/CorvaneViewModel.hpp"

#include <QtCore/QMetaType>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "CorvaneApp/Model/AppPreferences.hpp"
#include "CorvaneCore/Foundation/CorvaneSettingsField.hpp"

namespace corvane::app {

namespace {

// A flag, a number or text as JSON; anything else (lists, maps, null) is refused.
std::optional<Json> settingsEditJson(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool: return Json(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return Json(value.toLongLong());
    case QMetaType::Double: {
        // QML numbers arrive as doubles; whole ones become integers, others are refused by decoding.
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.0e15) {
            return Json(static_cast<std::int64_t>(number));
        }
        return Json(number);
    }
    case QMetaType::QString: return Json(value.toString().toStdString());
    default: return std::nullopt;
    }
}

} // namespace

bool CorvaneViewModel::editSetting(const QString& key, const QVariant& value) {
    const auto json = settingsEditJson(value);
    if (!json) return false;
    CorvaneSettings edited = settings_;
    try {
        assignCorvaneSettingsField(edited, key.toStdString(), *json);
    } catch (const CorvaneError&) {
        return false;
    }
    if (edited != settings_) setSettings(std::move(edited));
    return true;
}

bool CorvaneViewModel::setSettingMember(const QString& key, const QString& rawValue, bool on) {
    Json record;
    to_json(record, settings_);
    const auto found = record.find(key.toStdString());
    if (found == record.end() || !found->is_array()) return false;
    const std::string member = rawValue.toStdString();
    Json members = Json::array();
    for (const auto& element : *found) {
        if (!(element.is_string() && element.get<std::string>() == member)) members.push_back(element);
    }
    if (on) members.push_back(member);
    CorvaneSettings edited = settings_;
    try {
        assignCorvaneSettingsField(edited, key.toStdString(), members);
    } catch (const CorvaneError&) {
        return false;
    }
    if (edited != settings_) setSettings(std::move(edited));
    return true;
}

void CorvaneViewModel::setRealtimeMonitorEnabled(bool on) {
    if (settings_.malwareRealtimeMonitorEnabled != on) {
        settings_.malwareRealtimeMonitorEnabled = on;
        emit settingsChanged();
    }
    // The controller starts with the copy as it is now, unsaved edits included.
    if (on) {
        startRealtimeProtectionIfNeeded();
    } else {
        stopRealtimeProtection();
    }
    saveSettings();
}

void CorvaneViewModel::refreshSettingsStatus() {
    refreshReadinessAndRecommendations(report_, health_);
    refreshDatabaseStatus();
}

void CorvaneViewModel::reportPreferenceWriteFailures(AppPreferences& preferences) {
    connect(&preferences, &AppPreferences::onboardingWriteFailed, this, [this](const QString& message) {
        settingsSaveMessage_ = message.toStdString();
        emit settingsChanged();
    });
}

} // namespace corvane::app
