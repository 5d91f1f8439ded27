#include "CorvaneCore/Cleanup/TuneScanner.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "Cleanup/TuneFixtures.hpp"
#include "Support/PropertyListFixtures.hpp"
#include "Support/Unprivileged.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::arguments;
using testing::key;
using testing::plistXml;
using testing::tuneScanner;
using testing::TuneTree;

constexpr const char* kUserLaunchReason =
    "Launch items can start apps or helpers automatically. Disable only after reviewing the owning app and purpose.";
constexpr const char* kSystemLaunchReason =
    "System-level launch services are blocked from direct disable in Corvane and require supported administrator "
    "workflows.";
constexpr const char* kBudgetRecovery =
    "Corvane capped this startup source to avoid hundreds of manual disable rows. Use Balanced or Deep Scan for a "
    "larger budget, or narrow the workflow from Performance tools.";

std::vector<ScanCandidate> launchItems(const TuneScanner& scanner, const ScanContext& context,
                                       std::vector<ScanIssue>* issues = nullptr) {
    std::vector<ScanIssue> ignored;
    return scanner.launchItemCandidates(context, issues ? *issues : ignored);
}

// ---- maintenance findings -------------------------------------------------------------------

TEST(TuneScannerMaintenanceTest, EightGuidedFindingsInTaskKeyOrder) {
    TuneTree tree;
    const auto candidates = tuneScanner().maintenanceTasks(tree.context());
    ASSERT_EQ(candidates.size(), 8u);
    const std::vector<std::pair<std::string, SafetyClassification>> expected{
        {"dns", SafetyClassification::safeDefault},
        {"purgeable-space", SafetyClassification::reviewRecommended},
        {"ram-pressure", SafetyClassification::safeDefault},
        {"periodic", SafetyClassification::safeDefault},
        {"spotlight", SafetyClassification::reviewRecommended},
        {"permissions", SafetyClassification::reviewRecommended},
        {"mail", SafetyClassification::reviewRecommended},
        {"time-machine", SafetyClassification::reviewRecommended},
    };
    const auto plans = MaintenanceExecutor::plans([](const std::string&) { return true; });
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const auto& candidate = candidates[i];
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(candidate.metadata.at("taskKey"), expected[i].first);
        EXPECT_EQ(candidate.safety, expected[i].second);
        EXPECT_EQ(candidate.module, CorvaneModule::tune);
        EXPECT_EQ(candidate.kind, i == 7 ? CandidateKind::timeMachineSnapshot : CandidateKind::maintenanceTask);
        EXPECT_EQ(candidate.behavior, RemovalBehavior::revealOnly);
        EXPECT_FALSE(candidate.path);
        EXPECT_EQ(candidate.sizeBytes, 0);
        EXPECT_EQ(candidate.displayName, plans[i].displayName);
        EXPECT_EQ(candidate.reason, plans[i].explanation);
        EXPECT_EQ(candidate.groupKey(), "maintenance:" + expected[i].first);
        EXPECT_EQ(candidate.metadata.size(), 7u);
    }
    EXPECT_EQ(candidates[0].metadata, (Metadata{{"taskKey", "dns"},
                                                {"available", "true"},
                                                {"requiresConfirmation", "false"},
                                                {"requiresAdmin", "false"},
                                                {"command", "/usr/bin/dscacheutil"},
                                                {"targetReclaimBytes", ""},
                                                {"targetVolumePath", ""}}));
    EXPECT_EQ(candidates[4].metadata.at("requiresAdmin"), "true");
    EXPECT_EQ(candidates[1].metadata.at("command"), "internal");
    EXPECT_EQ(candidates[7].metadata, (Metadata{{"taskKey", "time-machine"},
                                                {"available", "true"},
                                                {"requiresConfirmation", "true"},
                                                {"requiresAdmin", "false"},
                                                {"command", "/usr/bin/tmutil"},
                                                {"targetReclaimBytes", "1073741824"},
                                                {"targetVolumePath", "/"}}));
    EXPECT_NE(candidates[0].id, candidates[1].id);
}

TEST(TuneScannerMaintenanceTest, TasksWhoseToolIsMissingAreStillListedAsUnavailable) {
    TuneTree tree;
    const auto candidates = tuneScanner({}, {}, false).maintenanceTasks(tree.context());
    ASSERT_EQ(candidates.size(), 8u);
    for (const auto& candidate : candidates) {
        const bool guided = candidate.metadata.at("command") == "internal";
        EXPECT_EQ(candidate.metadata.at("available"), guided ? "true" : "false") << candidate.displayName;
    }
}

