/*
 * Exercises how installed application bundles turn into security tool issues and permission
 * findings, and how those findings are grouped for display. The scanner tests write bundles and an
 * optional grants file into a temporary tree, then call GuardScanner on it: Info.plist keys decide
 * which findings exist, and grants only fill in their dates and recency. The tables behind the
 * permission names are checked directly, and the presenter test works on hand-built findings
 * without touching the disk. Bundles and grants must be written before the scan that is meant to
 * see them.
 */
#include "CorvaneCore/Protection/ApplicationPermissionPresenter.hpp"
#include "CorvaneCore/Protection/GuardScanner.hpp"
#include "CorvaneCore/Protection/SecurityToolDetector.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "Support/PropertyListFixtures.hpp"
#include "Protection/GuardScannerFixture.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Builds a flat property list in which each value is a string, in the order given. Keys and values
// are inserted unescaped, so callers must pass text without `&` or `<`.
std::string infoPlistXml(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>)";
    for (const auto& [key, value] : entries) xml += "<key>" + key + "</key><string>" + value + "</string>";
    return xml + "</dict></plist>";
}

// Adds bundle and grant writers to the shared scanner fixture, which supplies the temporary tree,
// its home and system roots, and the scan context.
class GuardAppPermissions : public testing::GuardScannerFixture {
protected:
    // An application bundle in ~/Applications (or below the system root) with a binary Info.plist.
    fs::path app(const std::string& name, const std::vector<std::pair<std::string, std::string>>& info,
                 bool system = false) const {
        // These prefixes are relative to the temporary directory and must name the same folders as
        // the fixture's `home` and `systemRoot`, or the scan would not find the bundle.
        const std::string base = system ? "root/Applications/" : "home/Applications/";
        temp.write(base + name + "/Contents/Info.plist", testing::binaryPropertyList(infoPlistXml(info)));
        return temp / (base + name);
    }
    void writeGrants(const std::string& json) const {
        // The grants location is asked of CorvanePaths, so the tests follow it if it moves. It has
        // to be made relative because `temp.write` takes paths below the temporary directory.
        temp.write(fs::relative(CorvanePaths(home).permissionGrantsURL(), temp.path()).string(), json);
    }
    // `at` throws on an absent key, so a missing entry fails the test instead of reading as an
    // empty string. The result refers into the candidate, which must outlive it.
    static const std::string& meta(const ScanCandidate& candidate, const char* key) { return candidate.metadata.at(key); }
};

// Four bundles are expected from the two folders. A name spelled without its space, an extension
// written `.App` and a `.txt` folder are all left out, as is the plain notes application.
TEST_F(GuardAppPermissions, SecurityProductsAreNamedByFragmentIgnoringCase) {
    for (const char* name : {"Reset Assistant.app", "Sophos Anti-Virus.app", "Trend Micro Security.app", "Notes.app",
                             "TrendMicro.app", "Bitdefender.App", "Kaspersky.txt"}) {
        fs::create_directories(home / "Applications" / name);
    }
    fs::create_directories(systemRoot / "Applications/Sophos Anti-Virus.app");
    // The same product in both folders gives two issues, since results are not merged by name.
    // They come out in name order across the folders, not folder by folder, and the folder that
    // does not exist adds nothing.
    const auto issues = GuardScanner::conflictingSecurityToolIssues(
        std::vector<fs::path>{home / "Applications", systemRoot / "Applications", temp / "missing"});
    std::vector<std::string> messages;
    for (const auto& issue : issues) messages.push_back(issue.message);
    const std::string tail = " is installed and may intercept quarantine, removal, or real-time malware workflows.";
    EXPECT_EQ(messages, (std::vector<std::string>{"Reset Assistant" + tail, "Sophos Anti-Virus" + tail,
                                                  "Sophos Anti-Virus" + tail, "Trend Micro Security" + tail}));
    // The comparison above does not stop the test when it fails, so this guards the indexing that
    // follows.
    ASSERT_FALSE(issues.empty());
    EXPECT_EQ(issues[0].recovery, "If Corvane cannot quarantine or remove a threat, temporarily pause conflicting "
                                  "protection or use the vendor's removal flow.");
    EXPECT_EQ(issues[0].module, CorvaneModule::guardModule);

    // Only the home folder is searched here, so the system copy drops out and three records
    // remain. A record holds the name without its extension and the full path, and survives a
    // round trip through JSON.
    const auto records = SecurityToolDetector{}.detect({home / "Applications"});
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], (SecurityToolRecord{"Reset Assistant", (home / "Applications/Reset Assistant.app").string()}));
    EXPECT_EQ(Json(records[0]).get<SecurityToolRecord>(), records[0]);
}

