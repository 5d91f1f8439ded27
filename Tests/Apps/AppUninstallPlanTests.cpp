/*
 * Tests how AppUninstallPlanner builds the list of things to remove with an app, and how it marks
 * what may be moved and what may only be shown. Each test writes support files below a test home
 * or system root, describes the app in a record, and reads the candidates, warnings and quit flag
 * of the plan. The planner joins the app's identifier or name to a table of folders, so several
 * tests feed it values, links or folder settings that would lead out of those folders. Process
 * checks use an in-memory list shared by the fixture and its planners.
 */
#include <algorithm>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AppsTestFixtures.hpp"
#include "RunningProcessFixtures.hpp"
#include "CorvaneCore/Apps/AppUninstallPlan.hpp"
#include "CorvaneCore/Foundation/CorvaneError.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::writeFixtureFile;

// The value itself has no meaning. It only has to differ from 999, which stands for another user
// in the process tests.
constexpr unsigned kUninstallPlanUid = 1234;

// Direct and valid are the values that raise no warning, so a test sees only the warnings it
// causes by changing them.
AppRecord uninstallPlanApp(const fs::path& bundle, std::optional<std::string> identifier, std::string name = "Example") {
    AppRecord app;
    app.name = std::move(name);
    app.bundleIdentifier = std::move(identifier);
    app.path = bundle.string();
    app.sizeBytes = 4096;
    app.installSource = "Direct";
    app.signatureStatus = "valid";
    return app;
}

class AppUninstallPlanTest : public ::testing::Test {
protected:
    testing::AppsFixtureTree tree;
    // Shared with the planners made below, so a test changes what seems to be running by assigning
    // to its list.
    std::shared_ptr<InMemoryRunningProcesses> processes = std::make_shared<InMemoryRunningProcesses>();
    fs::path bundle = tree.root / "Applications/Example.app";

    AppUninstallPlanner planner() const { return AppUninstallPlanner(processes, kUninstallPlanUid); }
    AppUninstallPlan plan(const AppRecord& app) const { return planner().uninstallPlan(app, tree.context()); }
    // Creates the item and so makes it something the planner can find; a candidate for a support
    // item needs the item to exist.
    fs::path homeFile(const std::string& relative) const {
        writeFixtureFile(tree.home / relative, "x");
        return tree.home / relative;
    }

    // Gives the first candidate of that name, or null. The pointer leads into the plan, so the
    // plan must be kept in a variable for as long as it is used. Names can repeat, and tests that
    // need a later match search by role instead.
    static const ScanCandidate* named(const AppUninstallPlan& plan, const std::string& name) {
        const auto found = std::find_if(plan.candidates.begin(), plan.candidates.end(),
                                        [&](const ScanCandidate& c) { return c.displayName == name; });
        return found == plan.candidates.end() ? nullptr : &*found;
    }
};

TEST_F(AppUninstallPlanTest, AnIdentifierThatIsNotOnePlainComponentGivesTheBundleAlone) {
    // Each of these, inserted into the table's rows, would name a place outside the row's folder.
    homeFile("Documents/letter.txt");
    // Makes the Application Support folder itself exist. Without it an empty identifier or "."
    // would find nothing there, and the test would pass for the wrong reason.
    homeFile("Library/Application Support/x");
    // The metadata keeps the identifier just as it was given, even when it is refused for paths;
    // only an absent one becomes "unknown". As an example, "../../Documents" below
    // Library/Application Support would lead to the Documents folder written above.
    const struct {
        std::optional<std::string> identifier;
        const char* metadata;
    } cases[] = {
        {std::nullopt, "unknown"},
        {"", ""},
        {"../../Documents", "../../Documents"},
        {"..", ".."},
        {".", "."},
        {"com.example/../../../Documents", "com.example/../../../Documents"},
    };
    for (const auto& c : cases) {
        const auto result = plan(uninstallPlanApp(bundle, c.identifier));
        ASSERT_EQ(result.candidates.size(), 1u) << c.metadata;
        EXPECT_EQ(result.candidates[0].kind, CandidateKind::appBundle);
        EXPECT_EQ(result.candidates[0].metadata.at("bundleIdentifier"), c.metadata);
        EXPECT_EQ(result.candidates[0].path, bundle.string());
        // A refused identifier costs the app its support items, but the bundle can still be
        // removed.
        EXPECT_TRUE(AppUninstallPlan::isRemovable(result.candidates[0]));
    }
}