// On a Linux desktop only the DNS cache has a counterpart: the Mac's own tasks and the guided
// workflows that would run nothing are no findings, whatever tools happen to exist.
TEST(TuneScannerMaintenanceTest, FreedesktopListsOnlyTheTasksThatCanRunHere) {
    TuneTree tree;
    auto context = tree.context();
    context.homeLayout = HomeLayout::freedesktop(tree.home(), {});
    for (const bool toolsExist : {true, false}) {
        SCOPED_TRACE(toolsExist);
        const auto candidates = tuneScanner({}, {}, toolsExist).maintenanceTasks(context);
        std::vector<std::string> keys;
        for (const auto& candidate : candidates) {
            keys.push_back(candidate.metadata.at("taskKey"));
            EXPECT_EQ(candidate.metadata.at("available"), "true");
        }
        EXPECT_EQ(keys, toolsExist ? std::vector<std::string>{"dns"} : std::vector<std::string>{});
    }
    const auto dns = tuneScanner().maintenanceTasks(context);
    ASSERT_EQ(dns.size(), 1u);
    EXPECT_EQ(dns[0].metadata.at("command"), "/usr/bin/resolvectl");
    EXPECT_EQ(dns[0].safety, SafetyClassification::safeDefault);
}

// ---- launch property lists ------------------------------------------------------------------

TEST(TuneScannerLaunchItemTest, MetadataOfAUserAgent) {
    TuneTree tree;
    const auto tool = tree.writeHome("bin/tool", "#!");
    const auto plist = tree.writeHome("Library/LaunchAgents/com.example.sync.agent.plist",
                                      plistXml(key("Label", "com.example.sync.agent") + key("Program", "~/bin/tool") +
                                               "<key>RunAtLoad</key><true/><key>KeepAlive</key><false/>"));
    const Metadata expected{
        {"itemType", "launch-agent"},
        {"name", "com.example.sync.agent.plist"},
        {"ownerApp", "sync.agent"},
        {"publisher", "Unknown Publisher"},
        {"codeSignStatus", "unknown"},
        {"launchFrequency", "keep-alive"},
        {"currentRunningState", "not-running"},
        {"path", "~/Library/LaunchAgents/com.example.sync.agent.plist"},
        {"label", "com.example.sync.agent"},
        {"executablePath", "~/bin/tool"},
        {"parseStatus", "ok"},
        {"source", "launch-service-plist"},
        {"backgroundInventory", "true"},
        {"impact", "Starts automatically and may keep helpers running in the background."},
        {"persistenceRelatedToApp", "true"},
        {"relatedBundleIdentifier", "com.example.sync.agent"},
        {"missingExecutable", "false"},
        {"program", "~/bin/tool"},
        {"relatedAppPath", "~/bin/tool"},
        {"runAtLoad", "true"},
        {"keepAlive", "0"},
        {"guardEscalation", "true"},
        {"guardSurface", "background-item"},
        {"guardCandidateKind", "suspicious-background-item"},
        {"suspicionReasons", "unsigned-or-unverifiable"},
    };
    EXPECT_EQ(tuneScanner({"Finder"}).launchPlistMetadata(plist, tree.home(), {"Finder"}), expected);

    // A valid signature on the executable clears the only reason and names the developer.
    auto signedMetadata = tuneScanner({}, {{tool, CodeSignatureStatus::valid}})
                              .launchPlistMetadata(plist, tree.home(), {"syncd", "agent"});
    EXPECT_EQ(signedMetadata.at("codeSignStatus"), "valid");
    EXPECT_EQ(signedMetadata.at("publisher"), "Verified Developer");
    EXPECT_EQ(signedMetadata.at("guardEscalation"), "false");
    EXPECT_EQ(signedMetadata.at("guardCandidateKind"), "");
    EXPECT_EQ(signedMetadata.at("suspicionReasons"), "");
    EXPECT_EQ(signedMetadata.at("currentRunningState"), "running");
}

