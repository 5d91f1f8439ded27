/*
 * Tests how AppScanner turns items in a home's Library folders into leftover candidates, and when
 * it holds them back. The fixture tests write files into a test home, call leftoverCandidates with
 * the installed apps and a context made by the tree, and check the candidates and issues that come
 * back. The rules tests call static helpers of AppScanner directly, so that size floors and name
 * parsing can be checked exactly without touching a disk. Item sizes matter: an item below the
 * floor of its role is left out, which could hide a fault in the rule under test.
 */
#include <algorithm>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "AppsTestFixtures.hpp"
#include "CorvaneCore/Apps/AppScanner.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"

namespace corvane {
namespace {

using testing::writeAllocatedFile;

// 1,048,576 bytes, which is also the smallest size the rules test below accepts for
// application-support and http-storage.
constexpr std::int64_t kLeftoverTestMiB = 1024 * 1024;

// Pass std::nullopt to have the app matched by its name alone. Where a test is about identifiers,
// give a name such as Unrelated, so that the name cannot cause the match.
AppRecord installedLeftoverOwner(const std::string& name, std::optional<std::string> identifier) {
    AppRecord record;
    record.name = name;
    record.bundleIdentifier = std::move(identifier);
    record.path = "/Applications/" + name + ".app";
    return record;
}

class AppLeftoverTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so items written by one test are not
    // seen by the next.
    testing::AppsFixtureTree tree;