TEST_F(AppUninstallPlanTest, ANameThatIsNotOnePlainComponentDropsOnlyTheNameRow) {
    homeFile("Library/Application Support/com.example.app/state");
    homeFile("Library/Application Support/Example/state");
    // Gives "../Preferences" a real target: from Application Support it would lead to this folder.
    homeFile("Library/Preferences/other.plist");
    for (const std::string name : {"", "..", "../Preferences", "Example/../.."}) {
        const auto result = plan(uninstallPlanApp(bundle, "com.example.app", name));
        for (const auto& candidate : result.candidates) {
            EXPECT_NE(candidate.metadata.at("uninstallRole"), "application-support-name") << name;
            // The path of a candidate is optional and has to be checked before it is read.
            if (candidate.path) {
                EXPECT_EQ(candidate.path->find("Preferences"), std::string::npos) << name;
            }
        }
        // Rows that use the identifier are not affected by a bad name.
        ASSERT_NE(named(result, "com.example.app"), nullptr) << name;
    }
    const auto plain = plan(uninstallPlanApp(bundle, "com.example.app", "Example"));
    const auto* byName = named(plain, "Example");
    // Two candidates share the name: the bundle and its support folder; the sort keeps the bundle first.
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->kind, CandidateKind::appBundle);
    // Searching by role gets past the bundle, which has the same display name.
    const auto support = std::find_if(plain.candidates.begin(), plain.candidates.end(), [](const ScanCandidate& c) {
        return c.metadata.at("uninstallRole") == "application-support-name";
    });
    ASSERT_NE(support, plain.candidates.end());
    EXPECT_EQ(support->metadata.at("ownershipConfidence"), "medium");
    // Asking for review does not protect an item: it can still be moved to the Trash, only with
    // more care, as an equal name is weaker evidence than an equal identifier.
    EXPECT_EQ(support->metadata.at("manualReviewRequired"), "true");
    EXPECT_EQ(support->behavior, RemovalBehavior::moveToTrash);
}

