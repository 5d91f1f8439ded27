/*
 * Checks two ways of looking at startup findings: an inventory of them all, and a report of those
 * that belong to one application. The inventory tests hand made-up candidates to the presenter,
 * which filters, sorts and fills gaps from the metadata. The report tests lay out application
 * bundles and launch agents in a fixture tree and let the scanner find and match them. Matching
 * looks for the application's identifier, name or path as text within a finding's metadata and
 * path. Both results are also converted to JSON and back, where a missing required key must throw.
 */
#include "CorvaneCore/Cleanup/StartupItemInventory.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Cleanup/TuneScanner.hpp"
#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "Cleanup/TuneFixtures.hpp"

namespace corvane {
namespace {

using testing::arguments;
using testing::key;
using testing::plistXml;
using testing::tuneScanner;
using testing::TuneTree;

// The path is made from the display name, so the name also decides the stable key and takes part
// in matching: "zeta.plist" gives /Library/zeta.plist.
ScanCandidate candidate(CandidateKind kind, std::string name, Metadata metadata = {}) {
    ScanCandidate c;
    c.module = CorvaneModule::tune;
    c.kind = kind;
    c.displayName = std::move(name);
    // Reads the member and not the parameter, which has been moved from by now.
    c.path = "/Library/" + c.displayName;
    c.metadata = std::move(metadata);
    return c;
}

TEST(BackgroundItemInventoryTest, AnEmptyListGivesAnEmptyInventory) {
    EXPECT_EQ(BackgroundItemInventoryPresenter().inventory({}), BackgroundItemInventoryModel{});
}

// Startup kinds are kept for their kind; others need backgroundInventory to be exactly "true". So
// the movie stays, the cache with "yes" goes, and the maintenance task goes too. Of the five left,
// the types sort as background-item, browser-native-messaging-host, launch-agent, and the names
// Alpha, movie and zeta sort within the last.
TEST(BackgroundItemInventoryTest, KeepsStartupFindingsSortedByTypeThenName) {
    const std::vector<ScanCandidate> candidates{
        candidate(CandidateKind::maintenanceTask, "Flush DNS cache", {{"taskKey", "dns"}}),
        candidate(CandidateKind::loginItem, "zeta.plist",
                  {{"itemType", "launch-agent"}, {"ownerApp", "Zeta"}, {"publisher", "Unknown Publisher"},
                   {"codeSignStatus", "unknown"}, {"launchFrequency", "at-load"},
                   {"currentRunningState", "running"}, {"guardEscalation", "true"},
                   {"suspicionReasons", "unsigned-or-unverifiable,,unknown-owner"}}),
        candidate(CandidateKind::loginItem, "broken.plist", {{"parseStatus", "unreadable"}}),
        candidate(CandidateKind::backgroundItem, "com.b.host.json",
                  {{"itemType", "browser-native-messaging-host"}, {"guardEscalation", "false"}}),
        candidate(CandidateKind::largeFile, "movie.mov", {{"backgroundInventory", "true"}, {"itemType", "launch-agent"}}),
        candidate(CandidateKind::userCache, "cache", {{"backgroundInventory", "yes"}}),
        candidate(CandidateKind::brokenLoginItem, "Alpha.plist", {{"itemType", "launch-agent"}, {"guardEscalation", "TRUE"}}),
    };
    const auto model = BackgroundItemInventoryPresenter().inventory(candidates);
    std::vector<std::string> names;
    for (const auto& item : model.items) names.push_back(item.displayName);
    EXPECT_EQ(names, (std::vector<std::string>{"broken.plist", "com.b.host.json", "Alpha.plist", "movie.mov",
                                               "zeta.plist"}));
    // Each type is listed once and in sorted order, although launch-agent occurs three times.
    EXPECT_EQ(model.sourceTypes,
              (std::vector<std::string>{"background-item", "browser-native-messaging-host", "launch-agent"}));
    // Only zeta counts. The escalation flag must be exactly "true", so Alpha's "TRUE" is not an
    // escalation.
    EXPECT_EQ(model.suspiciousCount, 1);

    // This finding has no item type, so it falls back to background-item, and each missing text
    // becomes "unknown". The values are positional and must follow the order of the struct's
    // fields.
    const BackgroundItemInventoryItem unreadable{candidates[2].stableKey(), "broken.plist", "background-item",
                                                 "unknown", "unknown", "unknown", "unknown", "unknown", false, {}};
    EXPECT_EQ(model.items[0], unreadable);
    const auto& zeta = model.items[4];
    EXPECT_EQ(zeta.stableKey, "tune|loginItem|/Library/zeta.plist||");
    EXPECT_EQ(zeta.ownerApp, "Zeta");
    EXPECT_EQ(zeta.launchFrequency, "at-load");
    EXPECT_EQ(zeta.currentRunningState, "running");
    EXPECT_TRUE(zeta.guardEscalation);
    // The reasons are stored as one comma-separated string. The empty piece between the two commas
    // is dropped, leaving two.
    EXPECT_EQ(zeta.suspicionReasons, (std::vector<std::string>{"unsigned-or-unverifiable", "unknown-owner"}));
}

TEST(BackgroundItemInventoryTest, JsonRoundTripsAndRequiresEveryKey) {
    const auto model = BackgroundItemInventoryPresenter().inventory(
        {candidate(CandidateKind::loginItem, "a.plist",
                   {{"itemType", "launch-agent"}, {"guardEscalation", "true"}, {"suspicionReasons", "unknown-owner"}})});
    const Json json = model;
    EXPECT_EQ(json.at("suspiciousCount"), 1);
    EXPECT_EQ(json.at("items")[0].at("suspicionReasons"), Json::array({"unknown-owner"}));
    // All ten fields are written even when the metadata supplied only three of them.
    EXPECT_EQ(json.at("items")[0].size(), 10u);
    EXPECT_EQ(json.get<BackgroundItemInventoryModel>(), model);

    for (const char* key : {"items", "sourceTypes", "suspiciousCount"}) {
        Json missing = json;
        missing.erase(key);
        EXPECT_THROW(missing.get<BackgroundItemInventoryModel>(), CorvaneError) << key;
    }
    // Walks the untouched original while each key is erased from a fresh copy, so the iteration
    // stays valid and one key is missing at a time.
    for (const auto& [key, value] : json.at("items")[0].items()) {
        Json missing = json;
        missing["items"][0].erase(key);
        EXPECT_THROW(missing.get<BackgroundItemInventoryModel>(), CorvaneError) << key;
    }
}

// An application with a login item, a launch agent named after its identifier, a launch agent whose
// program lies in its bundle, and items that have nothing to do with it.
class PersistenceReportTest : public ::testing::Test {
protected:
    // Tool is related to its items by identifier and location: a login item inside the bundle and
    // an agent whose label extends com.example.tool. The agent org.sample.other is there to be
    // left out. The agent qd shares nothing with its application but the program path.
    PersistenceReportTest() {
        const auto app = tree.app(tree.home() / "Applications/Tool.app", "com.example.tool");
        tree.app(app / "Contents/Library/LoginItems/Launcher.app", "com.example.launcher");
        tree.writeHome("Library/LaunchAgents/updater.plist", plistXml(key("Label", "com.example.tool.updater")));
        tree.writeHome("Library/LaunchAgents/other.plist", plistXml(key("Label", "org.sample.other")));

        const auto quill = tree.app(tree.root() / "Applications/QuillEd.app");
        tree.writeHome("Library/LaunchAgents/qd.plist",
                       plistXml(key("Label", "org.sample.qd") + arguments({(quill / "Contents/MacOS/main").string()})));

        toolRecord.name = "Tool";
        toolRecord.bundleIdentifier = "com.example.tool";
        toolRecord.path = (tree.home() / "Applications/Tool.app").string();
        // "Quill Editor" does not occur in QuillEd.app, and the record gets no identifier, so a
        // match has to come from the path.
        quillRecord.name = "Quill Editor";
        quillRecord.path = (tree.root() / "Applications/QuillEd.app").string();
    }