    std::filesystem::path library(const std::string& relative) const { return tree.home / "Library" / relative; }
};

TEST_F(AppLeftoverTest, AnExactIdentifierOfAnAbsentAppIsOneReviewedLeftover) {
    writeAllocatedFile(library("Application Support/com.example.tool/data.db"), 2 * kLeftoverTestMiB);
    // With no installed apps nothing can own the identifier, so the folder counts as left behind.
    const auto result = AppScanner().leftoverCandidates({}, tree.context(12));
    ASSERT_EQ(result.candidates.size(), 1u);
    EXPECT_TRUE(result.issues.empty());
    const auto& leftover = result.candidates[0];
    EXPECT_EQ(leftover.displayName, "com.example.tool");
    EXPECT_EQ(leftover.path, "~/Library/Application Support/com.example.tool");
    EXPECT_EQ(leftover.module, CorvaneModule::apps);
    EXPECT_EQ(leftover.kind, CandidateKind::appLeftover);
    EXPECT_EQ(leftover.safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(leftover.behavior, RemovalBehavior::moveToTrash);
    // A lower bound is enough: a size that also counted the folder itself or was rounded up to
    // disk blocks would still pass.
    EXPECT_GE(leftover.sizeBytes, 2 * kLeftoverTestMiB);
    // Comparing the whole map makes an extra key fail as well as a missing one. The app name is
    // the last part of the identifier.
    EXPECT_EQ(leftover.metadata, (Metadata{
                                     {"inferredBundleIdentifier", "com.example.tool"},
                                     {"inferredAppName", "tool"},
                                     {"leftoverRole", "application-support"},
                                     {"confidence", "high"},
                                     {"confidenceScore", "0.85"},
                                     {"confidenceReason", "Exact bundle identifier match."},
                                     // Support data is the user's own: reviewed one by one.
                                     {"manualReviewRequired", "true"},
                                 }));
}

// Here other programs keep their support folders in ~/.config and ~/.local/share.
TEST_F(AppLeftoverTest, FreedesktopSupportFoldersAreSupportFoldersToo) {
    writeAllocatedFile(tree.home / ".config/com.example.gone/settings.db", 2 * kLeftoverTestMiB);
    writeAllocatedFile(tree.home / ".local/share/org.example.left/data.db", 2 * kLeftoverTestMiB);
    auto context = tree.context(12);
    // The tree's own layout does not look in these two folders, so both stay unseen until the
    // layout is replaced below.
    EXPECT_TRUE(AppScanner().leftoverCandidates({}, context).candidates.empty());
    context.homeLayout = HomeLayout::freedesktop(tree.home, {});
    // Left owns the .local/share folder, so only the .config one remains. This shows that the
    // owner check reaches the added folders too.
    const auto result = AppScanner().leftoverCandidates({installedLeftoverOwner("Left", "org.example.left")}, context);
    ASSERT_EQ(result.candidates.size(), 1u);
    EXPECT_EQ(result.candidates[0].path, "~/.config/com.example.gone");
    EXPECT_EQ(result.candidates[0].metadata.at("leftoverRole"), "application-support");
}

TEST_F(AppLeftoverTest, OnlyUserDataRolesNeedReviewOneByOne) {
    // The rows stand in the order in which the candidates must come back, because the loop below
    // compares by index. That order is not by name: the item ending in logs comes before the one
    // ending in container.
    const struct {
        const char* folder;
        const char* role;
        const char* manual;
    } cases[] = {
        {"Application Support", "application-support", "true"},
        {"Caches", "cache", "false"},
        {"Logs", "logs", "false"},
        {"Containers", "container", "true"},
        {"WebKit", "webkit-data", "true"},
        {"HTTPStorages", "http-storage", "true"},
    };
    for (const auto& c : cases) {
        // The role becomes the last part of the identifier, as in Caches/com.example.cache/blob,
        // so each folder holds an item with its own identifier.
        writeAllocatedFile(library(std::string(c.folder) + "/com.example." + c.role + "/blob"), 2 * kLeftoverTestMiB);
    }
    const auto result = AppScanner().leftoverCandidates({}, tree.context(12));
    ASSERT_EQ(result.candidates.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(result.candidates[i].metadata.at("leftoverRole"), cases[i].role);
        EXPECT_EQ(result.candidates[i].metadata.at("manualReviewRequired"), cases[i].manual) << cases[i].role;
    }
}

TEST_F(AppLeftoverTest, InstalledAppsHideTheirSupportItems) {
    for (const auto* name : {"com.example.tool", "com.example.tool.extra", "com.other.tool", "com.third.thing"}) {
        writeAllocatedFile(library(std::string("Caches/") + name + "/blob"), 2 * kLeftoverTestMiB);
    }
    // An installed identifier hides an equal one, and also one that extends it or that it extends,
    // part by part. So com.example.tool.pro hides com.example.tool but not com.example.tool.extra,
    // since neither of those two extends the other. An app name is compared with the last part
    // only and without regard to case: Tool hides com.example.tool and com.other.tool, but not the
    // item ending in extra.
    const struct {
        const char* description;
        std::vector<AppRecord> installed;
        std::vector<std::string> surfaced;
    } cases[] = {
        {"nothing installed", {}, {"com.example.tool", "com.example.tool.extra", "com.other.tool", "com.third.thing"}},
        {"the identifier hides itself and its extensions",
         {installedLeftoverOwner("Unrelated", "com.example.tool")},
         {"com.other.tool", "com.third.thing"}},
        {"an extension of the identifier hides it",
         {installedLeftoverOwner("Unrelated", "com.example.tool.pro")},
         {"com.example.tool.extra", "com.other.tool", "com.third.thing"}},
        {"an app named Tool hides every *.tool",
         {installedLeftoverOwner("Tool", std::nullopt)},
         {"com.example.tool.extra", "com.third.thing"}},
        {"letter case of identifiers counts",
         {installedLeftoverOwner("Unrelated", "com.Example.Tool")},
         {"com.example.tool", "com.example.tool.extra", "com.other.tool", "com.third.thing"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        for (const auto& candidate : AppScanner().leftoverCandidates(c.installed, tree.context(12)).candidates) {
            names.push_back(candidate.displayName);
        }
        // Comparing vectors checks the order too: the names that remain must come back sorted.
        EXPECT_EQ(names, c.surfaced) << c.description;
    }
}

TEST_F(AppLeftoverTest, TheInspectionBudgetCapsABigFolderAndSaysHowManyWereInspected) {
    // Empty folders are too small to become candidates, so the limit on inspected items is reached
    // and not the one on rows. Of the 400 folders, 350 are inspected and 50 are left. Counting
    // from 1000 keeps the names equally long.
    for (int n = 0; n < 400; ++n) std::filesystem::create_directories(library("Caches/com.example.app" + std::to_string(1000 + n)));
    const auto result = AppScanner().leftoverCandidates({}, tree.context(4));
    EXPECT_TRUE(result.candidates.empty());
    ASSERT_EQ(result.issues.size(), 1u);
    EXPECT_EQ(result.issues[0].message, "App leftovers scan reached the cache review budget after inspecting 350 item(s).");
    EXPECT_EQ(result.issues[0].module, CorvaneModule::apps);
}

TEST_F(AppLeftoverTest, TheRowBudgetStopsAFolderAfterFortyAtQuickDepth) {
    // The names run from app10 to app50, each with a file of exactly 1 MiB. Forty become rows; the
    // next one is still inspected but finds no room, which is why the notice says 41.
    for (int n = 0; n < 41; ++n) writeAllocatedFile(library("Logs/com.example.app" + std::to_string(10 + n) + "/log"), kLeftoverTestMiB);
    auto result = AppScanner().leftoverCandidates({}, tree.context(4));
    EXPECT_EQ(result.candidates.size(), 40u);
    ASSERT_EQ(result.issues.size(), 1u);
    EXPECT_EQ(result.issues[0].message, "App leftovers scan reached the logs review budget after inspecting 41 item(s).");

    // Exactly forty leave nothing unreviewed: no notice.
    std::filesystem::remove_all(library("Logs/com.example.app50"));
    // The folder just removed was the one for n = 40, so forty items are left and each gets a row.
    result = AppScanner().leftoverCandidates({}, tree.context(4));
    EXPECT_EQ(result.candidates.size(), 40u);
    EXPECT_TRUE(result.issues.empty());
}

// The rows sit on both sides of a floor: 1,048,575 bytes is one short of 1 MiB, and 5,242,879 is
// one short of 5 MiB. The last two are far above both, so size cannot be what stops them: one has
// too low a score and the other a role that is not known.
TEST(AppLeftoverRulesTest, SizeFloorsDependOnTheRole) {
    const struct {
        std::int64_t size;
        const char* role;
        double score;
        bool surfaces;
    } cases[] = {
        {1'048'575, "application-support", 0.85, false},
        {1'048'576, "application-support", 0.85, true},
        {1'048'576, "http-storage", 0.85, true},
        {5'242'879, "preferences", 0.85, false},
        {5'242'880, "launch-agent", 0.85, true},
        {5'242'880, "receipt", 0.85, true},
        {100'000'000, "cache", 0.45, false},
        {100'000'000, "somewhere-else", 0.85, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppScanner::shouldSurfaceLeftover(c.size, c.role, c.score), c.surfaces) << c.role << " " << c.size;
    }
}

// In the rows that give false, the identifier and the name are both the input, less a known
// suffix: Apple.Thing.plist becomes Apple.Thing. An undotted name, or a dotted one not taken as an
// identifier, becomes a key in lower case without its dots, so Com.Example.Tool gives
// name:comexampletool. Empty parts are skipped when the app name is picked, so org.example..tool.
// still gives tool.
TEST(AppLeftoverRulesTest, WhatANameSaysAboutItsOwner) {
    const struct {
        const char* name;
        LeftoverIdentity identity;
    } cases[] = {
        {"com.example.tool.plist", {"com.example.tool", "tool", true}},
        {"com.example.tool.savedState", {"com.example.tool", "tool", true}},
        {"com.example.tool.bom", {"com.example.tool", "tool", true}},
        {"org.example..tool.", {"org.example..tool.", "tool", true}},
        {"com.apple.Safari", {"com.apple.Safari", "com.apple.Safari", false}},
        {"COM.APPLE", {"COM.APPLE", "COM.APPLE", false}},
        {"Apple.Thing.plist", {"Apple.Thing", "Apple.Thing", false}},
        {"system.log", {"system.log", "system.log", false}},
        {"SomeTool", {"name:sometool", "SomeTool", true}},
        {"Com.Example.Tool", {"name:comexampletool", "Com.Example.Tool", true}},
        {"ab", {"ab", "ab", false}},
        {"My Apple Stuff", {"My Apple Stuff", "My Apple Stuff", false}},
        {"MACOS helper", {"MACOS helper", "MACOS helper", false}},
    };
    for (const auto& c : cases) EXPECT_EQ(AppScanner::inferredLeftoverIdentity(c.name), c.identity) << c.name;

    // The name: prefix marks a guess from a name alone. Its score is the one with which the size
    // test above refuses a cache of 100,000,000 bytes.
    EXPECT_EQ(AppScanner::leftoverConfidence("name:sometool").score, 0.45);
    EXPECT_EQ(AppScanner::leftoverConfidence("name:sometool").level, "low");
    EXPECT_EQ(AppScanner::leftoverConfidence("io.example.x").level, "high");
}

TEST_F(AppLeftoverTest, NameOnlyMatchesAndSmallItemsNeverSurface) {
    // At 8 MiB this is far above the floor, so only the low score of name:sometool can keep it
    // out.
    writeAllocatedFile(library("Application Support/SomeTool/data"), 8 * kLeftoverTestMiB);
    // Here the identifier is a good match, and the 10 KiB size is what keeps the item out.
    writeAllocatedFile(library("Preferences/com.example.tool.plist"), 10 * 1024);
    // The .savedState suffix is dropped before the identifier is read, which leaves
    // com.example.big.
    writeAllocatedFile(library("Saved Application State/com.example.big.savedState/window"), 6 * kLeftoverTestMiB);
    const auto result = AppScanner().leftoverCandidates({}, tree.context(12));
    ASSERT_EQ(result.candidates.size(), 1u);
    EXPECT_EQ(result.candidates[0].metadata.at("inferredBundleIdentifier"), "com.example.big");
    EXPECT_EQ(result.candidates[0].metadata.at("leftoverRole"), "saved-state");
    EXPECT_EQ(result.candidates[0].metadata.at("manualReviewRequired"), "false");
}

} // namespace
} // namespace corvane