TEST_F(AppUninstallPlanTest, AnOrdinaryAppsPreferencesAreOneRemovableCandidateSortedByName) {
    homeFile("Library/Preferences/com.example.app.plist");
    const auto result = plan(uninstallPlanApp(bundle, "com.example.app"));
    ASSERT_EQ(result.candidates.size(), 2u);
    EXPECT_EQ(result.candidates[0].displayName, "Example"); // "E" sorts before "c"
    const auto& plist = result.candidates[1];
    EXPECT_EQ(plist.displayName, "com.example.app.plist");
    // Paths below the home are written with a tilde, while the bundle above keeps its full path.
    EXPECT_EQ(plist.path, "~/Library/Preferences/com.example.app.plist");
    EXPECT_EQ(plist.module, CorvaneModule::apps);
    EXPECT_EQ(plist.kind, CandidateKind::appLeftover);
    EXPECT_EQ(plist.safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(plist.behavior, RemovalBehavior::moveToTrash);
    EXPECT_EQ(plist.reason, "Related app support file. Ownership confidence is high; shared and privileged resources "
                            "require review before removal.");
    // The safety class recommends a review, yet manualReviewRequired is false. The two are
    // separate, and an exact identifier in the user's own Library needs no item-by-item check.
    EXPECT_EQ(plist.metadata, (Metadata{{"bundleIdentifier", "com.example.app"},
                                        {"uninstallRole", "preferences"},
                                        {"ownershipConfidence", "high"},
                                        {"requiresPrivilegedHelper", "false"},
                                        {"manualReviewRequired", "false"}}));
    EXPECT_EQ(result.warnings, std::vector<std::string>{});
    EXPECT_FALSE(result.requiresQuit);
}

TEST_F(AppUninstallPlanTest, SystemRootItemsAreRevealOnlyAndListedOnce) {
    writeFixtureFile(tree.root / "Library/LaunchDaemons/com.example.app.plist", "x");
    writeFixtureFile(tree.root / "Library/LaunchDaemons/com.example.app.helper.plist", "x");
    // It begins with the same letters as com.example.app, but no dot follows them, so a plain
    // prefix test would wrongly take it in.
    writeFixtureFile(tree.root / "Library/LaunchDaemons/com.example.application.plist", "x"); // another id
    homeFile("Library/LaunchAgents/com.example.app.plist");
    homeFile("Library/LaunchAgents/com.example.app.updater.plist");
    const auto result = plan(uninstallPlanApp(bundle, "com.example.app"));
    // The bundle, two launch daemons and two launch agents.
    ASSERT_EQ(result.candidates.size(), 5u);

    const auto* daemon = named(result, "com.example.app.plist");
    ASSERT_NE(daemon, nullptr);
    // Both names extend the identifier by one more part, which lowers the confidence to medium and
    // asks for manual review. What differs is the place: the item below the system root needs the
    // helper and is only revealed, and the one in the home can be moved.
    const struct {
        const char* name;
        const char* role;
        const char* confidence;
        const char* helper;
        const char* manual;
        RemovalBehavior behavior;
    } rows[] = {
        {"com.example.app.helper.plist", "launch-daemon", "medium", "true", "true", RemovalBehavior::revealOnly},
        {"com.example.app.updater.plist", "launch-agent", "medium", "false", "true", RemovalBehavior::moveToTrash},
    };
    for (const auto& row : rows) {
        const auto* candidate = named(result, row.name);
        ASSERT_NE(candidate, nullptr) << row.name;
        EXPECT_EQ(candidate->metadata.at("uninstallRole"), row.role) << row.name;
        EXPECT_EQ(candidate->metadata.at("ownershipConfidence"), row.confidence) << row.name;
        EXPECT_EQ(candidate->metadata.at("requiresPrivilegedHelper"), row.helper) << row.name;
        EXPECT_EQ(candidate->metadata.at("manualReviewRequired"), row.manual) << row.name;
        EXPECT_EQ(candidate->behavior, row.behavior) << row.name;
    }
    // The home launch agent (row 12) and the system daemon (row 19) share a display name; each
    // path appears once, the home one first.
    std::vector<std::string> plists;
    for (const auto& candidate : result.candidates) {
        if (candidate.displayName == "com.example.app.plist") plists.push_back(candidate.metadata.at("uninstallRole"));
    }
    EXPECT_EQ(plists, (std::vector<std::string>{"launch-agent", "launch-daemon"}));
    // The two daemons. Their safety class is the same as that of removable items, so it is the
    // behavior that protects them.
    const auto protectedOnes = result.protectedCandidates();
    EXPECT_EQ(protectedOnes.size(), 2u);
    for (const auto& candidate : protectedOnes) {
        EXPECT_EQ(candidate.metadata.at("requiresPrivilegedHelper"), "true");
        EXPECT_EQ(candidate.safety, SafetyClassification::reviewRecommended);
    }
}

TEST_F(AppUninstallPlanTest, ASystemAppIsBlockedWithEverySupportItemRevealOnly) {
    homeFile("Library/Caches/com.apple.example/cache.db");
    homeFile("Library/Group Containers/group.com.apple.example/data");
    // A system app is set up here by its source and its com.apple identifier. The unknown
    // signature adds the second warning.
    auto app = uninstallPlanApp(bundle, "com.apple.example");
    app.installSource = "System";
    app.signatureStatus = "unknown";
    const auto result = plan(app);
    ASSERT_EQ(result.candidates.size(), 3u);
    const auto* appBundle = named(result, "Example");
    ASSERT_NE(appBundle, nullptr);
    EXPECT_EQ(appBundle->safety, SafetyClassification::blocked);
    EXPECT_EQ(appBundle->behavior, RemovalBehavior::unsupported);
    EXPECT_EQ(appBundle->reason, "System apps are blocked from removal.");
    EXPECT_EQ(appBundle->metadata.at("ownershipConfidence"), "blocked");
    const auto* cache = named(result, "com.apple.example");
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->safety, SafetyClassification::blocked);
    EXPECT_EQ(cache->behavior, RemovalBehavior::revealOnly);
    const auto* group = named(result, "group.com.apple.example");
    ASSERT_NE(group, nullptr);
    // The group container keeps its own class and behavior: the rule for group containers comes
    // before the one that blocks items of a system app.
    EXPECT_EQ(group->safety, SafetyClassification::highRisk);
    EXPECT_EQ(group->behavior, RemovalBehavior::unsupported);
    // The block is reported first and the signature after it.
    EXPECT_EQ(result.warnings, (std::vector<std::string>{
                                   "System app removal is blocked.",
                                   "The app signature is unknown; review publisher identity before uninstall.",
                               }));
    // For a system app even the bundle is protected, so there is nothing to issue tokens for.
    EXPECT_TRUE(result.removableCandidates().empty());
}