TEST(TuneScannerLaunchItemTest, ProgramOwnerAndFrequencyVariants) {
    TuneTree tree;
    tree.app(tree.root() / "Applications/Tool.app", "com.example.tool");
    const auto toolBinary = (tree.root() / "Applications/Tool.app/Contents/MacOS/main").string();
    struct Case {
        const char* name;
        std::string entries;
        Metadata expected;       // keys that must have these values
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"program inside an app",
         arguments({toolBinary, "--background"}) + "<key>StartInterval</key><integer>3600</integer>" +
             "<key>RunAtLoad</key><false/>",
         {{"ownerApp", "Tool"},
          {"program", toolBinary},
          {"relatedAppPath", (tree.root() / "Applications/Tool.app").string()},
          {"executablePath", toolBinary},
          {"missingExecutable", "false"},
          {"launchFrequency", "interval"},
          {"runAtLoad", "false"},
          {"persistenceRelatedToApp", "false"},
          {"relatedBundleIdentifier", ""}},
         {"label", "keepAlive"}},
        {"missing program in an app", key("Program", "/Applications/Gone.app/Contents/MacOS/gone"),
         {{"ownerApp", "Gone"},
          {"missingExecutable", "true"},
          {"relatedAppPath", "/Applications/Gone.app"},
          {"suspicionReasons", "unsigned-or-unverifiable,orphaned-missing-executable"}},
         {}},
        {"apple label", key("Label", "com.apple.metadata.helper") + "<key>StartCalendarInterval</key><dict/>",
         {{"ownerApp", "Apple"}, {"publisher", "Apple"}, {"launchFrequency", "calendar"}},
         {"program", "executablePath", "relatedAppPath"}},
        {"empty program wins over arguments", key("Program", "") + arguments({"/bin/sh"}),
         {{"program", ""}, {"missingExecutable", "true"}},
         {}},
        {"empty argument list", "<key>ProgramArguments</key><array/>",
         {{"missingExecutable", "false"}, {"launchFrequency", "on-demand"}, {"ownerApp", "example.odd"}},
         {"program", "executablePath", "relatedAppPath", "runAtLoad"}},
        {"non-text argument", "<key>ProgramArguments</key><array><integer>1</integer></array>",
         {{"missingExecutable", "false"}},
         {"program"}},
        {"keep-alive dictionary", "<key>KeepAlive</key><dict><key>SuccessfulExit</key><false/></dict>",
         {{"launchFrequency", "keep-alive"}, {"keepAlive", "{\"SuccessfulExit\":false}"}},
         {}},
        {"keep-alive number", "<key>KeepAlive</key><integer>1</integer>", {{"keepAlive", "1"}}, {}},
        {"owner named unknown", key("Label", "x"),
         {{"ownerApp", "unknown"}, {"suspicionReasons", "unsigned-or-unverifiable,unknown-owner"}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) == "owner named unknown" ? "unknown.plist" : "com.example.odd.plist";
        fs::remove_all(tree.home() / "Library");
        const auto plist = tree.writeHome("Library/LaunchAgents/" + file, plistXml(c.entries));
        const auto metadata = tuneScanner().launchPlistMetadata(plist, tree.home(), {});
        for (const auto& [name, value] : c.expected) {
            ASSERT_TRUE(metadata.count(name)) << name;
            EXPECT_EQ(metadata.at(name), value) << name;
        }
        for (const auto& name : c.absent) EXPECT_FALSE(metadata.count(name)) << name;
    }
}

TEST(TuneScannerLaunchItemTest, UnreadablePropertyListsGiveOnlyTheirParseStatus) {
    TuneTree tree;
    const std::pair<const char*, std::string> cases[] = {
        {"garbage.plist", "not a property list"},
        {"array.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>"},
        {"empty.plist", ""},
        {"huge.plist", plistXml(key("Label", std::string(1'048'600, 'x')))},
    };
    for (const auto& [name, contents] : cases) {
        const auto plist = tree.writeHome(std::string("Library/LaunchAgents/") + name, contents);
        EXPECT_EQ(tuneScanner().launchPlistMetadata(plist, tree.home(), {}), (Metadata{{"parseStatus", "unreadable"}}))
            << name;
    }
    const auto candidates = launchItems(tuneScanner(), tree.context());
    ASSERT_EQ(candidates.size(), 4u);
    for (const auto& candidate : candidates) {
        EXPECT_EQ(candidate.kind, CandidateKind::loginItem);
        EXPECT_EQ(candidate.safety, SafetyClassification::reviewRecommended);
        EXPECT_EQ(candidate.reason, kUserLaunchReason);
        EXPECT_EQ(candidate.metadata, (Metadata{{"parseStatus", "unreadable"}}));
    }
}

TEST(TuneScannerLaunchItemTest, BinaryPropertyListsAreRead) {
    TuneTree tree;
    const auto plist = tree.writeHome("Library/LaunchAgents/com.example.bin.plist",
                                      testing::binaryPropertyList(plistXml(key("Label", "com.example.bin"))));
    const auto metadata = tuneScanner().launchPlistMetadata(plist, tree.home(), {});
    EXPECT_EQ(metadata.at("parseStatus"), "ok");
    EXPECT_EQ(metadata.at("label"), "com.example.bin");
}

