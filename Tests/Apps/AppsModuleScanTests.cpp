#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "AppsTestFixtures.hpp"
#include "CorvaneCore/Apps/AppScanner.hpp"
#include "CorvaneCore/Safety/SafetyRuleEvaluator.hpp"
#include "CorvaneCore/Scan/WiredModuleScanners.hpp"
#include "Support/Unprivileged.hpp"

namespace corvane {
namespace {

using testing::plistString;

TEST(AppsModuleScanTest, TheOnePassScanShowsLeftoversInstallersAndUpdateChecks) {
    testing::AppsFixtureTree tree;
    testing::writeAllocatedFile(tree.home / "Library/Application Support/com.example.tool/data", 2 * 1024 * 1024);
    testing::writeFixtureFile(tree.home / "Downloads/setup.zip", "z");
    testing::writeFixtureFile(tree.home / "Downloads/photos.zip", "z");
    testing::writeAppBundle(tree.root / "opt/homebrew/Caskroom/example-app/2.0/Example.app",
                            {{"CFBundleName", plistString("Example")}, {"CFBundleIdentifier", plistString("com.example.app")}});
    // An installed application hides its own support folder.
    testing::writeAppBundle(tree.root / "Applications/Kept.app", {{"CFBundleIdentifier", plistString("com.example.kept")}});
    testing::writeAllocatedFile(tree.home / "Library/Caches/com.example.kept/blob", 2 * 1024 * 1024);

    VellScanEngine engine;
    engine.appScanner = std::make_shared<AppsModuleScanner>();
    CorvaneSettings settings;
    settings.enabledModules = {CorvaneModule::apps};
    SafetyRulePayload rules;
    rules.version = "apps-test";
    const SafetyRuleEvaluator evaluator(rules, tree.home);

    const auto report = engine.scan(tree.context(12), settings, evaluator);
    std::vector<std::string> names;
    for (const auto& candidate : report.candidates) {
        EXPECT_EQ(candidate.module, CorvaneModule::apps);
        names.push_back(candidate.displayName);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Example update check", "com.example.tool", "setup.zip"}));
    const auto update = std::find_if(report.candidates.begin(), report.candidates.end(),
                                     [](const ScanCandidate& c) { return c.behavior == RemovalBehavior::update; });
    ASSERT_NE(update, report.candidates.end());
    EXPECT_EQ(update->metadata.at("caskToken"), "example-app");
    EXPECT_EQ(update->metadata.at("updateSource"), "homebrew-cask");
    EXPECT_TRUE(report.issues.empty());
}

TEST(AppsModuleScanTest, ACancelledScanReturnsWhatItHasWithoutFailing) {
    testing::AppsFixtureTree tree;
    testing::writeAllocatedFile(tree.home / "Library/Caches/com.example.tool/blob", 2 * 1024 * 1024);
    testing::writeFixtureFile(tree.home / "Downloads/Tool.dmg", "d");
    testing::writeAppBundle(tree.root / "Applications/Store.app", {});
    testing::writeFixtureFile(tree.root / "Applications/Store.app/Contents/_MASReceipt/receipt", "r");
    auto context = tree.context(12);
    context.cancellationToken = std::make_shared<ScanCancellationToken>();
    context.cancellationToken->cancel();
    // Every walk and measurement stops at once: nothing is found and nothing is claimed.
    const auto result = AppScanner().scan(context);
    EXPECT_TRUE(result.candidates.empty());
    EXPECT_TRUE(result.issues.empty());
}

// A folder of the user's that the scan may not read hides what it holds: the scan says so (how
// many, the first, sizes there not counted), counts a folder two of its walks meet once, and
// keeps every finding it could read.
TEST(AppsModuleScanTest, WhatCannotBeReadIsNamedInTheNotices) {
    const struct {
        std::string locked; // below the home
        std::vector<std::string> names;
    } cases[] = {
        {"Downloads/private", {"com.example.tool", "setup.zip", "tool--1.0.zip"}}, // below an installer source
        {"Downloads", {"com.example.tool", "tool--1.0.zip"}},                      // the source itself
        {"Library/Caches/Homebrew/downloads", {"com.example.tool", "setup.zip"}},  // measured, then listed
        {"Library/Application Support/com.example.tool/private", {"com.example.tool", "setup.zip", "tool--1.0.zip"}},
        {"Library/Application Support", {"setup.zip", "tool--1.0.zip"}}, // a leftover root
    };
    for (const auto& test : cases) {
        testing::AppsFixtureTree tree;
        testing::writeAllocatedFile(tree.home / "Library/Application Support/com.example.tool/data", 2 * 1024 * 1024);
        testing::writeFixtureFile(tree.home / "Library/Application Support/com.example.tool/private/more", "m");
        testing::writeFixtureFile(tree.home / "Downloads/setup.zip", "z");
        testing::writeFixtureFile(tree.home / "Downloads/private/other.zip", "z");
        testing::writeFixtureFile(tree.home / "Library/Caches/Homebrew/downloads/tool--1.0.zip", "z");
        const auto locked = tree.home / test.locked;
        std::filesystem::permissions(locked, std::filesystem::perms::none);
        const auto outcome = testing::runUnprivileged(tree.temp.path(), [&] {
            const auto result = AppScanner().scan(tree.context(12));
            std::vector<std::string> names;
            for (const auto& candidate : result.candidates) names.push_back(candidate.displayName);
            std::sort(names.begin(), names.end());
            std::string text;
            for (const auto& name : names) text += name + "\n";
            for (const auto& issue : result.issues) text += issue.message + "|" + issue.recovery + "\n";
            return text;
        });
        std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
        std::string expected;
        for (const auto& name : test.names) expected += name + "\n";
        expected += "Apps scan could not read 1 folder(s) or file(s), the first being " + locked.string() +
                    "; sizes there are not counted.|Grant Full Disk Access so that results cover them too.\n";
        EXPECT_EQ(outcome, expected) << test.locked;
        EXPECT_TRUE(AppScanner().scan(tree.context(12)).issues.empty()) << test.locked;
    }
}

} // namespace
} // namespace corvane
