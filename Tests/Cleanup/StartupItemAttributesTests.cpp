/*
 * Runs tables of cases over the attributes derived for a startup item and over the risk judgement
 * made from its metadata. The attributes are worked out from path text, a parsed property list,
 * names of running processes or app bundles on disk. The risk half has two steps: one turns
 * signature status, owner, item type and location into a comma-separated list of reasons, the
 * other reads such a list to decide whether a background item is shown. Both steps must spell the
 * reasons the same way, or items would silently stop surfacing.
 */
#include "CorvaneCore/Cleanup/StartupItemAttributes.hpp"
#include "CorvaneCore/Cleanup/StartupItemRisk.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Cleanup/TuneFixtures.hpp"

namespace corvane {
namespace {

namespace attributes = StartupItemAttributes;
namespace fs = std::filesystem;

// The test creates none of these paths, so the expected values follow from the text alone.
TEST(StartupItemAttributesTest, NamesOfItems) {
    struct Case {
        const char* path;
        const char* itemName;
        std::optional<std::string> appName;
        const char* inferredOwner;
        std::optional<std::string> inferredBundleIdentifier;
    };
    // The owner is made of the last two non-empty parts once the ending is gone:
    // com.example.sync.agent gives sync.agent, and a lone agent stays as it is. A bundle
    // identifier needs three filled parts, so com..host has none and its owner is com.host. With
    // nested bundles the app name is the outermost one, Tool, while the item name is Agent. Case
    // matters in one place only: Helper.App keeps its ending as an item name but loses it as an
    // app name.
    const Case cases[] = {
        {"/Users/me/Library/LaunchAgents/com.example.sync.agent.plist", "com.example.sync.agent.plist", std::nullopt,
         "sync.agent", "com.example.sync.agent"},
        {"/Applications/Foo.APP/Contents/MacOS/foo", "foo", "Foo", "foo", std::nullopt},
        {"/Applications/Tool.app/Contents/Library/LoginItems/Agent.app", "Agent", "Tool", "Agent", std::nullopt},
        {"/Applications/Tool.app", "Tool", "Tool", "Tool", std::nullopt},
        {"/usr/local/bin/tool", "tool", std::nullopt, "tool", std::nullopt},
        {"/x/agent.plist", "agent.plist", std::nullopt, "agent", std::nullopt},
        {"/x/a.b.c.plist", "a.b.c.plist", std::nullopt, "b.c", "a.b.c"},
        {"/x/com.example.host.json", "com.example.host.json", std::nullopt, "example.host", "com.example.host"},
        {"/x/com..host.json", "com..host.json", std::nullopt, "com.host", std::nullopt},
        {"/x/host.json", "host.json", std::nullopt, "host", std::nullopt},
        {"/x/Helper.App", "Helper.App", "Helper", "Helper", std::nullopt},
        {"/a/../Apps/Mail.app/x", "x", "Mail", "x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(attributes::itemName(c.path), c.itemName);
        EXPECT_EQ(attributes::appName(fs::path(c.path)), c.appName);
        EXPECT_EQ(attributes::inferredOwner(c.path), c.inferredOwner);
        EXPECT_EQ(attributes::inferredBundleIdentifier(c.path), c.inferredBundleIdentifier);
    }
    EXPECT_FALSE(attributes::appName(std::nullopt));
}

// A folder called system, in either case, gives Apple even with an invalid signature. It has to be
// the whole folder name, so /Library/Systems does not count. An owner name that contains Apple has
// the same effect here. For the remaining cases the signature decides: valid gives Verified
// Developer, while invalid and unknown give the same answer.
TEST(StartupItemAttributesTest, Publisher) {
    struct Case {
        const char* path;
        const char* owner;
        const char* status;
        const char* expected;
    };
    const Case cases[] = {
        {"/System/Library/LaunchDaemons/com.apple.x.plist", "x", "unknown", "Apple"},
        {"/Library/x/system/y", "x", "invalid", "Apple"},
        {"/Library/LaunchAgents/a.plist", "Apple Remote Desktop", "unknown", "Apple"},
        {"/Library/LaunchAgents/a.plist", "Dropbox", "valid", "Verified Developer"},
        {"/Library/LaunchAgents/a.plist", "Dropbox", "invalid", "Unknown Publisher"},
        {"/Library/LaunchAgents/a.plist", "Dropbox", "unknown", "Unknown Publisher"},
        {"/Library/Systems/a.plist", "Dropbox", "unknown", "Unknown Publisher"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(attributes::publisher(c.path, c.owner, c.status), c.expected) << c.path << " " << c.owner;
    }
}

// For KeepAlive the presence of the key is enough, so false and an empty dict both give
// keep-alive. RunAtLoad must be a real boolean true; with false or the text "true" the schedule
// keys decide instead. KeepAlive goes before RunAtLoad, and RunAtLoad before StartInterval. With
// none of these keys the item is on-demand.
TEST(StartupItemAttributesTest, LaunchFrequencyPresenceDecides) {
    struct Case {
        const char* entries;
        const char* expected;
    };
    const Case cases[] = {
        {"<key>KeepAlive</key><false/>", "keep-alive"},
        {"<key>KeepAlive</key><dict/><key>RunAtLoad</key><true/>", "keep-alive"},
        {"<key>RunAtLoad</key><true/><key>StartInterval</key><integer>60</integer>", "at-load"},
        {"<key>RunAtLoad</key><false/><key>StartInterval</key><integer>3600</integer>", "interval"},
        {"<key>RunAtLoad</key><string>true</string><key>StartCalendarInterval</key><dict/>", "calendar"},
        {"<key>Label</key><string>x</string>", "on-demand"},
    };
    for (const auto& c : cases) {
        const auto parsed = PropertyListReader::parse(testing::plistXml(c.entries));
        // Both the parse result and its dictionary are dereferenced below, so a fixture that does
        // not parse has to end the test here.
        ASSERT_TRUE(parsed && parsed->dictionary()) << c.entries;
        EXPECT_EQ(attributes::launchFrequency(*parsed->dictionary()), c.expected) << c.entries;
    }
}

// Names match when one contains the other, in either direction and without regard to case.
// "syncd-helper" contains the executable's name syncd, and "refresh" contains "sh", so a very
// short process name is enough for a match. The owner "unknown" stands for a missing name and must
// not match a process that happens to be called that.
TEST(StartupItemAttributesTest, RunningState) {
    struct Case {
        const char* name;
        const char* owner;
        std::optional<fs::path> executable;
        std::set<std::string> running;
        const char* expected;
    };
    const Case cases[] = {
        {"x.plist", "Dropbox", std::nullopt, {"Dropbox"}, "running"},
        {"com.example.refresh.plist", "refresh", std::nullopt, {"sh"}, "running"},
        {"a.plist", "unknown", std::nullopt, {"unknown"}, "not-running"},
        {"a.plist", "Tool", std::nullopt, {}, "not-running"},
        {"a.plist", "Tool", fs::path("/opt/sync/bin/syncd"), {"syncd-helper"}, "running"},
        {"a.plist", "Tool", fs::path("/opt/sync/bin/syncd.py"), {"syncd"}, "running"},
        {"Helper", "Tool", fs::path("/Applications/Tool.app"), {"TOOL"}, "running"},
        {"q.plist", "Zed", std::nullopt, {"Dropbox", "Finder"}, "not-running"},
        // Every ".app" is removed, so "com.apple.x" compares as "comle.x".
        {"com.apple.x", "Zed", std::nullopt, {"comle.x"}, "running"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(attributes::runningState(c.name, c.owner, c.executable, c.running), c.expected)
            << c.name << " / " << c.owner;
    }
}

// Home becomes "~" only for paths below it: /home/adam merely begins with the same letters, and
// home itself stays written out. Paths below home are also normalised, so /home/ada/../ada/x gives
// ~/x, while /opt/./bin/../bin/tool comes back untouched. relatedAppPath cuts after the outermost
// bundle, leaving Tool.app where H.app is nested inside it, and equals the first form when there
// is no bundle.
TEST(StartupItemAttributesTest, PathForms) {
    const fs::path home = "/home/ada";
    struct Case {
        const char* path;
        const char* pathForm;
        const char* relatedAppPath;
    };
    const Case cases[] = {
        {"/home/ada/Library/LaunchAgents/a.plist", "~/Library/LaunchAgents/a.plist", "~/Library/LaunchAgents/a.plist"},
        {"/home/ada/Applications/Tool.app/Contents/Library/LoginItems/H.app/Contents/MacOS/h",
         "~/Applications/Tool.app/Contents/Library/LoginItems/H.app/Contents/MacOS/h", "~/Applications/Tool.app"},
        {"/Applications/Tool.app/Contents/MacOS/tool", "/Applications/Tool.app/Contents/MacOS/tool",
         "/Applications/Tool.app"},
        {"/opt/./bin/../bin/tool", "/opt/./bin/../bin/tool", "/opt/./bin/../bin/tool"},
        {"/home/adam/x.plist", "/home/adam/x.plist", "/home/adam/x.plist"},
        {"/home/ada", "/home/ada", "/home/ada"},
        {"/home/ada/../ada/x", "~/x", "~/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(attributes::pathForCandidate(c.path, home), c.pathForm);
        EXPECT_EQ(attributes::relatedAppPath(c.path, home), c.relatedAppPath);
    }
}

TEST(StartupItemAttributesTest, ApplicationBundlesOfAFolder) {
    testing::TempDir temp;
    // A folder that does not exist reads as one without apps, not as an error.
    EXPECT_TRUE(attributes::discoverAppBundles(temp / "missing").empty());
    temp.mkdir("apps/a.app");
    temp.mkdir("apps/B.app");
    temp.write("apps/c.app", "a file named like a bundle");
    temp.mkdir("apps/.Hidden.app");
    temp.mkdir("apps/D.APP");
    temp.mkdir("apps/Utilities/E.app");
    // Only the name is checked, so the plain file c.app is listed, but D.APP is not because the
    // ending must match in case. The hidden bundle is skipped, and E.app lies one folder too deep.
    // The order is by character code, which puts the capital B before a.
    EXPECT_EQ(attributes::discoverAppBundles(temp / "apps"),
              (std::vector<fs::path>{temp / "apps/B.app", temp / "apps/a.app", temp / "apps/c.app"}));
}

// An identifier needs a folder ending in .app and a text value in its Info.plist. Odd.app stores
// an integer under the right key, and Plugin.bundle has the key but the wrong ending. Those two,
// the app built without an identifier and the path that does not exist all give no value instead
// of failing.
TEST(StartupItemAttributesTest, BundleIdentifierComesFromTheAppsInfoPlist) {
    testing::TuneTree tree;
    const auto tool = tree.app(tree.root() / "Applications/Tool.app", "com.example.tool");
    const auto bare = tree.app(tree.root() / "Applications/Bare.app");
    tree.writeRoot("Applications/Odd.app/Contents/Info.plist", testing::plistXml("<key>CFBundleIdentifier</key><integer>4</integer>"));
    tree.writeRoot("Applications/Plugin.bundle/Contents/Info.plist", testing::plistXml(testing::key("CFBundleIdentifier", "x")));
    EXPECT_EQ(attributes::bundleIdentifier(tool), "com.example.tool");
    EXPECT_FALSE(attributes::bundleIdentifier(bare));
    EXPECT_FALSE(attributes::bundleIdentifier(tree.root() / "Applications/Odd.app"));
    EXPECT_FALSE(attributes::bundleIdentifier(tree.root() / "Applications/Plugin.bundle"));
    EXPECT_FALSE(attributes::bundleIdentifier(tree.root() / "Applications/Missing.app"));
}

// Reasons are joined in a fixed order, whatever the order of the metadata: signature, missing
// executable, owner, location. The first case triggers all four and so pins the sequence.
TEST(StartupItemRiskTest, ReasonsInTheirOrder) {
    struct Case {
        const char* name;
        Metadata metadata;
        bool userOwned;
        bool executableExists;
        const char* reasons;
    };
    // A missing codeSignStatus reads as unknown, valid and apple-system add no reason, and another
    // value such as "revoked" counts as an invalid signature. The owner must be exactly "unknown";
    // "Unknown" or no owner adds nothing. An item the user does not own gets the location reason,
    // except for launch daemons and privileged helper tools.
    const Case cases[] = {
        {"everything wrong", {{"codeSignStatus", "unknown"}, {"ownerApp", "unknown"}, {"itemType", "launch-agent"}},
         false, false, "unsigned-or-unverifiable,orphaned-missing-executable,unknown-owner,shared-or-system-location"},
        {"valid and at home", {{"codeSignStatus", "valid"}, {"ownerApp", "Tool"}, {"itemType", "launch-agent"}}, true,
         true, ""},
        {"trusted system signature", {{"codeSignStatus", "apple-system"}, {"itemType", "launch-agent"}}, true, true, ""},
        {"no status reads unknown", {{"itemType", "launch-agent"}}, true, true, "unsigned-or-unverifiable"},
        {"invalid", {{"codeSignStatus", "invalid"}}, true, true, "invalid-signature"},
        {"other status is invalid", {{"codeSignStatus", "revoked"}}, true, true, "invalid-signature"},
        {"system daemon", {{"codeSignStatus", "valid"}, {"itemType", "launch-daemon"}}, false, true, ""},
        {"helper tool", {{"codeSignStatus", "valid"}, {"itemType", "privileged-helper-tool"}}, false, true, ""},
        {"shared login item", {{"codeSignStatus", "valid"}, {"itemType", "sm-login-item"}}, false, true,
         "shared-or-system-location"},
        {"owner named Unknown", {{"codeSignStatus", "valid"}, {"ownerApp", "Unknown"}}, true, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A single reason switches all three guard fields. Without one the keys are still written,
        // with "false", "none" and an empty text, so a reader can rely on finding them.
        const bool suspicious = std::string(c.reasons) != "";
        EXPECT_EQ(StartupItemRisk::riskMetadata(c.metadata, c.userOwned, c.executableExists),
                  (Metadata{{"guardEscalation", suspicious ? "true" : "false"},
                            {"guardSurface", suspicious ? "background-item" : "none"},
                            {"guardCandidateKind", suspicious ? "suspicious-background-item" : ""},
                            {"suspicionReasons", c.reasons}}));
    }
}

// For items the user does not own, these cases turn on the type: a helper tool is shown even with
// empty metadata, a messaging host stays hidden in spite of its invalid signature. For the user's
// own items, a missing executable or an invalid signature is enough. An unknown owner counts for a
// messaging host but not for an extension, and an unverifiable signature or a shared location
// alone shows nothing.
TEST(StartupItemRiskTest, WhichBackgroundItemsSurface) {
    struct Case {
        const char* name;
        Metadata metadata;
        const char* itemType;
        bool userOwned;
        bool expected;
    };
    // The list is split at commas and each piece compared as a whole, so "not-invalid-signature"
    // does not match and the empty pieces in ",,invalid-signature," do no harm. A missing
    // executable can be reported in two ways, by its own flag with the text "true" or by the
    // orphaned reason in the list.
    const Case cases[] = {
        {"system helper tool", {}, "privileged-helper-tool", false, true},
        {"system host", {{"suspicionReasons", "invalid-signature"}}, "browser-native-messaging-host", false, false},
        {"missing executable", {{"missingExecutable", "true"}}, "safari-extension", true, true},
        {"orphaned", {{"suspicionReasons", "unsigned-or-unverifiable,orphaned-missing-executable"}}, "safari-extension",
         true, true},
        {"invalid signature", {{"suspicionReasons", "invalid-signature"}}, "safari-extension", true, true},
        {"host of unknown owner", {{"suspicionReasons", "unsigned-or-unverifiable,unknown-owner"}},
         "browser-native-messaging-host", true, true},
        {"extension of unknown owner", {{"suspicionReasons", "unknown-owner"}}, "safari-extension", true, false},
        {"only unverifiable", {{"suspicionReasons", "unsigned-or-unverifiable"}}, "browser-native-messaging-host", true,
         false},
        {"only shared location", {{"suspicionReasons", "shared-or-system-location"}}, "safari-extension", true, false},
        {"reason inside another word", {{"suspicionReasons", "not-invalid-signature"}}, "safari-extension", true, false},
        {"empty pieces ignored", {{"suspicionReasons", ",,invalid-signature,"}}, "safari-extension", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StartupItemRisk::shouldSurfaceBackgroundItem(c.metadata, c.itemType, c.userOwned), c.expected)
            << c.name;
    }
}

} // namespace
} // namespace corvane