TEST_F(AppUninstallPlanTest, GroupContainersMatchInAnyCaseBehindATeamPrefix) {
    // Of the three folders only this one matches: a prefix, a dot and then the identifier, with
    // letter case ignored. The second carries another identifier, and the third goes on after the
    // identifier instead of ending with it.
    homeFile("Library/Group Containers/TEAM1234.Com.Example.App/data");
    homeFile("Library/Group Containers/TEAM1234.com.example.other/data");
    homeFile("Library/Group Containers/.com.example.app.hidden/data");
    const auto result = plan(uninstallPlanApp(bundle, "com.example.app"));
    ASSERT_EQ(result.candidates.size(), 2u);
    const auto* group = named(result, "TEAM1234.Com.Example.App");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->safety, SafetyClassification::highRisk);
    EXPECT_EQ(group->behavior, RemovalBehavior::unsupported);
    EXPECT_EQ(group->path, "~/Library/Group Containers/TEAM1234.Com.Example.App");
    // Group containers carry three keys, not the five of other support items. Code that reads
    // requiresPrivilegedHelper or manualReviewRequired has to allow for their absence.
    EXPECT_EQ(group->metadata, (Metadata{{"bundleIdentifier", "com.example.app"},
                                         {"uninstallRole", "group-container"},
                                         {"ownershipConfidence", "low"}}));
    // The size is measured although the item cannot be removed.
    EXPECT_GT(group->sizeBytes, 0);
}

TEST_F(AppUninstallPlanTest, WarningsFollowTheInstallSourceAndSignature) {
    // The signature is compared with its letter case, so "Valid" is not "valid" and gets a
    // warning, which quotes the value as it was given.
    const struct {
        const char* source;
        const char* signature;
        std::vector<std::string> warnings;
    } cases[] = {
        {"Direct", "valid", {}},
        {"Mac App Store", "invalid",
         {"Mac App Store apps may require Store-supported reinstall or receipt handling.",
          "The app signature is invalid; review publisher identity before uninstall."}},
        {"Direct", "Valid", {"The app signature is Valid; review publisher identity before uninstall."}},
    };
    for (const auto& c : cases) {
        auto app = uninstallPlanApp(bundle, "com.example.app");
        app.installSource = c.source;
        app.signatureStatus = c.signature;
        EXPECT_EQ(plan(app).warnings, c.warnings) << c.source << " " << c.signature;
    }
    auto critical = uninstallPlanApp("/System/Applications/Example.app", "com.apple.x");
    // The record still says Direct as its source, so the path or the identifier must be enough to
    // make it a system app.
    EXPECT_TRUE(AppUninstallPlanner::isSystemApp(critical));
}

