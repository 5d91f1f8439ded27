/*
 * Turns the settings record into JSON and back, and changes single fields by key. All three jobs
 * walk one shared field list and so agree on every key. Decoding starts from the defaults of the
 * home layout, overwrites the fields present through the decodeValue overload for their type, then
 * upgrades data of an older format and resolves the locale last. Editing a single field uses the
 * same value checks but skips the upgrades. A refused value throws before the caller's record is
 * touched.
 */
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/CorvaneSettingsField.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/LocaleCatalog.hpp"

namespace corvane {

namespace {

// Builds the whole sentence from a fragment, so `problem` must read on after the key and carry no
// full stop: "is not text" becomes: Settings key "excludedPaths" is not text.
[[noreturn]] void fail(const char* key, const char* problem) {
    throw CorvaneError(std::string("Settings key \"") + key + "\" " + problem + ".");
}

void decodeValue(const Json& value, const char* key, bool& out) {
    // Numbers are refused as well, so 0 and 1 do not stand for false and true.
    if (!value.is_boolean()) fail(key, "is not true or false");
    out = value.get<bool>();
}

void decodeValue(const Json& value, const char* key, std::int64_t& out) {
    // Tested before is_number_integer, which is also true for unsigned numbers. A value above the
    // signed maximum would otherwise reach the signed read and wrap to a negative number.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) fail(key, "is out of range");
        out = static_cast<std::int64_t>(number);
    } else if (value.is_number_integer()) {
        out = value.get<std::int64_t>();
    } else if (value.is_number_float()) {
        // A whole number written with a fraction part or an exponent (24.0, 2e1) is still whole.
        const double number = value.get<double>();
        // The range comes before the cast because casting a double outside it is undefined. The
        // upper bound is exclusive: 2^63 is exact as a double but one more than the largest signed
        // 64-bit value. The negated form also refuses NaN, for which both comparisons are false.
        if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0)) fail(key, "is out of range");
        // 2e1 passes and is stored as 20; 24.5 is refused, not rounded.
        if (number != std::trunc(number)) fail(key, "is not a whole number");
        out = static_cast<std::int64_t>(number);
    } else {
        fail(key, "is not a number");
    }
}

void decodeValue(const Json& value, const char* key, std::string& out) {
    if (!value.is_string()) fail(key, "is not text");
    out = value.get<std::string>();
}

template <typename E>
    requires std::is_enum_v<E>
void decodeValue(const Json& value, const char* key, E& out) {
    // Replaces the error of the enum's own conversion with one that names the settings key.
    try {
        out = value.get<E>();
    } catch (const CorvaneError&) {
        fail(key, "holds an unknown value");
    }
}

template <typename T>
void decodeValue(const Json& value, const char* key, std::set<T>& out) {
    if (!value.is_array()) fail(key, "is not a list");
    // Filled apart from `out`, so one bad element throws without leaving a half-read set behind.
    // Elements go through the overload for their own type, under the key of the whole set.
    std::set<T> decoded;
    for (const auto& element : value) {
        T member{};
        decodeValue(element, key, member);
        decoded.insert(std::move(member));  // duplicates collapse
    }
    out = std::move(decoded);
}

template <typename T>
Json encodeValue(const T& value) {
    return Json(value);
}

template <typename T>
Json encodeValue(const std::set<T>& values) {
    // Starts as an explicit array so that an empty set is written as [] and not as null, which
    // decoding would take as "keep the default".
    Json array = Json::array();
    for (const auto& value : values) array.push_back(value);
    return array;
}