TEST(TuneScannerLaunchItemTest, CandidatesOfUserAndSystemFolders) {
    TuneTree tree;
    const auto userPlist = tree.writeHome("Library/LaunchAgents/com.example.user.plist",
                                          plistXml(key("Label", "com.example.user")));
    const auto agent = tree.writeRoot("Library/LaunchAgents/com.example.agent.plist",
                                      plistXml(key("Label", "com.example.agent")));
    const auto daemon = tree.writeRoot("Library/LaunchDaemons/com.example.daemon.plist",
                                       plistXml(key("Label", "com.example.daemon") + key("Program", "/nonexistent/d")));
    const auto nested = tree.writeRoot("Library/LaunchDaemons/Vendor/com.example.nested.plist",
                                       plistXml(key("Label", "com.example.nested")));

    const auto userOnly = launchItems(tuneScanner(), tree.context(12, false));
    ASSERT_EQ(userOnly.size(), 1u);
    const auto& user = userOnly.front();
    EXPECT_EQ(user.module, CorvaneModule::tune);
    EXPECT_EQ(user.kind, CandidateKind::loginItem);
    EXPECT_EQ(user.displayName, "com.example.user.plist");
    EXPECT_EQ(user.path, "~/Library/LaunchAgents/com.example.user.plist");
    EXPECT_EQ(user.sizeBytes, testing::allocated(userPlist));
    EXPECT_EQ(user.safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(user.behavior, RemovalBehavior::disable);
    EXPECT_EQ(user.reason, kUserLaunchReason);

    const auto all = launchItems(tuneScanner(), tree.context(12, true));
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].displayName, "com.example.user.plist");
    EXPECT_EQ(all[1].path, agent.string());
    EXPECT_EQ(all[1].metadata.at("suspicionReasons"), "unsigned-or-unverifiable,shared-or-system-location");
    // The broken daemon sorts first in its folder; a daemon is never "shared-or-system-location".
    EXPECT_EQ(all[2].path, daemon.string());
    EXPECT_EQ(all[2].kind, CandidateKind::brokenLoginItem);
    EXPECT_EQ(all[2].metadata.at("itemType"), "launch-daemon");
    EXPECT_EQ(all[2].metadata.at("suspicionReasons"), "unsigned-or-unverifiable,orphaned-missing-executable");
    // The folder that directly holds the file decides the type.
    EXPECT_EQ(all[3].path, nested.string());
    EXPECT_EQ(all[3].metadata.at("itemType"), "launch-agent");
    EXPECT_EQ(all[3].metadata.at("suspicionReasons"), "unsigned-or-unverifiable,shared-or-system-location");
    for (std::size_t i = 1; i < all.size(); ++i) {
        EXPECT_EQ(all[i].safety, SafetyClassification::blocked);
        EXPECT_EQ(all[i].reason, kSystemLaunchReason);
    }
}

TEST(TuneScannerLaunchItemTest, WhatTheFolderListingTakes) {
    TuneTree tree;
    const auto body = plistXml(key("Label", "x"));
    tree.writeHome("Library/LaunchAgents/top.plist", body);
    tree.writeHome("Library/LaunchAgents/Sub/one-down.plist", body);
    tree.writeHome("Library/LaunchAgents/Sub/Deeper/two-down.plist", body);
    tree.writeHome("Library/LaunchAgents/capital.PLIST", body);
    tree.writeHome("Library/LaunchAgents/notes.txt", body);
    tree.writeHome("Library/LaunchAgents/.hidden.plist", body);
    const auto elsewhere = tree.writeHome("Elsewhere/linked.plist", body);
    fs::create_symlink(elsewhere, tree.home() / "Library/LaunchAgents/link.plist");

    EXPECT_EQ(testing::displayNames(launchItems(tuneScanner(), tree.context())),
              (std::vector<std::string>{"one-down.plist", "top.plist"}));
}

TEST(TuneScannerLaunchItemTest, ReviewBudgetByDepth) {
    const std::pair<int, int> cases[] = {{0, 80}, {4, 80}, {5, 200}, {8, 200}, {9, 500}, {12, 500}, {-1, 80}};
    for (const auto& [depth, budget] : cases) EXPECT_EQ(TuneScanner::launchItemReviewBudget(depth), budget) << depth;
}