    TuneTree tree;
    AppRecord toolRecord;
    AppRecord quillRecord;
};

TEST_F(PersistenceReportTest, ListsTheItemsRelatedToOneApplication) {
    const auto report = tuneScanner().launchItemPersistenceReport(toolRecord, tree.context());
    EXPECT_EQ(report.appName, "Tool");
    EXPECT_EQ(report.bundleIdentifier, "com.example.tool");
    // For the login item the label is the identifier of the nested application; for the agent it
    // is the Label in its plist.
    EXPECT_EQ(report.relatedLabels, (std::vector<std::string>{"com.example.launcher", "com.example.tool.updater"}));
    EXPECT_EQ(report.relatedCandidateKeys,
              (std::vector<std::string>{"tune|loginItem|~/Applications/Tool.app/Contents/Library/LoginItems/Launcher.app||",
                                        "tune|loginItem|~/Library/LaunchAgents/updater.plist||"}));
    EXPECT_EQ(report.relatedItemCount, 2);
    EXPECT_TRUE(report.hasPersistentItems);
}

TEST_F(PersistenceReportTest, AProgramInsideTheBundleRelatesThroughThePath) {
    const auto report = tuneScanner().launchItemPersistenceReport(quillRecord, tree.context());
    EXPECT_EQ(report.relatedLabels, (std::vector<std::string>{"org.sample.qd"}));
    EXPECT_EQ(report.relatedItemCount, 1);
    const Json json = report;
    // An absent identifier is left out of the JSON and not written as null.
    EXPECT_FALSE(json.contains("bundleIdentifier"));
    EXPECT_EQ(json.get<LaunchItemPersistenceReport>(), report);
}

TEST_F(PersistenceReportTest, AnApplicationWithoutItemsHasAnEmptyReport) {
    AppRecord lonely;
    // Matching is by substring, so the name has to be one that occurs in none of the fixture's
    // labels or paths.
    lonely.name = "Zzyzx";
    lonely.path = (tree.root() / "Applications/Zzyzx.app").string();
    const auto report = tuneScanner().launchItemPersistenceReport(lonely, tree.context());
    EXPECT_EQ(report, (LaunchItemPersistenceReport{"Zzyzx", std::nullopt, {}, {}, 0, false}));
    const Json json = report;
    EXPECT_EQ(json, (Json{{"appName", "Zzyzx"},
                          {"relatedCandidateKeys", Json::array()},
                          {"relatedLabels", Json::array()},
                          {"relatedItemCount", 0},
                          {"hasPersistentItems", false}}));
}

TEST(PersistenceRelatednessTest, HaystackOfMetadataAndPath) {
    AppRecord app;
    app.name = "Sync";
    app.bundleIdentifier = "com.Example.Sync";
    app.path = "/Applications/./Sync.app";
    struct Case {
        const char* name;
        ScanCandidate candidate;
        bool expected;
    };
    // Case is ignored and a match may lie inside a word: "Sync" is found in "Resync Pro" and in
    // "syncer.plist". Only certain metadata keys are searched, so the same text under impact or
    // name does not relate the item.
    const Case cases[] = {
        {"bundle identifier in the label, any case", candidate(CandidateKind::loginItem, "x", {{"label", "COM.EXAMPLE.SYNC.helper"}}), true},
        {"name in the owner", candidate(CandidateKind::loginItem, "x", {{"ownerApp", "Resync Pro"}}), true},
        {"name in the path only", candidate(CandidateKind::loginItem, "syncer.plist"), true},
        {"standardized app path in the program", candidate(CandidateKind::loginItem, "x", {{"program", "/applications/sync.app/x"}}), true},
        {"keys outside the haystack", candidate(CandidateKind::loginItem, "x", {{"impact", "sync"}, {"name", "sync"}}), false},
    };
    for (const auto& c : cases) {
        auto subject = c.candidate;
        // Gives the other cases a path without "sync" in it, so that their metadata alone decides.
        // The path case keeps /Library/syncer.plist.
        if (std::string(c.name) != "name in the path only") subject.path = "/Library/LaunchAgents/a.plist";
        EXPECT_EQ(TuneScanner::isRelated(subject, app), c.expected) << c.name;
    }

    // Empty needles match nothing; a match may span two joined values.
    AppRecord unnamed;
    auto plain = candidate(CandidateKind::loginItem, "x", {{"label", "alpha"}, {"ownerApp", "beta"}});
    // Without a path, only the two metadata values are left to search.
    plain.path = std::nullopt;
    EXPECT_FALSE(TuneScanner::isRelated(plain, unnamed));
    // Label "alpha" and owner "beta" are joined with a space before the search, so the name is
    // found across the border between them.
    unnamed.name = "Alpha Beta";
    EXPECT_TRUE(TuneScanner::isRelated(plain, unnamed));
}

TEST(PersistenceReportJsonTest, RequiredAndOptionalKeys) {
    const LaunchItemPersistenceReport report{"Tool", "com.example.tool", {"b", "a"}, {"l"}, 2, true};
    const Json json = report;
    EXPECT_EQ(json.at("bundleIdentifier"), "com.example.tool");
    EXPECT_EQ(json.get<LaunchItemPersistenceReport>(), report);
    Json nullIdentifier = json;
    // A null identifier is read like a missing one, whereas the five keys below must be present.
    nullIdentifier["bundleIdentifier"] = nullptr;
    EXPECT_FALSE(nullIdentifier.get<LaunchItemPersistenceReport>().bundleIdentifier);
    for (const char* key : {"appName", "relatedCandidateKeys", "relatedLabels", "relatedItemCount", "hasPersistentItems"}) {
        Json missing = json;
        missing.erase(key);
        EXPECT_THROW(missing.get<LaunchItemPersistenceReport>(), CorvaneError) << key;
    }
}

} // namespace
} // namespace corvane
