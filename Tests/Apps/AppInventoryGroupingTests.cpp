/*
 * Checks how application records and scan findings are collected into groups, and how those groups
 * then narrow a record list. Small builders make the records and findings in memory; the first
 * test also creates real folders, because the recently installed group depends on a modification
 * time read from disk. Data goes through AppInventoryGrouper with a fixed current time, and the
 * resulting groups go to AppInventoryFilter together with the same records. The closing test
 * covers the JSON form of a group by itself.
 */
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AppsTestFixtures.hpp"
#include "CorvaneCore/Apps/AppInventoryGrouping.hpp"
#include "CorvaneCore/Foundation/CorvaneError.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// The defaults keep a record out of the groups a test is not about: "valid" keeps it out of
// unsigned, and an unset lastOpenedAt keeps it out of unused. Size 0 still counts as large when
// the threshold is 0.
AppRecord groupingRecord(const std::string& name, const std::string& path, std::int64_t size = 0,
                         const std::string& signature = "valid") {
    AppRecord record;
    record.name = name;
    record.path = path;
    record.sizeBytes = size;
    record.signatureStatus = signature;
    record.installSource = "Direct";
    return record;
}

// The display name given here is what the finding-based groups report in appNames, even when a
// record with another name owns the path.
ScanCandidate groupingFinding(const std::string& name, CandidateKind kind, RemovalBehavior behavior,
                              std::optional<std::string> path, Metadata metadata = {}) {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::apps;
    candidate.displayName = name;
    candidate.kind = kind;
    candidate.behavior = behavior;
    candidate.path = std::move(path);
    candidate.metadata = std::move(metadata);
    return candidate;
}

// The pointer refers into the given vector, so that vector must outlive it unchanged. A null
// result means the kind has no group, which the tests use to show that a kind without members is
// left out.
const AppGroup* groupOfKind(const std::vector<AppGroup>& groups, AppGroupKind kind) {
    for (const auto& group : groups) {
        if (group.kind == kind) return &group;
    }
    return nullptr;
}

// Order and duplicates are kept, so comparing the result checks sorting as well as membership.
std::vector<std::string> filteredNames(const std::vector<AppRecord>& records) {
    std::vector<std::string> names;
    for (const auto& record : records) names.push_back(record.name);
    return names;
}

