#pragma once

// The user's whole configuration in one value (38 fields), stored as settings.json.
//
// Three ways of making one all give the same defaults: `CorvaneSettings{}` (designated
// initialisers may set any field), decoding from JSON, and the store's fallback. Those are the
// defaults as named (a Mac home); a home of the freedesktop layout starts from
// `defaults(HomeLayoutKind::freedesktop)`, which differs only in the mail clients (this desktop's
// own), and its store and decoding take that layout. A stored value is never changed by it.
//
// Decoding (from_json / decodeCorvaneSettings): the top level must be an object; every key is
// optional (absent or null keeps the default) and unknown keys are ignored. A present value of the
// wrong type (flags only true/false, integers only whole numbers within signed 64 bits, sets only
// arrays) or an unknown raw value anywhere — even one set element — fails the whole decoding
// with a CorvaneError; the store then uses the complete defaults. The locale is resolved through
// CorvaneLocaleCatalog::resolvedIdentifier.
//
// Encoding (to_json) always writes all 38 keys; sets as arrays of raw values (in declaration
// order for enumerations, sorted for text). Values are stored unchanged: no range checks. It also
// writes "settingsFormatVersion" (2), which says that the file knew every member of its sets, so
// a member the user switched off stays off. Only a file without it (or below 2), written before
// newer members existed, has its sets widened when decoded: all seven older care modules gain
// localAI and siliconHealth; the first 30 kinds gain the six newer kinds; all monitors but
// swapHealth gain swapHealth. The key is checked like an integer field; readers that don't know it
// ignore it.

#include <cstdint>
#include <set>
#include <string>

#include "CorvaneCore/Foundation/CandidateKind.hpp"
#include "CorvaneCore/Foundation/CloudProvider.hpp"
#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/MenuMonitorKind.hpp"
#include "CorvaneCore/Foundation/ScanDepths.hpp"

namespace corvane {

enum class HomeLayoutKind;  // Foundation/HomeLayout.hpp

struct CorvaneSettings {
    // clean, guardModule, tune, apps, files, storageMap, cloud, localAI, siliconHealth
    static std::set<CorvaneModule> defaultEnabledModules();
    static std::set<CandidateKind> allScanCategories();
    static std::set<MenuMonitorKind> allMenuMonitors();
    // "Apple Mail", "Microsoft Outlook", "Spark"
    static std::set<std::string> defaultMailClients();
    // The clients whose attachment copies a home of the layout keeps: the Mac's as named; under the
    // freedesktop layout this desktop's, the ones the mail-attachment finder knows here
    // ("Evolution", "Geary", "Thunderbird").
    static std::set<std::string> defaultMailClients(HomeLayoutKind layout);
    // CorvaneSettings{} with the layout's mail clients.
    static CorvaneSettings defaults(HomeLayoutKind layout);
    // The user's system locale (LC_ALL, LC_MESSAGES, LANG), resolved; "en_US" for C/POSIX.
    static std::string currentSystemLocaleIdentifier();

    std::set<CorvaneModule> enabledModules = defaultEnabledModules();
    std::set<CandidateKind> enabledScanCategories = allScanCategories();
    std::set<std::string> excludedPaths;
    std::set<std::string> excludedAppBundleIdentifiers;
    std::set<CloudProvider> excludedCloudProviders;
    std::set<std::string> ignoredCandidateKeys;
    std::set<std::string> ignoredGroupKeys;
    std::set<std::string> excludedUpdateBundleIdentifiers;
    std::set<std::string> enabledMailClients = defaultMailClients();
    bool telemetryOptIn = false;
    bool diagnosticsOptIn = false;
    bool communicationsOptIn = false;
    bool notificationsEnabled = true;
    bool automaticUpdatesEnabled = true;
    VellScanDepth vellScanDepth = VellScanDepth::quick;
    MalwareScanDepth malwareScanDepth = MalwareScanDepth::quick;
    bool malwareArchiveScanningEnabled = true;
    bool malwareDiskImageScanningEnabled = true;
    bool mailAttachmentScanningEnabled = true;
    bool malwareBackgroundScanEnabled = true;
    bool malwareRealtimeMonitorEnabled = false;
    std::int64_t malwareBackgroundScanIntervalHours = 24;
    bool menuMonitorEnabled = true;
    bool menuLaunchAtLoginEnabled = false;
    std::set<MenuMonitorKind> enabledMenuMonitors = allMenuMonitors();
    std::int64_t menuLowStoragePercentThreshold = 10;
    std::int64_t menuLowStorageBytesThreshold = 20'000'000'000;  // 20 GB, the unit Settings shows
    std::int64_t menuLowBatteryPercentThreshold = 20;
    std::int64_t menuHeavyRAMPercentThreshold = 85;
    std::int64_t menuLowExternalDriveBytesThreshold = 10'000'000'000;  // 10 GB
    std::int64_t menuLowBluetoothBatteryPercentThreshold = 20;
    bool menuAlertOnMalwareDetections = true;
    bool menuAlertOnAppUpdates = true;
    bool menuAlertOnHungApps = true;
    bool menuAlertOnExternalDriveSpace = true;
    bool menuAlertOnBluetoothBattery = true;
    std::int64_t largeFileThresholdBytes = 52'428'800;  // 50 MiB
    // Assigning stores the text unchanged; it is resolved when saved or decoded.
    std::string preferredLocaleIdentifier = currentSystemLocaleIdentifier();

    bool operator==(const CorvaneSettings&) const = default;
};

// Throws CorvaneError naming the first bad key. An absent key keeps the default of `layout`'s
// home (the one-argument form: as named).
CorvaneSettings decodeCorvaneSettings(const Json& json);
CorvaneSettings decodeCorvaneSettings(const Json& json, HomeLayoutKind layout);
void from_json(const Json& json, CorvaneSettings& settings);
void to_json(Json& json, const CorvaneSettings& settings);

} // namespace corvane
