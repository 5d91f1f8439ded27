/*
 * Turns the usage-description keys of an Info.plist into permission types and answers questions
 * about a type from fixed tables. The type text is the link between the tables:
 * declaredPermissionTypes() yields it, and the explanation, sensitivity and settings link are
 * looked up or built from that same text. Grant records are converted to and from JSON separately.
 * The functions keep no state, so they can be called in any order.
 */
#include "CorvaneCore/Protection/AppPermissionDeclarations.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <nlohmann/json.hpp>

namespace corvane {

namespace {

// Several keys may lead to one type, as the two Photos keys do. A type's spelling here must match
// the tables below exactly, or it gets the general explanation and counts as not sensitive.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kUsageDescriptionKeys{{
    {"NSCameraUsageDescription", "Camera"},
    {"NSMicrophoneUsageDescription", "Microphone"},
    {"NSScreenCaptureUsageDescription", "Screen Recording"},
    {"NSAppleEventsUsageDescription", "Automation"},
    {"NSPhotoLibraryUsageDescription", "Photos"},
    {"NSPhotoLibraryAddUsageDescription", "Photos"},
    {"NSContactsUsageDescription", "Contacts"},
    {"NSCalendarsUsageDescription", "Calendars"},
    {"NSRemindersUsageDescription", "Reminders"},
    {"NSBluetoothAlwaysUsageDescription", "Bluetooth"},
    {"NSBluetoothPeripheralUsageDescription", "Bluetooth"},
    {"NSLocationWhenInUseUsageDescription", "Location Services"},
    {"NSLocationAlwaysAndWhenInUseUsageDescription", "Location Services"},
    {"NSSystemAdministrationUsageDescription", "Full Disk Access"},
    {"NSInputMonitoringUsageDescription", "Input Monitoring"},
    {"NSDeveloperToolUsageDescription", "Developer Tools"},
}};

// Accessibility and Files and Folders have no key in the table above, so declaredPermissionTypes()
// never returns them; their texts serve callers that pass those types themselves.
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kPermissionExplanations{{
    {"Camera", "Allows apps to capture video from connected cameras."},
    {"Microphone", "Allows apps to capture audio from microphones."},
    {"Screen Recording", "Allows apps to view or record screen contents."},
    {"Accessibility", "Allows apps to control other apps and observe interface elements."},
    {"Full Disk Access", "Allows broad access to protected files, mail, messages, backups, and browser data."},
    {"Files and Folders",
     "Allows access to selected protected folders such as Desktop, Documents, Downloads, and removable volumes."},
    {"Photos", "Allows access to the Photos library."},
    {"Contacts", "Allows access to address book records."},
    {"Calendars", "Allows access to calendar events."},
    {"Reminders", "Allows access to reminders."},
    {"Bluetooth", "Allows apps to use Bluetooth devices and nearby-device signals."},
    {"Location Services", "Allows apps to use location information."},
    {"Automation", "Allows apps to control other apps through Apple Events."},
    {"Input Monitoring", "Allows apps to monitor keyboard input."},
    {"Developer Tools",
     "Allows developer tools and debuggers to control or inspect development processes where macOS exposes the "
     "permission."},
}};

constexpr std::array<std::string_view, 7> kSensitivePermissions{
    "Camera", "Microphone", "Screen Recording", "Accessibility", "Full Disk Access", "Input Monitoring",
    "Location Services"};

} // namespace

void to_json(Json& json, const PermissionGrantRecord& record) {
    json = Json::object();
    json["bundleIdentifier"] = record.bundleIdentifier;
    json["permission"] = record.permission;
    if (record.grantedAt) json["grantedAt"] = dateJson(*record.grantedAt);
}

void from_json(const Json& json, PermissionGrantRecord& record) {
    // The two required members are read first, so a record lacking one is rejected whatever its
    // date holds.
    record.bundleIdentifier = requireMember<std::string>(json, "bundleIdentifier");
    record.permission = requireMember<std::string>(json, "permission");
    record.grantedAt = optionalDate(json, "grantedAt");
}

std::vector<std::string> declaredPermissionTypes(const PropertyListDictionary& info) {
    std::vector<std::string> types;
    for (const auto& [key, type] : kUsageDescriptionKeys) {
        if (info.find(std::string(key)) == info.end()) continue;
        // An app with both Photos keys gets one "Photos" entry, which later means one finding
        // instead of two.
        if (std::find(types.begin(), types.end(), type) == types.end()) types.emplace_back(type);
    }
    // Sorting makes the result independent of the table's order: Camera, Microphone and Automation
    // come out as Automation, Camera, Microphone.
    std::sort(types.begin(), types.end());
    return types;
}

std::string permissionExplanation(std::string_view permissionType) {
    for (const auto& [type, explanation] : kPermissionExplanations) {
        if (type == permissionType) return std::string(explanation);
    }
    return "Allows access to a protected macOS privacy category.";
}

bool isSensitivePermission(std::string_view permissionType) {
    return std::find(kSensitivePermissions.begin(), kSensitivePermissions.end(), permissionType) !=
           kSensitivePermissions.end();
}

std::string permissionSettingsURL(std::string_view permissionType) {
    std::string url = "x-apple.systempreferences:com.apple.preference.security?Privacy_";
    for (char c : permissionType) {
        // Only the space character is dropped and nothing is escaped, so "Location Services" ends
        // the link as "Privacy_LocationServices".
        if (c != ' ') url.push_back(c);
    }
    return url;
}

} // namespace corvane