// Seven plist entries give four findings. The two Bluetooth keys fold into one, and the microphone
// key counts although its text is empty, because the key's presence declares the permission.
// Findings are sorted by permission name, so Camera is at index 2 whatever the plist order.
TEST_F(GuardAppPermissions, DeclaredPermissionsBecomeOneFindingEach) {
    const auto bundle = app("Safari.app", {{"CFBundleIdentifier", "com.apple.Safari"},
                                           {"CFBundleName", "Safari"},
                                           {"NSMicrophoneUsageDescription", ""},
                                           {"NSCameraUsageDescription", "camera"},
                                           {"NSAppleEventsUsageDescription", "events"},
                                           {"NSBluetoothAlwaysUsageDescription", "b"},
                                           {"NSBluetoothPeripheralUsageDescription", "b"}});
    const auto candidates = GuardScanner::applicationPermissionCandidates(context());
    std::vector<std::string> names;
    for (const auto& candidate : candidates) names.push_back(candidate.displayName);
    EXPECT_EQ(names, (std::vector<std::string>{"Safari: Automation", "Safari: Bluetooth", "Safari: Camera",
                                               "Safari: Microphone"}));
    const auto& camera = candidates[2];
    EXPECT_EQ(camera.kind, CandidateKind::appPermission);
    EXPECT_EQ(camera.behavior, RemovalBehavior::revokePermission);
    EXPECT_EQ(camera.safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(camera.path, "~/Applications/Safari.app");
    EXPECT_EQ(camera.sizeBytes, FileSystemUtilities::directorySize(bundle, 4));
    EXPECT_EQ(camera.reason, "This app declares or has evidence for Camera. Review the app and revoke access through "
                             "supported System Settings workflows when appropriate.");
    // The whole map is compared, so adding, dropping or renaming a key in the scanner must be
    // matched here. Without a matching grant, `grantedAt` is present but empty and
    // `recentlyGranted` is "false"; neither key is left out.
    EXPECT_EQ(camera.metadata, (Metadata{{"permission", "Camera"},
                                         {"permissionGroup", "Camera"},
                                         {"appName", "Safari"},
                                         {"bundleIdentifier", "com.apple.Safari"},
                                         {"settingsURL", "x-apple.systempreferences:com.apple.preference.security?Privacy_Camera"},
                                         {"explanation", "Allows apps to capture video from connected cameras."},
                                         {"sensitivity", "sensitive"},
                                         {"recentlyGranted", "false"},
                                         {"grantedAt", ""},
                                         {"supportedRevocation", "system-settings-deeplink"},
                                         {"tccDatabaseModification", "unsupported"},
                                         {"reviewActions", "revealInFinder,getInfo,quickLook"},
                                         {"revealActionSupported", "true"},
                                         {"getInfoActionSupported", "true"},
                                         {"quickLookActionSupported", "true"}}));
    EXPECT_EQ(meta(candidates[0], "sensitivity"), "standard");
}

TEST_F(GuardAppPermissions, NamesFallBackToTheBundleAndSystemAppsNeedSystemPaths) {
    // This bundle has a display name but no identifier, so the finding shows "Zoom Meetings" while
    // its identifier falls back to "Zoom", the folder name without `.app`.
    app("Zoom.app", {{"CFBundleDisplayName", "Zoom Meetings"}, {"NSCameraUsageDescription", "c"}});
    app("Tool.app", {{"NSScreenCaptureUsageDescription", "s"}}, true);
    // An unreadable Info.plist yields no finding and does not stop the scan of the other bundles.
    temp.write("home/Applications/Broken.app/Contents/Info.plist", "not a property list");
    const auto homeOnly = GuardScanner::applicationPermissionCandidates(context());
    ASSERT_EQ(homeOnly.size(), 1u);
    EXPECT_EQ(homeOnly[0].displayName, "Zoom Meetings: Camera");
    EXPECT_EQ(meta(homeOnly[0], "bundleIdentifier"), "Zoom");

    auto withSystem = context();
    withSystem.includeSystemPaths = true;
    const auto all = GuardScanner::applicationPermissionCandidates(withSystem);
    ASSERT_EQ(all.size(), 2u);
    // With no name in its plist, the bundle is shown by its folder name. It comes after the home
    // application although T sorts before Z, so findings are not ordered by name across folders.
    // Its path stays absolute, whereas home paths are shortened to `~`.
    EXPECT_EQ(all[1].displayName, "Tool: Screen Recording");
    EXPECT_EQ(all[1].path, (systemRoot / "Applications/Tool.app").string());
    EXPECT_EQ(meta(all[1], "settingsURL"), "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenRecording");
}

TEST_F(GuardAppPermissions, GrantsMatchIgnoringCaseAndAreRecentForThirtyDays) {
    app("Cam.app", {{"CFBundleIdentifier", "com.example.cam"},
                    {"NSCameraUsageDescription", "c"},
                    {"NSMicrophoneUsageDescription", "m"},
                    {"NSContactsUsageDescription", "c"}});
    // context().now is 2027-01-01T00:00:00Z: exactly 30 days before, and one second more.
    writeGrants(R"([
        {"bundleIdentifier": "COM.EXAMPLE.CAM", "permission": "camera", "grantedAt": "2026-12-02T00:00:00Z"},
        {"bundleIdentifier": "com.example.cam", "permission": "Microphone", "grantedAt": "2026-12-01T23:59:59Z"},
        {"bundleIdentifier": "com.example.cam", "permission": "Contacts"}
    ])");
    // The first grant matches although its identifier and permission differ in case from the
    // finding's. At exactly 30 days it is still recent; the Microphone grant, one second older, is
    // not, but its date is reported all the same. A grant without a date is accepted and counts as
    // not recent.
    const auto candidates = GuardScanner::applicationPermissionCandidates(context());
    ASSERT_EQ(candidates.size(), 3u); // Camera, Contacts, Microphone
    struct Row {
        std::size_t index;
        const char* permission;
        const char* recentlyGranted;
        const char* grantedAt;
    };
    for (const Row row : {Row{0, "Camera", "true", "2026-12-02T00:00:00Z"}, Row{1, "Contacts", "false", ""},
                          Row{2, "Microphone", "false", "2026-12-01T23:59:59Z"}}) {
        EXPECT_EQ(meta(candidates[row.index], "permission"), row.permission);
        EXPECT_EQ(meta(candidates[row.index], "recentlyGranted"), row.recentlyGranted) << row.permission;
        EXPECT_EQ(meta(candidates[row.index], "grantedAt"), row.grantedAt) << row.permission;
    }

    // One bad record, or a file past 1 MiB, and no grant counts at all.
    for (const std::string& bad : {std::string(R"([{"bundleIdentifier": "com.example.cam", "permission": "Camera",
                                                   "grantedAt": "2026-12-02T00:00:00Z"}, {"bundleIdentifier": "x"}])"),
                                  R"([{"bundleIdentifier": "com.example.cam", "permission": "Camera",
                                      "grantedAt": "2026-12-02T00:00:00Z"}])" + std::string(1'048'576, ' ')}) {
        // Both inputs hold a Camera grant that would count as recent by itself. In the first, the
        // second record lacks its permission, which discards the good record too. The second is
        // valid JSON, as trailing spaces are allowed, so only its length, more than 1'048'576
        // bytes, rules it out.
        writeGrants(bad);
        for (const auto& candidate : GuardScanner::applicationPermissionCandidates(context())) {
            EXPECT_EQ(meta(candidate, "grantedAt"), "");
            EXPECT_EQ(meta(candidate, "recentlyGranted"), "false");
        }
    }
}