// Every field in declaration order, with its key; one list for encoding and decoding alike.
template <typename Settings, typename Visitor>
void visitFields(Settings& s, Visitor&& visit) {
    // A field left out of this list is neither saved, loaded nor editable by key. The strings are
    // the stored names: after a rename, the value under the old key is ignored and the field falls
    // back to its default. `Settings` may be const, as it is when encoding.
    visit("enabledModules", s.enabledModules);
    visit("enabledScanCategories", s.enabledScanCategories);
    visit("excludedPaths", s.excludedPaths);
    visit("excludedAppBundleIdentifiers", s.excludedAppBundleIdentifiers);
    visit("excludedCloudProviders", s.excludedCloudProviders);
    visit("ignoredCandidateKeys", s.ignoredCandidateKeys);
    visit("ignoredGroupKeys", s.ignoredGroupKeys);
    visit("excludedUpdateBundleIdentifiers", s.excludedUpdateBundleIdentifiers);
    visit("enabledMailClients", s.enabledMailClients);
    visit("telemetryOptIn", s.telemetryOptIn);
    visit("diagnosticsOptIn", s.diagnosticsOptIn);
    visit("communicationsOptIn", s.communicationsOptIn);
    visit("notificationsEnabled", s.notificationsEnabled);
    visit("automaticUpdatesEnabled", s.automaticUpdatesEnabled);
    visit("vellScanDepth", s.vellScanDepth);
    visit("malwareScanDepth", s.malwareScanDepth);
    visit("malwareArchiveScanningEnabled", s.malwareArchiveScanningEnabled);
    visit("malwareDiskImageScanningEnabled", s.malwareDiskImageScanningEnabled);
    visit("mailAttachmentScanningEnabled", s.mailAttachmentScanningEnabled);
    visit("malwareBackgroundScanEnabled", s.malwareBackgroundScanEnabled);
    visit("malwareRealtimeMonitorEnabled", s.malwareRealtimeMonitorEnabled);
    visit("malwareBackgroundScanIntervalHours", s.malwareBackgroundScanIntervalHours);
    visit("menuMonitorEnabled", s.menuMonitorEnabled);
    visit("menuLaunchAtLoginEnabled", s.menuLaunchAtLoginEnabled);
    visit("enabledMenuMonitors", s.enabledMenuMonitors);
    visit("menuLowStoragePercentThreshold", s.menuLowStoragePercentThreshold);
    visit("menuLowStorageBytesThreshold", s.menuLowStorageBytesThreshold);
    visit("menuLowBatteryPercentThreshold", s.menuLowBatteryPercentThreshold);
    visit("menuHeavyRAMPercentThreshold", s.menuHeavyRAMPercentThreshold);
    visit("menuLowExternalDriveBytesThreshold", s.menuLowExternalDriveBytesThreshold);
    visit("menuLowBluetoothBatteryPercentThreshold", s.menuLowBluetoothBatteryPercentThreshold);
    visit("menuAlertOnMalwareDetections", s.menuAlertOnMalwareDetections);
    visit("menuAlertOnAppUpdates", s.menuAlertOnAppUpdates);
    visit("menuAlertOnHungApps", s.menuAlertOnHungApps);
    visit("menuAlertOnExternalDriveSpace", s.menuAlertOnExternalDriveSpace);
    visit("menuAlertOnBluetoothBattery", s.menuAlertOnBluetoothBattery);
    visit("largeFileThresholdBytes", s.largeFileThresholdBytes);
    visit("preferredLocaleIdentifier", s.preferredLocaleIdentifier);
}

template <typename T>
bool containsAll(const std::set<T>& set, std::initializer_list<T> members) {
    // Further members in the set make no difference.
    return std::all_of(members.begin(), members.end(), [&](const T& m) { return set.count(m) > 0; });
}

// The key under which the file says which members of the module, kind and monitor sets it knew.
constexpr const char* formatVersionKey = "settingsFormatVersion";
// Format 2 knows every member below. A file without the key is format 1: it was written before a
// file could say so, by a program that may not have known localAI, siliconHealth, the six newest
// kinds or swapHealth, so it cannot tell a member the user switched off from one it never knew.
// Format 3 stores the two byte thresholds in the decimal gigabytes Settings shows; earlier files
// stored the shown number of gigabytes as that many gibibytes (49 GB as 49 x 2^30 bytes).
constexpr std::int64_t currentFormatVersion = 3;
// Must stay at 2 when the current version rises. If it moved along, files of format 2 would be
// widened and members the user switched off would come back.
constexpr std::int64_t formatVersionKnowingEveryMember = 2;
// Likewise tied to the format that changed the unit, not to the newest one.
constexpr std::int64_t formatVersionWithDecimalThresholds = 3;

