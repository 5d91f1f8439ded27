#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/CorvaneSettingsField.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace corvane {
namespace {

using M = CorvaneModule;

const std::set<M> kOlderModules{M::clean, M::guardModule, M::tune, M::apps, M::files, M::storageMap, M::cloud};

// Every field set to something other than its default.
CorvaneSettings everythingChanged() {
    CorvaneSettings s;
    s.enabledModules = {M::clean, M::files};
    s.enabledScanCategories = {CandidateKind::largeFile, CandidateKind::memoryPressure};
    s.excludedPaths = {"~/Projects", "/Volumes/Archive"};
    s.excludedAppBundleIdentifiers = {"com.example.editor"};
    s.excludedCloudProviders = {CloudProvider::oneDrive, CloudProvider::dropbox};
    s.ignoredCandidateKeys = {"clean|userCache|~/Library/Caches/x||"};
    s.ignoredGroupKeys = {"duplicate:abc"};
    s.excludedUpdateBundleIdentifiers = {"org.example.tool"};
    s.enabledMailClients = {"Spark"};
    s.telemetryOptIn = true;
    s.diagnosticsOptIn = true;
    s.communicationsOptIn = true;
    s.notificationsEnabled = false;
    s.automaticUpdatesEnabled = false;
    s.vellScanDepth = VellScanDepth::deep;
    s.malwareScanDepth = MalwareScanDepth::standard;
    s.malwareArchiveScanningEnabled = false;
    s.malwareDiskImageScanningEnabled = false;
    s.mailAttachmentScanningEnabled = false;
    s.malwareBackgroundScanEnabled = false;
    s.malwareRealtimeMonitorEnabled = true;
    s.malwareBackgroundScanIntervalHours = 0;  // stored unchanged, no range check
    s.menuMonitorEnabled = false;
    s.menuLaunchAtLoginEnabled = true;
    s.enabledMenuMonitors = {MenuMonitorKind::storage};
    s.menuLowStoragePercentThreshold = -5;
    s.menuLowStorageBytesThreshold = INT64_MAX;
    s.menuLowBatteryPercentThreshold = 7;
    s.menuHeavyRAMPercentThreshold = 99;
    s.menuLowExternalDriveBytesThreshold = 1;
    s.menuLowBluetoothBatteryPercentThreshold = INT64_MIN;
    s.menuAlertOnMalwareDetections = false;
    s.menuAlertOnAppUpdates = false;
    s.menuAlertOnHungApps = false;
    s.menuAlertOnExternalDriveSpace = false;
    s.menuAlertOnBluetoothBattery = false;
    s.largeFileThresholdBytes = 1;
    s.preferredLocaleIdentifier = "ja_JP";
    return s;
}

CorvaneSettings decode(const std::string& text) { return decodeCorvaneSettings(Json::parse(text)); }

TEST(CorvaneSettings, DefaultsAreThoseOfTheRecord) {
    const CorvaneSettings s;
    EXPECT_EQ(s.enabledModules.size(), 9u);
    EXPECT_EQ(s.enabledScanCategories.size(), 36u);
    EXPECT_EQ(s.enabledMenuMonitors.size(), 9u);
    EXPECT_EQ(s.enabledMailClients, (std::set<std::string>{"Apple Mail", "Microsoft Outlook", "Spark"}));
    EXPECT_EQ(s.menuLowStorageBytesThreshold, 20'000'000'000);
    EXPECT_EQ(s.menuLowExternalDriveBytesThreshold, 10'000'000'000);
    EXPECT_EQ(s.largeFileThresholdBytes, 52428800);
    EXPECT_EQ(s.malwareBackgroundScanIntervalHours, 24);
    EXPECT_EQ(s.vellScanDepth, VellScanDepth::quick);
    EXPECT_TRUE(s.notificationsEnabled);
    EXPECT_FALSE(s.malwareRealtimeMonitorEnabled);
    EXPECT_EQ(decode("{}"), s);  // the widening adds nothing the defaults lack
}

// Settings shows the byte thresholds in decimal gigabytes and stores them so; a file written
// before stored the shown number as gibibytes, and reads back as the number it showed.
TEST(CorvaneSettings, ByteThresholdsOfOlderFilesReadAsTheGigabytesTheyShowed) {
    constexpr std::int64_t gib = 1'073'741'824;
    const struct {
        const char* name;
        Json marker;  // null: no marker (format 1)
        std::int64_t stored;
        std::int64_t read;
    } cases[] = {
        {"49 GiB in a format-2 file", 2, 49 * gib, 49'000'000'000},
        {"20 GiB without a marker", nullptr, 20 * gib, 20'000'000'000},
        {"not a whole GiB stays", 2, 49 * gib + 1, 49 * gib + 1},
        {"zero stays", 2, 0, 0},
        {"a format-3 file is read as written", 3, 49 * gib, 49 * gib},
        {"decimal in format 3", 3, 49'000'000'000, 49'000'000'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json json{{"menuLowStorageBytesThreshold", c.stored}, {"menuLowExternalDriveBytesThreshold", c.stored}};
        if (!c.marker.is_null()) json["settingsFormatVersion"] = c.marker;
        const auto settings = decodeCorvaneSettings(json);
        EXPECT_EQ(settings.menuLowStorageBytesThreshold, c.read);
        EXPECT_EQ(settings.menuLowExternalDriveBytesThreshold, c.read);
        // Once written again it is kept exactly.
        EXPECT_EQ(decodeCorvaneSettings(Json(settings)), settings);
    }
}

TEST(CorvaneSettings, EveryKeyRoundTripsAndIsWritten) {
    const auto changed = everythingChanged();
    const Json json = changed;
    EXPECT_EQ(json.size(), 39u);  // the 38 fields and the format marker
    EXPECT_EQ(json.at("settingsFormatVersion"), 3);
    EXPECT_EQ(json.at("vellScanDepth"), "deep");
    EXPECT_EQ(json.at("excludedCloudProviders"), (Json{"Microsoft OneDrive", "Dropbox"}));
    EXPECT_EQ(json.at("menuLowStorageBytesThreshold"), INT64_MAX);
    EXPECT_EQ(decodeCorvaneSettings(json), changed);

    // And each key on its own replaces exactly its own default.
    for (const auto& [key, value] : json.items()) {
        if (key == "settingsFormatVersion") continue;  // no field of its own
        SCOPED_TRACE(key);
        const auto single = decodeCorvaneSettings(Json{{key, value}});
        EXPECT_EQ(Json(single).at(key), value);
        EXPECT_NE(single, CorvaneSettings{});
    }
}

TEST(CorvaneSettings, AnyBadValueFailsTheWholeRecord) {
    // A wrong value for every key, chosen by the key's type in the encoded defaults.
    const Json defaults = CorvaneSettings{};
    for (const auto& [key, value] : defaults.items()) {
        std::vector<Json> badValues;
        if (value.is_boolean()) badValues = {"true", 1, Json::array()};
        if (value.is_number()) badValues = {"24", 1.5, true, 9223372036854775808ull, 1e19};
        if (value.is_array()) badValues = {"clean", Json::object(), Json{42}};
        if (value.is_string()) badValues = {5, Json::array()};
        ASSERT_FALSE(badValues.empty()) << key;
        for (const auto& bad : badValues) {
            EXPECT_THROW(decodeCorvaneSettings(Json{{key, bad}}), CorvaneError) << key << " = " << bad.dump();
        }
    }
    const char* unknownRawValues[] = {
        R"({"vellScanDepth": "extreme"})",
        R"({"vellScanDepth": "Quick"})",
        R"({"malwareScanDepth": "balanced"})",
        R"({"excludedCloudProviders": ["Dropbox", "Box"]})",
        R"({"excludedCloudProviders": ["oneDrive"]})",
        R"({"enabledModules": ["clean", "cleaner"]})",
        R"({"enabledScanCategories": ["userCache", "junk"]})",
        R"({"enabledMenuMonitors": ["swap"]})",
    };
    for (const char* text : unknownRawValues) EXPECT_THROW(decode(text), CorvaneError) << text;
    for (const char* text : {"[]", "\"settings\"", "3", "null"}) EXPECT_THROW(decode(text), CorvaneError) << text;
}

TEST(CorvaneSettings, NullKeepsTheDefaultAndUnknownKeysAreIgnored) {
    const auto s = decode(R"({"malwareBackgroundScanIntervalHours": null, "someFutureKey": [1, 2]})");
    EXPECT_EQ(s, CorvaneSettings{});
}

TEST(CorvaneSettings, WholeNumbersAreAcceptedInAnyJsonForm) {
    EXPECT_EQ(decode(R"({"largeFileThresholdBytes": 24.0})").largeFileThresholdBytes, 24);
    EXPECT_EQ(decode(R"({"largeFileThresholdBytes": 2e3})").largeFileThresholdBytes, 2000);
    EXPECT_EQ(decode(R"({"largeFileThresholdBytes": 9223372036854775807})").largeFileThresholdBytes, INT64_MAX);
    EXPECT_EQ(decode(R"({"largeFileThresholdBytes": -9223372036854775808})").largeFileThresholdBytes, INT64_MIN);
}

TEST(CorvaneSettings, OlderSetsOfAFileWithoutTheFormatMarkerAreWidened) {
    auto modulesJson = [](std::set<M> modules) { return Json{{"enabledModules", modules}}; };
    auto withNew = kOlderModules;
    withNew.insert({M::localAI, M::siliconHealth});
    auto olderPlusDashboard = kOlderModules;
    olderPlusDashboard.insert(M::dashboard);
    auto withoutCloud = kOlderModules;
    withoutCloud.erase(M::cloud);

    const struct {
        const char* name;
        std::set<M> stored;
        std::size_t expectedSize;
    } moduleCases[] = {
        {"seven older", kOlderModules, 9}, {"older plus dashboard", olderPlusDashboard, 10},
        {"six of seven", withoutCloud, 6}, {"empty", {}, 0}, {"only clean", {M::clean}, 1},
    };
    for (const auto& c : moduleCases) {
        SCOPED_TRACE(c.name);
        const auto s = decodeCorvaneSettings(modulesJson(c.stored));
        EXPECT_EQ(s.enabledModules.size(), c.expectedSize);
        for (auto m : c.stored) EXPECT_TRUE(s.enabledModules.count(m));
    }
    EXPECT_EQ(decodeCorvaneSettings(modulesJson(kOlderModules)).enabledModules, withNew);

    const auto& kinds = allCandidateKinds();
    const std::set<CandidateKind> first30(kinds.begin(), kinds.begin() + 30);
    const std::set<CandidateKind> first29(kinds.begin(), kinds.begin() + 29);
    EXPECT_EQ(decodeCorvaneSettings(Json{{"enabledScanCategories", first30}}).enabledScanCategories,
              CorvaneSettings::allScanCategories());
    EXPECT_EQ(decodeCorvaneSettings(Json{{"enabledScanCategories", first29}}).enabledScanCategories, first29);

    auto allButSwap = CorvaneSettings::allMenuMonitors();
    allButSwap.erase(MenuMonitorKind::swapHealth);
    EXPECT_EQ(decodeCorvaneSettings(Json{{"enabledMenuMonitors", allButSwap}}).enabledMenuMonitors,
              CorvaneSettings::allMenuMonitors());
    EXPECT_EQ(decode(R"({"enabledMenuMonitors": ["storage"]})").enabledMenuMonitors,
              std::set<MenuMonitorKind>{MenuMonitorKind::storage});
    EXPECT_TRUE(decode(R"({"enabledMenuMonitors": []})").enabledMenuMonitors.empty());
}

// A user who switches off a newer member while every older one stays on: the record's JSON says
// which members it knew, so decoding it keeps the choice, each member on its own and all at once.
TEST(CorvaneSettings, ANewerMemberSwitchedOffStaysOffWhenTheRecordIsDecodedAgain) {
    struct Choice {
        std::string name;
        std::function<void(CorvaneSettings&)> switchOff;
    };
    std::vector<Choice> choices = {
        {"localAI", [](CorvaneSettings& s) { s.enabledModules.erase(M::localAI); }},
        {"siliconHealth", [](CorvaneSettings& s) { s.enabledModules.erase(M::siliconHealth); }},
        {"both newer modules", [](CorvaneSettings& s) { s.enabledModules = kOlderModules; }},
        {"swapHealth", [](CorvaneSettings& s) { s.enabledMenuMonitors.erase(MenuMonitorKind::swapHealth); }},
    };
    const auto& kinds = allCandidateKinds();
    for (auto kind = kinds.begin() + 30; kind != kinds.end(); ++kind) {
        choices.push_back({std::string(toString(*kind)), [k = *kind](CorvaneSettings& s) { s.enabledScanCategories.erase(k); }});
    }
    choices.push_back({"all six newer kinds", [&kinds](CorvaneSettings& s) {
                           for (auto kind = kinds.begin() + 30; kind != kinds.end(); ++kind) s.enabledScanCategories.erase(*kind);
                       }});
    choices.push_back({"everything newer", [&choices](CorvaneSettings& s) {
                           for (std::size_t i = 0; i + 1 < choices.size(); ++i) choices[i].switchOff(s);
                       }});
    ASSERT_EQ(choices.size(), 4u + 6u + 2u);
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.name);
        CorvaneSettings chosen;
        choice.switchOff(chosen);
        ASSERT_NE(chosen, CorvaneSettings{});
        const auto decoded = decodeCorvaneSettings(Json(chosen));
        EXPECT_EQ(decoded, chosen);
        EXPECT_EQ(decodeCorvaneSettings(Json(decoded)), chosen);  // and again, as every refresh of the agent reads it
    }
}

TEST(CorvaneSettings, TheFormatMarkerDecidesWhetherOlderSetsAreWidened) {
    auto withNew = kOlderModules;
    withNew.insert({M::localAI, M::siliconHealth});
    const struct {
        Json marker;
        std::set<M> expected;
    } cases[] = {{Json(), withNew}, {Json(1), withNew}, {Json(0), withNew}, {Json(2), kOlderModules}, {Json(3), kOlderModules}};
    for (const auto& c : cases) {
        Json json{{"enabledModules", kOlderModules}};
        if (!c.marker.is_null()) json["settingsFormatVersion"] = c.marker;
        EXPECT_EQ(decodeCorvaneSettings(json).enabledModules, c.expected) << c.marker.dump();
    }
    // Checked as any integer key: a marker of another type fails the whole record.
    for (const Json& bad : {Json("2"), Json(2.5), Json(true), Json::array()}) {
        EXPECT_THROW(decodeCorvaneSettings(Json{{"settingsFormatVersion", bad}}), CorvaneError) << bad.dump();
    }
}

TEST(CorvaneSettings, DuplicateElementsCollapse) {
    const auto s = decode(R"({"excludedPaths": ["~/a", "~/a", "~/b"], "enabledModules": ["clean", "clean"]})");
    EXPECT_EQ(s.excludedPaths, (std::set<std::string>{"~/a", "~/b"}));
    EXPECT_EQ(s.enabledModules, std::set<M>{M::clean});
}

TEST(CorvaneSettings, LocaleIsResolvedWhenDecoded) {
    const struct {
        const char* stored;
        const char* resolved;
    } cases[] = {{" en-GB\n", "en_GB"}, {"", "en_US"}, {"xx_Nowhere_Land", "en_US"}, {"de_DE", "de_DE"},
                 {"fr-FR", "fr_FR"}};
    for (const auto& c : cases) {
        EXPECT_EQ(decodeCorvaneSettings(Json{{"preferredLocaleIdentifier", c.stored}}).preferredLocaleIdentifier,
                  c.resolved)
            << '"' << c.stored << '"';
    }
}

TEST(CorvaneSettings, OneFieldIsAssignedWithDecodingChecksButNoWidening) {
    // Switching off a newer module while the seven older ones stay on keeps it off.
    CorvaneSettings s;
    auto withoutLocalAI = CorvaneSettings::defaultEnabledModules();
    withoutLocalAI.erase(M::localAI);
    assignCorvaneSettingsField(s, "enabledModules", Json(withoutLocalAI));
    EXPECT_EQ(s.enabledModules, withoutLocalAI);

    assignCorvaneSettingsField(s, "malwareBackgroundScanIntervalHours", Json(48));
    assignCorvaneSettingsField(s, "vellScanDepth", Json("deep"));
    assignCorvaneSettingsField(s, "preferredLocaleIdentifier", Json("en-GB"));
    EXPECT_EQ(s.malwareBackgroundScanIntervalHours, 48);
    EXPECT_EQ(s.vellScanDepth, VellScanDepth::deep);
    EXPECT_EQ(s.preferredLocaleIdentifier, "en_GB");

    // Refused values and unknown keys change nothing.
    const CorvaneSettings before = s;
    const struct {
        const char* key;
        Json value;
    } refused[] = {{"telemetryOptIn", Json("yes")},      {"vellScanDepth", Json("thorough")},
                   {"enabledModules", Json({"clean", "nope"})}, {"largeFileThresholdBytes", Json(1.5)},
                   {"noSuchKey", Json(true)},            {"enabledModules", Json("clean")}};
    for (const auto& c : refused) {
        EXPECT_THROW(assignCorvaneSettingsField(s, c.key, c.value), CorvaneError) << c.key;
        EXPECT_EQ(s, before) << c.key;
    }
}

TEST(CorvaneSettings, DefaultLocaleComesFromTheEnvironment) {
    const auto restore = [](const char* name, const char* saved) {
        if (saved) ::setenv(name, saved, 1); else ::unsetenv(name);
    };
    const std::string savedAll = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "";
    const bool hadAll = std::getenv("LC_ALL") != nullptr;
    ::setenv("LC_ALL", "de_DE.UTF-8@euro", 1);
    EXPECT_EQ(CorvaneSettings{}.preferredLocaleIdentifier, "de_DE");
    EXPECT_EQ(decode("{}").preferredLocaleIdentifier, "de_DE");
    ::setenv("LC_ALL", "C", 1);
    EXPECT_EQ(CorvaneSettings::currentSystemLocaleIdentifier(), "en_US");
    restore("LC_ALL", hadAll ? savedAll.c_str() : nullptr);
}

} // namespace
} // namespace corvane