class AppInventoryGroupingTest : public ::testing::Test {
protected:
    testing::AppsFixtureTree tree;
    // A fixed time makes ages such as 30 or 91 days exact, whatever the clock of the test machine
    // says.
    Date now = dateFromUnixSeconds(1'800'000'000);

    // The folder has to exist before its time is set, since creating it stamps it with the real
    // current time. The returned text becomes the record's path, through which the grouper can
    // find the folder again.
    std::string bundle(const std::string& name, Date modified) const {
        const auto path = tree.root / "Applications" / (name + ".app");
        std::filesystem::create_directories(path);
        testing::setModificationTime(path, std::chrono::time_point_cast<std::chrono::system_clock::duration>(modified));
        return path.string();
    }
};

TEST_F(AppInventoryGroupingTest, EveryGroupInRawValueOrderWithItsMembers) {
    // Zed sits on or past three limits of the grouper below: 500 bytes against 500, a signature
    // that is not "valid", and 91 days unopened against 90. Its folder is 30 days old, so it is
    // not recent, while Able's is one hour old.
    auto big = groupingRecord("Zed", bundle("Zed", now - 30 * 24h), 500, "unknown");
    big.lastOpenedAt = now - 91 * 24h;
    auto fresh = groupingRecord("Able", bundle("Able", now - 1h), 10);
    fresh.bundleIdentifier = "com.example.able";
    const std::vector<AppRecord> records{big, fresh};
    // The update finding shares Zed's path. The leftover lies in a cache folder, so its link to
    // Able is the inferred identifier. The installer finding should add nothing to any group.
    const std::vector<ScanCandidate> findings{
        groupingFinding("Zed update check", CandidateKind::appBundle, RemovalBehavior::update, big.path),
        groupingFinding("com.example.able", CandidateKind::appLeftover, RemovalBehavior::moveToTrash,
                        "~/Library/Caches/com.example.able", {{"inferredBundleIdentifier", "com.example.able"}}),
        groupingFinding("Notes.dmg", CandidateKind::appInstaller, RemovalBehavior::moveToTrash, "~/Downloads/Notes.dmg"),
    };

    const auto groups = AppInventoryGrouper(500, 90).groups(records, findings, now);
    std::vector<std::string> kinds;
    for (const auto& group : groups) kinds.push_back(std::string(toString(group.kind)));
    // The order follows the text of each kind, not the enumerator names: unsignedApps reads
    // "unsigned", which comes before "unused" because s precedes u.
    EXPECT_EQ(kinds, (std::vector<std::string>{"large", "leftovers", "recentlyInstalled", "unsigned", "unused",
                                               "updatesAvailable"}));

    // ASSERT_NE leaves just this lambda, so one missing group fails its own check and the
    // remaining kinds are still compared.
    const auto expect = [&](AppGroupKind kind, std::vector<std::string> names, std::vector<std::string> paths) {
        const auto* group = groupOfKind(groups, kind);
        ASSERT_NE(group, nullptr) << toString(kind);
        EXPECT_EQ(group->appNames, names) << toString(kind);
        EXPECT_EQ(group->appPaths, paths) << toString(kind);
    };
    expect(AppGroupKind::large, {"Zed"}, {big.path});
    expect(AppGroupKind::unsignedApps, {"Zed"}, {big.path});
    expect(AppGroupKind::unused, {"Zed"}, {big.path});
    expect(AppGroupKind::recentlyInstalled, {"Able"}, {fresh.path});
    expect(AppGroupKind::updatesAvailable, {"Zed update check"}, {big.path});
    // A leftover's application is the record carrying its identifier.
    expect(AppGroupKind::leftovers, {"com.example.able"}, {fresh.path});
    // Groups built from findings carry the keys of those findings; the large group comes from
    // record facts alone and has none.
    EXPECT_EQ(groupOfKind(groups, AppGroupKind::updatesAvailable)->candidateKeys,
              std::vector<std::string>{findings[0].stableKey()});
    EXPECT_TRUE(groupOfKind(groups, AppGroupKind::large)->candidateKeys.empty());
}

// Size is inclusive and age is not: 100 bytes at a threshold of 100 is large and 99 is not, while
// an application opened exactly 30 days ago with a limit of 30 is not yet unused. One with no
// opening date is not unused either.
TEST_F(AppInventoryGroupingTest, ThresholdsAreInclusiveOnlyWhereTheyShouldBe) {
    auto exactlyLarge = groupingRecord("Exact", "/nowhere/Exact.app", 100, "Valid");
    exactlyLarge.lastOpenedAt = now - 30 * 24h;
    auto neverOpened = groupingRecord("Never", "/nowhere/Never.app", 99);
    const auto groups = AppInventoryGrouper(100, 30).groups({exactlyLarge, neverOpened}, {}, now);
    EXPECT_EQ(groupOfKind(groups, AppGroupKind::large)->appNames, std::vector<std::string>{"Exact"});
    // "Valid" is not "valid".
    EXPECT_EQ(groupOfKind(groups, AppGroupKind::unsignedApps)->appNames, std::vector<std::string>{"Exact"});
    EXPECT_EQ(groupOfKind(groups, AppGroupKind::unused), nullptr);
    // A path that cannot be read is not recently installed.
    EXPECT_EQ(groupOfKind(groups, AppGroupKind::recentlyInstalled), nullptr);

    EXPECT_TRUE(AppInventoryGrouper(0, 1).groups({}, {}, now).empty());
    // With a threshold of 0 the 99-byte record is large, and that group comes first in kind order.
    EXPECT_EQ(AppInventoryGrouper(0, 1).groups({neverOpened}, {}, now).front().appNames,
              std::vector<std::string>{"Never"});
}

TEST_F(AppInventoryGroupingTest, NamesSortByCodePointsAndDuplicatesStay) {
    // Capital S (0x53) sorts before small s (0x73), so "Same" leads. The two "same" findings have
    // different paths and remain two entries with two keys. No records are passed, so leftovers
    // must form a group without a matching application.
    const std::vector<ScanCandidate> findings{
        groupingFinding("same", CandidateKind::appLeftover, RemovalBehavior::moveToTrash, "~/a/same"),
        groupingFinding("Same", CandidateKind::appLeftover, RemovalBehavior::moveToTrash, "~/b/Same"),
        groupingFinding("same", CandidateKind::appLeftover, RemovalBehavior::moveToTrash, "~/c/same"),
    };
    const auto groups = AppInventoryGrouper(1, 1).groups({}, findings, now);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].appNames, (std::vector<std::string>{"Same", "same", "same"}));
    EXPECT_EQ(groups[0].candidateKeys.size(), 3u);
}