// A whole number of gibibytes in an older file is the number of gigabytes Settings showed.
void readOlderByteThresholds(CorvaneSettings& s) {
    constexpr std::int64_t gibibyte = 1'073'741'824;
    constexpr std::int64_t gigabyte = 1'000'000'000;
    for (auto* bytes : {&s.menuLowStorageBytesThreshold, &s.menuLowExternalDriveBytesThreshold}) {
        // 52613349376 is exactly 49 x 2^30, so it becomes 49000000000. Zero, negative values and
        // amounts that are no whole number of gibibytes stay as they are. That includes the
        // defaults of 20000000000 and 10000000000, so a threshold absent from the file is not
        // altered.
        if (*bytes > 0 && *bytes % gibibyte == 0 && *bytes / gibibyte <= std::numeric_limits<std::int64_t>::max() / gigabyte) {
            *bytes = *bytes / gibibyte * gigabyte;
        }
    }
}

// Sets of a file that predates newer members gain them while they still hold every older member.
void widenOlderSets(CorvaneSettings& s) {
    using M = CorvaneModule;
    // A set lacking even one of these seven is left as it is. If the key was absent, the defaults
    // already hold the two newer modules and the insert changes nothing.
    if (containsAll(s.enabledModules, {M::clean, M::guardModule, M::tune, M::apps, M::files, M::storageMap, M::cloud})) {
        s.enabledModules.insert({M::localAI, M::siliconHealth});
    }
    const auto& kinds = allCandidateKinds();
    // Relies on the order of allCandidateKinds(): its first 30 entries must remain the older
    // kinds, and the list may not be shorter than that. A new kind belongs at the end, since one
    // placed earlier would shift this boundary.
    const bool hasOlderKinds = std::all_of(kinds.begin(), kinds.begin() + 30,
                                           [&](CandidateKind k) { return s.enabledScanCategories.count(k) > 0; });
    if (hasOlderKinds) s.enabledScanCategories.insert(kinds.begin() + 30, kinds.end());
    bool hasOlderMonitors = true;
    for (auto kind : allMenuMonitorKinds()) {
        // swapHealth is skipped because its absence is what this step repairs; any other missing
        // monitor stops the widening.
        if (kind != MenuMonitorKind::swapHealth && !s.enabledMenuMonitors.count(kind)) hasOlderMonitors = false;
    }
    if (hasOlderMonitors) s.enabledMenuMonitors.insert(MenuMonitorKind::swapHealth);
}

} // namespace

std::set<CorvaneModule> CorvaneSettings::defaultEnabledModules() {
    using M = CorvaneModule;
    // Written out by hand, unlike the two sets below, so a new module is off by default until it
    // is named here.
    return {M::clean, M::guardModule, M::tune, M::apps, M::files, M::storageMap, M::cloud, M::localAI, M::siliconHealth};
}

std::set<CandidateKind> CorvaneSettings::allScanCategories() {
    const auto& kinds = allCandidateKinds();
    return {kinds.begin(), kinds.end()};
}

std::set<MenuMonitorKind> CorvaneSettings::allMenuMonitors() {
    const auto& kinds = allMenuMonitorKinds();
    return {kinds.begin(), kinds.end()};
}

std::set<std::string> CorvaneSettings::defaultMailClients() { return {"Apple Mail", "Microsoft Outlook", "Spark"}; }

std::set<std::string> CorvaneSettings::defaultMailClients(HomeLayoutKind layout) {
    // Every layout other than freedesktop gets the list of the Mac.
    if (layout == HomeLayoutKind::freedesktop) return {"Evolution", "Geary", "Thunderbird"};
    return defaultMailClients();
}