TEST(TuneScannerLaunchItemTest, BrokenAndRiskyItemsSurviveTheBudgetAndANoticeIsRaised) {
    TuneTree tree;
    const auto tool = tree.writeHome("bin/tool", "#!");
    char name[32];
    for (int i = 0; i < 79; ++i) {
        std::snprintf(name, sizeof name, "Agent-%03d.plist", i);
        tree.writeHome(std::string("Library/LaunchAgents/") + name,
                       plistXml(key("Label", "com.example.agent") + key("Program", tool.string())));
    }
    // Two broken items and an unreadable one; the unreadable one sorts among the unflagged.
    tree.writeHome("Library/LaunchAgents/zz-broken.plist", plistXml(key("Label", "b") + key("Program", "/gone/b")));
    tree.writeHome("Library/LaunchAgents/ZY-broken.plist", plistXml(key("Label", "b") + key("Program", "/gone/c")));
    tree.writeHome("Library/LaunchAgents/Agent-0005.plist", "unreadable");
    const auto scanner = tuneScanner({}, {{tool, CodeSignatureStatus::valid}});

    std::vector<ScanIssue> issues;
    const auto quick = launchItems(scanner, tree.context(4), &issues);
    ASSERT_EQ(quick.size(), 80u);
    EXPECT_EQ(quick[0].displayName, "ZY-broken.plist");
    EXPECT_EQ(quick[1].displayName, "zz-broken.plist");
    EXPECT_EQ(quick[0].kind, CandidateKind::brokenLoginItem);
    EXPECT_EQ(quick[2].displayName, "Agent-000.plist");
    EXPECT_EQ(quick[2].metadata.at("guardEscalation"), "false");
    EXPECT_EQ(quick[3].displayName, "Agent-0005.plist");
    EXPECT_EQ(quick[4].displayName, "Agent-001.plist");
    // The last unflagged item alphabetically is the one cut.
    EXPECT_EQ(quick.back().displayName, "Agent-076.plist");
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].module, CorvaneModule::tune);
    EXPECT_EQ(issues[0].message, "Startup item scan reached the LaunchAgents review budget after surfacing 80 item(s).");
    EXPECT_EQ(issues[0].recovery, kBudgetRecovery);

    issues.clear();
    EXPECT_EQ(launchItems(scanner, tree.context(8), &issues).size(), 82u);
    EXPECT_TRUE(issues.empty());
}

TEST(TuneScannerLaunchItemTest, NamesSortIgnoringCase) {
    TuneTree tree;
    for (const char* name : {"b.plist", "C.plist", "A.plist", "a.plist"}) {
        tree.writeHome(std::string("Library/LaunchAgents/") + name, plistXml(key("Label", "x")));
    }
    const auto names = testing::displayNames(launchItems(tuneScanner(), tree.context()));
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[2], "b.plist");
    EXPECT_EQ(names[3], "C.plist");
}

TEST(TuneScannerLaunchItemTest, ACancelledScanReturnsWithoutItems) {
    TuneTree tree;
    tree.writeHome("Library/LaunchAgents/a.plist", plistXml(key("Label", "x")));
    auto context = tree.context();
    context.cancellationToken = std::make_shared<ScanCancellationToken>();
    context.cancellationToken->cancel();
    EXPECT_TRUE(launchItems(tuneScanner(), context).empty());
}

// ---- login items ----------------------------------------------------------------------------

TEST(TuneScannerLoginItemTest, HelperOfAUserApplication) {
    TuneTree tree;
    const auto app = tree.app(tree.home() / "Applications/Tool.app", "com.example.tool");
    const auto helper = tree.app(app / "Contents/Library/LoginItems/Tool Helper.app", "com.example.tool.helper");

    const auto candidates = tuneScanner({"Tool Helper"}).smLoginItemCandidates(tree.context());
    ASSERT_EQ(candidates.size(), 1u);
    const auto& item = candidates.front();
    EXPECT_EQ(item.kind, CandidateKind::loginItem);
    EXPECT_EQ(item.displayName, "Tool Helper");
    EXPECT_EQ(item.path, "~/Applications/Tool.app/Contents/Library/LoginItems/Tool Helper.app");
    EXPECT_EQ(item.safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(item.behavior, RemovalBehavior::disable);
    EXPECT_EQ(item.reason,
              "This app exposes a Service Management login item. Review the parent app before disabling it.");
    EXPECT_EQ(item.sizeBytes, FileSystemUtilities::directorySize(helper, 4));
    EXPECT_GT(item.sizeBytes, 0);
    EXPECT_EQ(item.metadata, (Metadata{
                                 {"itemType", "sm-login-item"},
                                 {"name", "Tool Helper"},
                                 {"ownerApp", "Tool"},
                                 {"publisher", "Unknown Publisher"},
                                 {"codeSignStatus", "unknown"},
                                 {"launchFrequency", "at-login"},
                                 {"currentRunningState", "running"},
                                 {"path", *item.path},
                                 {"label", "com.example.tool.helper"},
                                 {"executablePath", *item.path},
                                 {"source", "sm-login-item"},
                                 {"backgroundInventory", "true"},
                                 {"parentAppPath", "~/Applications/Tool.app"},
                                 {"relatedAppPath", "~/Applications/Tool.app"},
                                 {"persistenceRelatedToApp", "true"},
                                 {"relatedBundleIdentifier", "com.example.tool"},
                                 {"guardEscalation", "true"},
                                 {"guardSurface", "background-item"},
                                 {"guardCandidateKind", "suspicious-background-item"},
                                 {"suspicionReasons", "unsigned-or-unverifiable"},
                             }));
}

TEST(TuneScannerLoginItemTest, SystemApplicationsAreBlockedEvenWithoutSystemPaths) {
    TuneTree tree;
    const auto app = tree.app(tree.root() / "Applications/Tool.app", "com.example.tool");
    const auto helper = tree.app(app / "Contents/Library/LoginItems/Helper.app", "com.example.tool.helper");
    const auto candidates =
        tuneScanner({}, {{helper, CodeSignatureStatus::valid}}).smLoginItemCandidates(tree.context(12, false));
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].safety, SafetyClassification::blocked);
    EXPECT_EQ(candidates[0].reason,
              "System or shared Service Management login items require supported administrator workflows.");
    EXPECT_EQ(candidates[0].path, helper.string());
    EXPECT_EQ(candidates[0].metadata.at("parentAppPath"), app.string());
    EXPECT_EQ(candidates[0].metadata.at("publisher"), "Verified Developer");
    EXPECT_EQ(candidates[0].metadata.at("suspicionReasons"), "shared-or-system-location");
}