TEST_F(AppUninstallPlanTest, RequiresQuitByExecutableNameOrTheUsersOwnProcessInsideTheBundle) {
    const auto inside = (bundle / "Contents/MacOS/Helper").string();
    // A process counts in two ways. An executable named like the app counts wherever it runs and
    // whoever owns it; one with another name counts only if it lies inside the bundle and belongs
    // to the planner's user. The sibling row guards the path test: Example.app2 begins with the
    // same text as Example.app but is not inside it.
    const struct {
        const char* label;
        RunningProcess process;
        bool running;
    } cases[] = {
        {"same name elsewhere", testing::listedProcess(10, "/usr/bin/Example", 999u), true},
        {"own process inside", testing::listedProcess(11, inside, kUninstallPlanUid), true},
        {"another user's process inside", testing::listedProcess(12, inside, 999u), false},
        {"no executable path, other name", testing::listedProcess(13, std::nullopt, kUninstallPlanUid, "Helper"), false},
        {"a sibling bundle", testing::listedProcess(14, (tree.root / "Applications/Example.app2/x").string(), kUninstallPlanUid),
         false},
    };
    for (const auto& c : cases) {
        // Replaces the whole list, so the process of the row before is gone.
        processes->processes = {c.process};
        EXPECT_EQ(plan(uninstallPlanApp(bundle, "com.example.app")).requiresQuit, c.running) << c.label;
    }
}

TEST_F(AppUninstallPlanTest, TotalsCountProtectedItemsAndTheTwoListsPartitionThePlan) {
    homeFile("Library/Caches/com.example.app/blob");
    homeFile("Library/Group Containers/X.com.example.app/blob");
    writeFixtureFile(tree.root / "Library/PrivilegedHelperTools/com.example.app", "x");
    const auto result = plan(uninstallPlanApp(bundle, "com.example.app"));
    ASSERT_EQ(result.candidates.size(), 4u);
    // The sum includes the group container and the helper tool, which this plan would not remove.
    // The total is thus the size of all that was listed, not the space a removal would free.
    std::int64_t sum = 0;
    for (const auto& candidate : result.candidates) sum += candidate.sizeBytes;
    EXPECT_EQ(result.totalBytes(), sum);
    // Equal counts show that no candidate is dropped or listed twice between the two lists,
    // provided that none is in both.
    EXPECT_EQ(result.removableCandidates().size() + result.protectedCandidates().size(), result.candidates.size());
    EXPECT_EQ(result.removableCandidates().size(), 2u); // the bundle and the cache
}

TEST_F(AppUninstallPlanTest, UserCachesAreAlsoFoundWhereTheLinuxLayoutKeepsThem) {
    homeFile(".cache/com.example.app/blob");
    auto context = tree.context();
    // The empty map means no folder settings, so caches are looked for in .cache below the home.
    context.homeLayout = HomeLayout::freedesktop(tree.home, {});
    const auto result = planner().uninstallPlan(uninstallPlanApp(bundle, "com.example.app"), context);
    const auto* cache = named(result, "com.example.app");
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->path, "~/.cache/com.example.app");
    EXPECT_EQ(cache->metadata.at("uninstallRole"), "cache");
    // The named layout does not look there.
    EXPECT_EQ(plan(uninstallPlanApp(bundle, "com.example.app")).candidates.size(), 1u);
}