CorvaneSettings CorvaneSettings::defaults(HomeLayoutKind layout) {
    CorvaneSettings settings;
    settings.enabledMailClients = defaultMailClients(layout);
    return settings;
}

std::string CorvaneSettings::currentSystemLocaleIdentifier() {
    std::string_view value;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* text = std::getenv(name);
        // An empty variable counts as unset: with LC_ALL="" and LANG="de_DE.UTF-8" the search goes
        // on to LANG. The first variable with text wins.
        if (text && *text) {
            value = text;
            break;
        }
    }
    value = value.substr(0, value.find_first_of(".@"));  // "en_GB.UTF-8@euro" -> "en_GB"
    // Compared after the suffix is cut, so "C.UTF-8" is recognised as "C" too. With no variable
    // set the value is empty here as well.
    if (value == "C" || value == "POSIX") value = {};
    return CorvaneLocaleCatalog::resolvedIdentifier(value);
}

CorvaneSettings decodeCorvaneSettings(const Json& json) { return decodeCorvaneSettings(json, HomeLayoutKind::macOS); }

CorvaneSettings decodeCorvaneSettings(const Json& json, HomeLayoutKind layout) {
    if (!json.is_object()) throw CorvaneError("Settings must be a JSON object.");
    CorvaneSettings settings = CorvaneSettings::defaults(layout);
    // Fields are visited in declaration order and the first refusal throws, so the error names the
    // first bad field of that order, not of the file.
    visitFields(settings, [&](const char* key, auto& field) {
        const auto it = json.find(key);
        if (it == json.end() || it->is_null()) return;
        decodeValue(*it, key, field);
    });
    // An absent or null version leaves this at 1, the oldest format, for which both upgrades below
    // run.
    std::int64_t formatVersion = 1;
    if (const auto it = json.find(formatVersionKey); it != json.end() && !it->is_null()) {
        decodeValue(*it, formatVersionKey, formatVersion);
    }
    // A file that knew every member holds the user's choice exactly, a switched-off one included.
    if (formatVersion < formatVersionKnowingEveryMember) widenOlderSets(settings);
    // Format 2 gets this step without the widening. From format 3 on it must not run, because a
    // multiple of 2^30 there is a byte count meant as written.
    if (formatVersion < formatVersionWithDecimalThresholds) readOlderByteThresholds(settings);
    settings.preferredLocaleIdentifier = CorvaneLocaleCatalog::resolvedIdentifier(settings.preferredLocaleIdentifier);
    return settings;
}

// Fills absent keys with the Mac defaults; for another layout, call the two-argument decoder.
void from_json(const Json& json, CorvaneSettings& settings) { settings = decodeCorvaneSettings(json); }

void to_json(Json& json, const CorvaneSettings& settings) {
    json = Json::object();
    visitFields(settings, [&](const char* key, const auto& field) { json[key] = encodeValue(field); });
    // Added outside the field list, so the version is not a field of the record and
    // assignCorvaneSettingsField refuses its key as unknown.
    json[formatVersionKey] = currentFormatVersion;
}

void assignCorvaneSettingsField(CorvaneSettings& settings, std::string_view key, const Json& value) {
    // The change is made on a copy, which keeps `settings` intact if the value is refused or the
    // key is unknown.
    CorvaneSettings edited = settings;
    bool found = false;
    visitFields(edited, [&](const char* name, auto& field) {
        // The visitor cannot end the walk early, so the remaining fields are passed over once the
        // key has matched.
        if (found || key != name) return;
        found = true;
        // A null is not skipped as in decoding but goes to the value check, so it cannot be used
        // to reset a field to its default.
        decodeValue(value, name, field);
    });
    if (!found) throw CorvaneError("Settings key \"" + std::string(key) + "\" is unknown.");
    if (key == "preferredLocaleIdentifier") {
        edited.preferredLocaleIdentifier = CorvaneLocaleCatalog::resolvedIdentifier(edited.preferredLocaleIdentifier);
    }
    settings = std::move(edited);
}

} // namespace corvane