TEST(TuneScannerLoginItemTest, IdentifiersFallBackAndOrderFollowsFoldersAndPaths) {
    TuneTree tree;
    const auto user = tree.app(tree.home() / "Applications/Zed.app", "com.example.zed");
    tree.app(user / "Contents/Library/LoginItems/b.app");
    tree.app(user / "Contents/Library/LoginItems/A.app", "com.example.zed.a");
    const auto bare = tree.app(tree.root() / "Applications/Bare.app");
    tree.app(bare / "Contents/Library/LoginItems/Nameless.app");
    const auto system = tree.app(tree.root() / "System/Applications/Clock.app", "com.apple.clock");
    const auto systemHelper = tree.app(system / "Contents/Library/LoginItems/ClockHelper.app");
    // Not looked into: an application in a subfolder and a helper's own login items.
    const auto nested = tree.app(tree.root() / "Applications/Utilities/Deep.app");
    tree.app(nested / "Contents/Library/LoginItems/Hidden.app");
    tree.app(systemHelper / "Contents/Library/LoginItems/Inner.app");

    const auto candidates = tuneScanner().smLoginItemCandidates(tree.context());
    EXPECT_EQ(testing::displayNames(candidates), (std::vector<std::string>{"A", "b", "Nameless", "ClockHelper"}));
    ASSERT_EQ(candidates.size(), 4u);
    EXPECT_EQ(candidates[1].metadata.at("label"), "b");
    EXPECT_EQ(candidates[1].metadata.at("relatedBundleIdentifier"), "com.example.zed");
    EXPECT_EQ(candidates[2].metadata.at("label"), "Nameless");
    EXPECT_EQ(candidates[2].metadata.at("relatedBundleIdentifier"), "Nameless");
    EXPECT_EQ(candidates[3].metadata.at("ownerApp"), "Clock");
    EXPECT_EQ(candidates[3].metadata.at("publisher"), "Apple");
}

// ---- background items -----------------------------------------------------------------------