// Both photo library keys map to the single type Photos, the unknown key is ignored, and the
// result is sorted by type name.
TEST_F(GuardAppPermissions, DeclaredTypesAndExplanationsFollowTheirTables) {
    PropertyListDictionary info;
    for (const char* key : {"NSPhotoLibraryUsageDescription", "NSPhotoLibraryAddUsageDescription",
                            "NSLocationWhenInUseUsageDescription", "NSSystemAdministrationUsageDescription", "Other"}) {
        info[key] = PropertyListValue{std::int64_t{1}}; // any value declares
    }
    EXPECT_EQ(declaredPermissionTypes(info), (std::vector<std::string>{"Full Disk Access", "Location Services", "Photos"}));
    EXPECT_EQ(permissionExplanation("Input Monitoring"), "Allows apps to monitor keyboard input.");
    // The explanation lookup is case-sensitive, unlike grant matching: "camera" misses the
    // "Camera" entry and gets the general text.
    EXPECT_EQ(permissionExplanation("camera"), "Allows access to a protected macOS privacy category.");
    EXPECT_TRUE(isSensitivePermission("Full Disk Access"));
    EXPECT_FALSE(isSensitivePermission("Files and Folders"));
    // The settings address is formed from the permission name with its spaces removed.
    EXPECT_EQ(permissionSettingsURL("Files and Folders"),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_FilesandFolders");

    // An absent date is left out of the JSON altogether rather than written as null, and reading
    // it back gives an empty optional again.
    const PermissionGrantRecord record{"com.example", "Camera", std::nullopt};
    const Json json = record;
    EXPECT_FALSE(json.contains("grantedAt"));
    EXPECT_EQ(json.get<PermissionGrantRecord>(), record);
}

// Builds a finding with just the fields that grouping and review actions need here. Passing no
// permission leaves the metadata key out entirely, which is what leads to the "Unknown" group; the
// "?" appears only in the display name.
ScanCandidate permissionFinding(const std::string& app, std::optional<std::string> permission, bool sensitive,
                                bool recent) {
    ScanCandidate candidate;
    candidate.kind = CandidateKind::appPermission;
    candidate.displayName = app + ": " + permission.value_or("?");
    candidate.path = "~/Applications/" + app + ".app";
    candidate.metadata = {{"appName", app},
                          {"sensitivity", sensitive ? "sensitive" : "standard"},
                          {"recentlyGranted", recent ? "true" : "false"}};
    if (permission) candidate.metadata["permission"] = *permission;
    return candidate;
}

// Findings of another kind or without an `appName` are skipped, while one without a permission is
// kept under "Unknown". Groups are sorted by permission and their members by name, comparing
// character codes.
TEST(ApplicationPermissionPresenter, GroupsByPermissionInPlainStringOrder) {
    auto noAppName = permissionFinding("Ghost", "Camera", true, true);
    noAppName.metadata.erase("appName");
    auto otherKind = permissionFinding("Other", "Camera", true, true);
    otherKind.kind = CandidateKind::privacyItem;
    const std::vector<ScanCandidate> candidates{
        permissionFinding("iTerm", "Camera", false, true),     permissionFinding("Zoom", "Camera", true, false),
        permissionFinding("Script", "Automation", false, true), permissionFinding("Rec", "Screen Recording", true, false),
        permissionFinding("Odd", std::nullopt, false, false),   noAppName,
        otherKind};
    const auto groups = ApplicationPermissionPresenter::groups(candidates);
    std::vector<std::string> permissions;
    for (const auto& group : groups) permissions.push_back(group.permission);
    EXPECT_EQ(permissions, (std::vector<std::string>{"Automation", "Camera", "Screen Recording", "Unknown"}));
    const auto& camera = groups[1];
    // One sensitive member makes the whole group sensitive: iTerm is standard and Zoom is
    // sensitive. Only iTerm was granted recently, so the count is 1; it would be 3 if the skipped
    // Ghost and Other findings were included.
    EXPECT_TRUE(camera.sensitive);
    EXPECT_EQ(camera.recentlyGrantedCount, 1);
    ASSERT_EQ(camera.candidates.size(), 2u);
    EXPECT_EQ(camera.candidates[0].displayName, "Zoom: Camera"); // upper case before lower case
    EXPECT_EQ(Json(camera).get<ApplicationPermissionGroup>(), camera);
    EXPECT_TRUE(ApplicationPermissionPresenter::groups({otherKind, noAppName}).empty());

    // A finding with a path gets three plans, in the order reveal, get info, quick look. Once the
    // path is removed there is nothing to act on, and the list is empty.
    const auto plans = ApplicationPermissionPresenter::reviewActions(candidates[0], "/home/someone");
    ASSERT_EQ(plans.size(), 3u);
    EXPECT_EQ(plans[0].action, FileReviewAction::revealInFinder);
    EXPECT_EQ(plans[2].action, FileReviewAction::quickLook);
    auto pathless = candidates[0];
    pathless.path.reset();
    EXPECT_TRUE(ApplicationPermissionPresenter::reviewActions(pathless, "/home/someone").empty());
}

} // namespace
} // namespace corvane