// A support folder replaced by a link, or a cache folder setting that names "/", must not make the
// plan offer a folder outside its row's own folder: an outside folder, the home itself, "/etc".
TEST_F(AppUninstallPlanTest, OnlyItemsReachedWithoutLinksInsideTheirRowsFolderAreOffered) {
    const fs::path outside = tree.temp.mkdir("outside");
    // One way to lead a row out of its folder: either a support folder that is a link or a cache
    // folder setting. The identifier is chosen so that joining it to the wrong folder names
    // something that exists.
    struct LinkCase {
        std::string identifier;
        std::string linkedFolder; // below the home, made a link to `target`
        fs::path target;
        std::string cacheHome;    // XDG_CACHE_HOME, empty for none
    };
    // Row by row the wrong target would be a folder outside the home, the home itself (its parent
    // folder joined with its own name), /etc (the root joined with "etc"), and the Documents
    // folder, when the cache folder is set to the home.
    const std::vector<LinkCase> cases = {
        {"com.example.app", "Library/Application Support", outside, ""},
        {tree.home.filename().string(), "Library/Containers", tree.home.parent_path(), ""},
        {"etc", "", {}, "/"},
        {"Documents", "", {}, tree.home.string()},
    };
    homeFile("Documents/letter.txt");
    // The linked folder really holds an item of the right name, so only the rule on links can keep
    // it out of the plan.
    writeFixtureFile(outside / "com.example.app/data.bin", "x");
    for (const auto& linkCase : cases) {
        // Clears the link of the round before. Removing a tree deletes a link itself and does not
        // follow it, so the files in outside remain for later.
        fs::remove_all(tree.home / "Library");
        if (!linkCase.linkedFolder.empty()) {
            // Only the parent is made, because creating the link fails if something already has
            // its name.
            fs::create_directories((tree.home / linkCase.linkedFolder).parent_path());
            fs::create_directory_symlink(linkCase.target, tree.home / linkCase.linkedFolder);
        }
        auto context = tree.context();
        if (!linkCase.cacheHome.empty()) {
            context.homeLayout = HomeLayout::freedesktop(tree.home, {{"XDG_CACHE_HOME", linkCase.cacheHome}});
        }
        const auto result = planner().uninstallPlan(uninstallPlanApp(bundle, linkCase.identifier), context);
        // Just the bundle is left, which does not depend on the support folders.
        ASSERT_EQ(result.candidates.size(), 1u) << linkCase.identifier << " " << linkCase.linkedFolder;
        EXPECT_EQ(result.candidates[0].metadata.at("uninstallRole"), "app-bundle");
    }
    // The same items reached without links are offered.
    fs::remove_all(tree.home / "Library");
    homeFile("Library/Application Support/com.example.app/data.bin");
    homeFile("Library/Containers/com.example.app/data.bin");
    // The bundle and the two folders. This shows that the single candidate above came from the
    // links and settings, not from the identifier being refused.
    EXPECT_EQ(plan(uninstallPlanApp(bundle, "com.example.app")).candidates.size(), 3u);
}

TEST_F(AppUninstallPlanTest, APlanReadsBackFromJsonAndNeedsAllFourKeys) {
    homeFile("Library/Logs/com.example.app/log.txt");
    auto result = plan(uninstallPlanApp(bundle, "com.example.app"));
    // Both fields get values other than those the planner gave them, so a reader that skipped them
    // would not give an equal plan.
    result.requiresQuit = true;
    result.warnings = {"w"};
    // Stored dates keep whole seconds.
    for (auto& candidate : result.candidates) candidate.detectedAt = dateFromUnixSeconds(unixSeconds(candidate.detectedAt));
    const Json json = result;
    EXPECT_EQ(json.get<AppUninstallPlan>(), result);
    for (const char* key : {"app", "candidates", "requiresQuit", "warnings"}) {
        // A new copy each time, so that only one key is missing.
        Json missing = json;
        missing.erase(key);
        EXPECT_THROW((void)missing.get<AppUninstallPlan>(), CorvaneError) << key;
    }
    Json wrong = json;
    // Text is not taken as a truth value, and the plan becomes unreadable as it does with a
    // missing key.
    wrong["requiresQuit"] = "yes";
    EXPECT_THROW((void)wrong.get<AppUninstallPlan>(), CorvaneError);
}

} // namespace
} // namespace corvane