TEST(TuneScannerBackgroundItemTest, UserItemsSurfaceOnlyWhenSuspiciousEnough) {
    TuneTree tree;
    const auto hosts = std::string("Library/Application Support/Google/Chrome/NativeMessagingHosts/");
    const auto invalid = tree.writeHome(hosts + "com.example.bad.json", "{}");
    tree.writeHome(hosts + "com.example.fine.json", "{}");
    tree.writeHome("Library/Application Support/Mozilla/NativeMessagingHosts/unknown.json", "{}");
    tree.writeHome("Library/Safari/Extensions/unknown.safariextz", "x");
    const auto extension = tree.writeHome("Library/Safari/Extensions/Sub/Blocker.safariextz", "x");

    const auto candidates = tuneScanner({}, {{invalid, CodeSignatureStatus::invalid},
                                             {extension, CodeSignatureStatus::invalid}})
                                .backgroundItemCandidates(tree.context(12, true));
    ASSERT_EQ(candidates.size(), 3u);
    const auto& bad = candidates[0];
    EXPECT_EQ(bad.kind, CandidateKind::backgroundItem);
    EXPECT_EQ(bad.displayName, "com.example.bad.json");
    EXPECT_EQ(bad.path, "~/" + hosts + "com.example.bad.json");
    EXPECT_EQ(bad.sizeBytes, testing::allocated(invalid));
    EXPECT_EQ(bad.safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(bad.behavior, RemovalBehavior::disable);
    EXPECT_EQ(bad.reason,
              "Background services require review before disabling because they may support installed apps.");
    EXPECT_EQ(bad.metadata, (Metadata{
                                {"itemType", "browser-native-messaging-host"},
                                {"name", "com.example.bad.json"},
                                {"ownerApp", "example.bad"},
                                {"publisher", "Unknown Publisher"},
                                {"codeSignStatus", "invalid"},
                                {"launchFrequency", "browser-launched"},
                                {"currentRunningState", "not-running"},
                                {"path", *bad.path},
                                {"label", "com.example.bad"},
                                {"executablePath", *bad.path},
                                {"source", "background-item-inventory"},
                                {"backgroundInventory", "true"},
                                {"missingExecutable", "false"},
                                {"persistenceRelatedToApp", "true"},
                                {"relatedBundleIdentifier", "com.example.bad"},
                                {"guardEscalation", "true"},
                                {"guardSurface", "background-item"},
                                {"guardCandidateKind", "suspicious-background-item"},
                                {"suspicionReasons", "invalid-signature"},
                            }));
    // A native-messaging host of unknown owner surfaces; a Safari extension of unknown owner doesn't.
    EXPECT_EQ(candidates[1].path, "~/Library/Application Support/Mozilla/NativeMessagingHosts/unknown.json");
    EXPECT_EQ(candidates[1].metadata.at("suspicionReasons"), "unsigned-or-unverifiable,unknown-owner");
    EXPECT_EQ(candidates[1].metadata.at("persistenceRelatedToApp"), "false");
    EXPECT_EQ(candidates[1].metadata.at("relatedBundleIdentifier"), "");
    EXPECT_EQ(candidates[2].metadata.at("itemType"), "safari-extension");
    EXPECT_EQ(candidates[2].path, "~/Library/Safari/Extensions/Sub/Blocker.safariextz");
}

TEST(TuneScannerBackgroundItemTest, PrivilegedHelperToolsOnlyWithSystemPathsAndAlwaysBlocked) {
    TuneTree tree;
    const auto tool = tree.writeRoot("Library/PrivilegedHelperTools/com.example.helper", "binary");
    EXPECT_TRUE(tuneScanner().backgroundItemCandidates(tree.context(12, false)).empty());

    const auto candidates = tuneScanner().backgroundItemCandidates(tree.context(12, true));
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].path, tool.string());
    EXPECT_EQ(candidates[0].safety, SafetyClassification::blocked);
    EXPECT_EQ(candidates[0].reason, "System-level helper services are blocked from direct disable in Corvane.");
    EXPECT_EQ(candidates[0].metadata.at("itemType"), "privileged-helper-tool");
    EXPECT_EQ(candidates[0].metadata.at("launchFrequency"), "daemon-managed");
    // The last dot piece counts as the extension, as for any file name.
    EXPECT_EQ(candidates[0].metadata.at("ownerApp"), "com.example");
    EXPECT_EQ(candidates[0].metadata.at("suspicionReasons"), "unsigned-or-unverifiable");
}

TEST(TuneScannerBackgroundItemTest, AtMostTwoHundredFilesOfASourceAreExamined) {
    TuneTree tree;
    std::map<fs::path, CodeSignatureStatus> signatures;
    char name[32];
    for (int i = 0; i < 250; ++i) {
        std::snprintf(name, sizeof name, "com.example.h%03d.json", i);
        signatures[tree.writeHome(std::string("Library/Application Support/Microsoft Edge/NativeMessagingHosts/") + name,
                                  "{}")] = CodeSignatureStatus::invalid;
    }
    const auto scanner = tuneScanner({}, signatures);
    EXPECT_EQ(scanner.backgroundItemCandidates(tree.context()).size(), 200u);
    EXPECT_TRUE(scanner.scan(tree.context()).issues.empty());
}

// ---- the entry ------------------------------------------------------------------------------

TEST(TuneScannerTest, TheEntryRunsTheFindersInOrder) {
    TuneTree tree;
    for (int i = 0; i < 81; ++i) {
        tree.writeHome("Library/LaunchAgents/a" + std::to_string(i) + ".plist", plistXml(key("Label", "x")));
    }
    const auto app = tree.app(tree.home() / "Applications/Tool.app", "com.example.tool");
    tree.app(app / "Contents/Library/LoginItems/Helper.app");
    const auto host = tree.writeHome("Library/Application Support/Google/Chrome/NativeMessagingHosts/com.x.y.json");
    const auto scanner = tuneScanner({}, {{host, CodeSignatureStatus::invalid}});

    const auto result = scanner.scan(tree.context(4), CorvaneSettings{});
    ASSERT_EQ(result.candidates.size(), 8u + 80u + 1u + 1u);
    EXPECT_EQ(result.candidates[7].kind, CandidateKind::timeMachineSnapshot);
    EXPECT_EQ(result.candidates[8].metadata.at("itemType"), "launch-agent");
    EXPECT_EQ(result.candidates[88].metadata.at("itemType"), "sm-login-item");
    EXPECT_EQ(result.candidates[89].metadata.at("itemType"), "browser-native-messaging-host");
    for (const auto& candidate : result.candidates) EXPECT_EQ(candidate.module, CorvaneModule::tune);
    ASSERT_EQ(result.issues.size(), 1u);
    EXPECT_EQ(result.issues[0].module, CorvaneModule::tune);
}