TEST_F(AppInventoryGroupingTest, GroupFilterGoesByPathSoNamesNeitherMergeNorMiss) {
    // Two copies share the name Tool but differ in path and size. At a threshold of 500 just the
    // 900-byte copy is large, so a filter that matched names would wrongly return both.
    const auto oldCopy = groupingRecord("Tool", "/Applications/Tool.app", 900);
    const auto newCopy = groupingRecord("Tool", "/Users/ana/Applications/Tool.app", 10);
    const auto other = groupingRecord("Other", "/Applications/Other.app", 10);
    const std::vector<AppRecord> records{oldCopy, newCopy, other};
    // The finding is called "Tool update check", a name no record has. Matching it by path still
    // leads to the second copy.
    const std::vector<ScanCandidate> findings{
        groupingFinding("Tool update check", CandidateKind::appBundle, RemovalBehavior::update, newCopy.path)};
    const auto groups = AppInventoryGrouper(500, 30).groups(records, findings, now);

    EXPECT_EQ(filteredNames(AppInventoryFilter("", {}, {}, {AppGroupKind::large}).apply(records, groups)),
              std::vector<std::string>{"Tool"});
    EXPECT_EQ(AppInventoryFilter("", {}, {}, {AppGroupKind::large}).apply(records, groups)[0].path, oldCopy.path);
    const auto updates = AppInventoryFilter("", {}, {}, {AppGroupKind::updatesAvailable}).apply(records, groups);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].path, newCopy.path);
    // Asking for a kind that has no group gives an empty list, not the unfiltered one.
    EXPECT_TRUE(AppInventoryFilter("", {}, {}, {AppGroupKind::unused}).apply(records, groups).empty());
}

TEST_F(AppInventoryGroupingTest, QuerySourcesAndStatusesNarrowAndTheResultSortsIgnoringCase) {
    auto banana = groupingRecord("Banana", "/Applications/Banana.app");
    banana.publisher = "FRUIT TEAM";
    auto apple = groupingRecord("apple", "/Applications/Tools/apple.app", 0, "unknown");
    apple.installSource = "Homebrew Cask";
    auto notes = groupingRecord("Notes", "/Applications/Notes.app");
    notes.bundleIdentifier = "com.example.notes";
    const std::vector<AppRecord> records{banana, notes, apple};
    // A threshold of 0 puts all three records in the large group, so the group case below can
    // return everything. The group lists its names by code points, with apple last, whereas the
    // filter ignores case and puts apple first.
    const auto groups = AppInventoryGrouper(0, 1).groups(records, {}, now);
    EXPECT_EQ(groupOfKind(groups, AppGroupKind::large)->appNames, (std::vector<std::string>{"Banana", "Notes", "apple"}));

    // The filter arguments are query, install sources, signature statuses and group kinds; an
    // empty one does not narrow. A query of blanks counts as empty. The text cases each hit a
    // different field: "tools" the path, "fruit" the publisher, "EXAMPLE.notes" the identifier and
    // "cask" the install source.
    const struct {
        AppInventoryFilter filter;
        std::vector<std::string> names;
    } cases[] = {
        {AppInventoryFilter(" \n\t "), {"apple", "Banana", "Notes"}},
        {AppInventoryFilter("APPLE"), {"apple"}},
        {AppInventoryFilter("tools"), {"apple"}},
        {AppInventoryFilter("fruit"), {"Banana"}},
        {AppInventoryFilter("EXAMPLE.notes"), {"Notes"}},
        {AppInventoryFilter("cask"), {"apple"}},
        {AppInventoryFilter("", {"Direct"}), {"Banana", "Notes"}},
        {AppInventoryFilter("", {}, {"unknown"}), {"apple"}},
        {AppInventoryFilter("", {}, {}, {AppGroupKind::large}), {"apple", "Banana", "Notes"}},
        {AppInventoryFilter("zzz"), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filteredNames(c.filter.apply(records, groups)), c.names) << "query \"" << c.filter.query << "\"";
    }
}

TEST(AppGroupJsonTest, RoundTripsAndRefusesUnknownKinds) {
    // The JSON carries the kind as its text "unsigned", so renaming the enumerator must not change
    // what is stored.
    const AppGroup group{AppGroupKind::unsignedApps, {"A"}, {}, {"/Applications/A.app"}};
    const Json json = group;
    EXPECT_EQ(json.at("kind"), "unsigned");
    EXPECT_EQ(json.at("appPaths"), Json::array({"/Applications/A.app"}));
    EXPECT_EQ(json.get<AppGroup>(), group);
    // Kind text is matched exactly. Reading "Unsigned" from JSON throws, while parseAppGroupKind
    // reports a mismatch, such as a trailing space, as an empty optional.
    Json unknown = json;
    unknown["kind"] = "Unsigned";
    EXPECT_THROW(unknown.get<AppGroup>(), CorvaneError);
    EXPECT_EQ(parseAppGroupKind("updatesAvailable"), AppGroupKind::updatesAvailable);
    EXPECT_EQ(parseAppGroupKind("large "), std::nullopt);
}

} // namespace
} // namespace corvane