// A startup folder of the user's that the scan may not read hides what starts from it: the scan
// says so (how many, the first, sizes there not counted) and keeps what it could read. A system
// folder it may not read is no part of the user's data and raises nothing.
TEST(TuneScannerTest, StartupFoldersThatCannotBeReadAreNamedInTheNotices) {
    const struct {
        bool freedesktop;
        bool system; // `locked` is below the system root
        std::string locked;
        std::vector<std::string> names; // the launch items still found
    } cases[] = {
        {false, false, "Library/LaunchAgents/Sub", {"top.plist"}},
        {false, false, "Library/LaunchAgents", {}},
        {false, false, "Library/Application Support/Google/Chrome/NativeMessagingHosts", {"one.plist", "top.plist"}},
        {false, true, "Library/LaunchDaemons", {"one.plist", "top.plist"}},
        {true, false, ".config/autostart", {"b.service", "one.plist", "top.plist"}},
        {true, false, ".config/systemd/user", {"a.desktop", "one.plist", "top.plist"}},
    };
    for (const auto& test : cases) {
        TuneTree tree;
        const auto body = plistXml(key("Label", "x"));
        tree.writeHome("Library/LaunchAgents/top.plist", body);
        tree.writeHome("Library/LaunchAgents/Sub/one.plist", body);
        tree.writeHome("Library/Application Support/Google/Chrome/NativeMessagingHosts/com.x.y.json", "{}");
        tree.writeRoot("Library/LaunchDaemons/daemon.plist", body);
        tree.writeHome(".config/autostart/a.desktop", "[Desktop Entry]\nName=A\nExec=/bin/true\n");
        tree.writeHome(".config/systemd/user/b.service", "[Service]\nExecStart=/bin/true\n");
        auto context = tree.context(12, test.system);
        if (test.freedesktop) context.homeLayout = HomeLayout::freedesktop(tree.home(), {});
        const auto locked = (test.system ? tree.root() : tree.home()) / test.locked;
        fs::permissions(locked, fs::perms::none);
        const auto outcome = testing::runUnprivileged(tree.temp.path(), [&] {
            const auto result = tuneScanner().scan(context);
            std::vector<std::string> names;
            for (const auto& candidate : result.candidates) {
                const auto type = candidate.metadata.find("itemType");
                if (type != candidate.metadata.end() && type->second == "launch-agent") names.push_back(candidate.displayName);
            }
            std::sort(names.begin(), names.end());
            std::string text;
            for (const auto& name : names) text += name + "\n";
            for (const auto& issue : result.issues) text += issue.message + "|" + issue.recovery + "\n";
            return text;
        });
        fs::permissions(locked, fs::perms::owner_all);
        std::string expected;
        for (const auto& name : test.names) expected += name + "\n";
        if (!test.system) {
            expected += "Tune scan could not read 1 folder(s) or file(s), the first being " + locked.string() +
                        "; sizes there are not counted.|" +
                        (test.freedesktop ? "You don't have permission to read them; results cover only what you can "
                                            "read. Change their permissions or scan as their owner to include them."
                                          : "Grant Full Disk Access so that results cover them too.") +
                        "\n";
        }
        EXPECT_EQ(outcome, expected) << test.locked;
        EXPECT_TRUE(tuneScanner().scan(context).issues.empty()) << test.locked;
    }
}

TEST(TuneScannerTest, RunningNamesComeFromTheProcessListWithoutAnOverride) {
    TuneTree tree;
    tree.writeHome("Library/LaunchAgents/com.example.syncd.plist",
                   plistXml(key("Label", "com.example.syncd") + key("Program", "/opt/sync/syncd")));
    TuneScanner scanner;
    scanner.activeProcessDetector = ActiveProcessDetector(std::make_shared<InMemoryRunningProcesses>(
        std::vector<RunningProcess>{{7, "/opt/sync/syncd", "syncd", {"/opt/sync/syncd"}, 1}}));
    scanner.codeSignatureChecker = std::make_shared<FixedCodeSignatureChecker>();
    const auto items = launchItems(scanner, tree.context());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].metadata.at("currentRunningState"), "running");

    // An override, even an empty one, replaces the process list.
    scanner.runningProcessNamesOverride = std::set<std::string>{};
    EXPECT_EQ(launchItems(scanner, tree.context())[0].metadata.at("currentRunningState"), "not-running");
}

} // namespace
} // namespace corvane
