/*
 * Pins down the built-in catalog of 21 tools and what is done with it: lookup by id, text search,
 * matching scan findings to tools, launching, edition exposure and JSON. A tool's launch scope
 * decides which findings belong to it. Launching uses that scope to total the matches in a report
 * and, when given a store, records the use on disk. Search and exposure both take a distribution
 * policy, so several tests compare the direct and store editions.
 */
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Maintenance/ToolCatalog.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>

#include <gtest/gtest.h>

#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using T = CorvaneToolID;
using M = CorvaneModule;
using K = CandidateKind;
using B = RemovalBehavior;

// A fixed time used for both detection and launch, so that whole records can be compared for
// equality.
const Date kCatalogNow = dateFromUnixSeconds(1'777'629'600);
const CorvaneDistributionPolicy kDirect;
const CorvaneDistributionPolicy kStore(std::string_view("mac-app-store-free"));

// Keeps the order of its input, so comparing the result with a list checks the ordering as well as
// the contents.
std::vector<std::string> names(const std::vector<CorvaneTool>& tools) {
    std::vector<std::string> out;
    for (const auto& tool : tools) out.push_back(tool.displayName);
    return out;
}

ScanCandidate finding(M module, K kind, B behavior, std::int64_t size = 100, Metadata metadata = {}) {
    return ScanCandidate{.module = module, .kind = kind, .displayName = "item", .sizeBytes = size,
                         .behavior = behavior, .metadata = std::move(metadata), .detectedAt = kCatalogNow};
}

TEST(ToolCatalog, SharedCatalogListsTwentyOneToolsInDisplayNameOrder) {
    const auto& catalog = ToolCatalog::shared();
    EXPECT_EQ(names(catalog.tools()),
              (std::vector<std::string>{"App Leftovers", "App Updater", "Application Permissions", "Background Items",
                                        "CLI & Editor Caches", "Downloads", "Duplicate Finder", "Large and Old Files",
                                        "Local AI Models", "Login Items", "Mail Attachments", "Maintenance Tasks",
                                        "Malware Finder", "Privacy Items", "Similar Images", "Swap Write Monitor",
                                        "System Junk", "Time Machine Snapshot", "Trash Bins", "Uninstaller",
                                        "Vector Stores"}));
    // The default table is written in another order, with CLI & Editor Caches first; building a
    // ToolCatalog is what sorts it by display name.
    EXPECT_EQ(ToolCatalog::defaultTools().front().displayName, "CLI & Editor Caches");

    auto shuffled = ToolCatalog::defaultTools();
    // A fixed seed makes the shuffle repeatable from run to run. Equality below then shows that
    // the catalog does not depend on the order of its input.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    EXPECT_EQ(ToolCatalog(shuffled), catalog);

    // A set drops duplicates, so the final size of 21 proves that no two tools share an id.
    std::set<T> ids;
    for (const auto& tool : catalog.tools()) {
        ids.insert(tool.id);
        EXPECT_EQ(tool.scope.destinationModule, tool.parentModule) << tool.displayName;
        EXPECT_TRUE(tool.scope.requiresFreshScan);
        EXPECT_TRUE(tool.scope.settingsAnchors.empty());
        for (const auto& keyword : tool.searchKeywords) {
            // Keywords must be stored in lower case. Search ignores case, and a new entry with
            // capitals fails here.
            EXPECT_EQ(keyword, asciiLowercased(keyword));
        }
    }
    EXPECT_EQ(ids.size(), 21u);
}

TEST(ToolCatalog, DefaultTableDetails) {
    const auto& catalog = ToolCatalog::shared();
    const auto updater = catalog.tool(T::appUpdater);
    ASSERT_TRUE(updater);
    EXPECT_EQ(updater->requirementIDs.size(), 8u);
    EXPECT_EQ(updater->requirementIDs.front(), "APPS-UP-001");
    EXPECT_EQ(updater->requirementIDs.back(), "APPS-UP-008");
    EXPECT_EQ(updater->scope.behaviors, (std::set<B>{B::update}));
    const auto login = catalog.tool(T::loginItems);
    // The last id comes from another family. It is why a search for clean-sj-004 returns Login
    // Items next to System Junk.
    EXPECT_EQ(login->requirementIDs,
              (std::vector<std::string>{"TUNE-LI-001", "TUNE-LI-002", "TUNE-LI-003", "TUNE-LI-004", "TUNE-LI-005",
                                        "CLEAN-SJ-004"}));
    EXPECT_EQ(catalog.tool(T::systemJunk)->scope.candidateKinds.size(), 12u);
    EXPECT_EQ(catalog.tool(T::malwareFinder)->requirementIDs.back(), "GUARD-MW-010");
    EXPECT_EQ(catalog.tool(T::timeMachineSnapshot)->requirementIDs, (std::vector<std::string>{"TUNE-MT-006"}));
    EXPECT_EQ(catalog.tool(T::localAIVectors)->displayName, "Vector Stores");
    EXPECT_TRUE(catalog.tool(T::cliEditorCaches)->requirementIDs.empty());
}

TEST(ToolCatalog, LooksToolsUpByExactRawValue) {
    const auto& catalog = ToolCatalog::shared();
    EXPECT_EQ(catalog.toolWithRawID("app-leftovers")->id, T::appLeftovers);
    // Lookup neither folds case nor trims, and the enumerator's spelling is not a raw id. Each of
    // these near misses must find no tool.
    for (const char* raw : {"App-Leftovers", "", "appLeftovers", " app-leftovers"}) {
        EXPECT_FALSE(catalog.toolWithRawID(raw)) << raw;
    }
    for (auto id : allCorvaneToolIDs()) EXPECT_EQ(parseCorvaneToolID(toString(id)), id);
    // A valid id is not enough: a catalog built without that tool returns an empty result.
    EXPECT_FALSE(ToolCatalog({}).tool(T::trashBins));
}

TEST(ToolCatalog, SearchMatchesEveryTermAnywhereInTheToolText) {
    const auto& catalog = ToolCatalog::shared();
    // A query is split at whitespace and every term must occur somewhere in the same tool's text,
    // in any order or field. So "mail trash" leaves just Trash Bins, and a double space does no
    // harm, but "leftoversorphaned" is one term that matches nothing.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"trash", {"Trash Bins"}},
        {"Time MACHINE", {"Maintenance Tasks", "Time Machine Snapshot"}},
        {"clean-sj-004", {"Login Items", "System Junk"}},
        {"swap ssd", {"Swap Write Monitor"}},
        {"mail trash", {"Trash Bins"}},
        {"launch", {"Background Items", "Login Items"}},
        {"zzz", {}},
        {"guard", {"Application Permissions", "Malware Finder", "Privacy Items"}},
        {"files",
         {"App Leftovers", "Downloads", "Duplicate Finder", "Large and Old Files", "Mail Attachments", "Privacy Items",
          "Similar Images", "System Junk", "Uninstaller"}},
        {"App  Leftovers", {"App Leftovers"}},
        {"leftovers orphaned", {"App Leftovers"}},
        {"leftoversorphaned", {}},
        {"privacy", {"Application Permissions", "Privacy Items"}},
    };
    for (const auto& [query, expected] : cases) {
        EXPECT_EQ(names(catalog.search(query, kDirect)), expected) << query;
    }
    // A query with no terms filters nothing out, so the whole catalog comes back.
    for (const char* blank : {"", "   ", "\t\n", " \r\n "}) EXPECT_EQ(catalog.search(blank, kDirect).size(), 21u);
    EXPECT_EQ(names(catalog.search("PHOTOS", kDirect)), names(catalog.search("photos", kDirect)));
}

TEST(ToolCatalog, SearchUsesTheEditionsModuleTitles) {
    const auto& catalog = ToolCatalog::shared();
    const std::vector<std::string> guardTools{"Application Permissions", "Malware Finder", "Privacy Items"};
    // The store edition's module title contains this word, so all three tools of the module match;
    // in the direct edition the same query finds two.
    EXPECT_EQ(names(catalog.search("privacy", kStore)), guardTools);
    // The requirement ids still hold the word, so "guard" finds the same tools in both editions.
    EXPECT_EQ(names(catalog.search("guard", kStore)), guardTools);
    EXPECT_EQ(names(catalog.search("privacy items", kStore)), (std::vector<std::string>{"Privacy Items"}));
    // Sets the channel that search falls back on when it is called without a policy, which the
    // next line relies on.
    ScopedDistributionChannel store("mac-app-store-free");
    EXPECT_EQ(names(catalog.search("privacy")), guardTools);
}

TEST(ToolLaunchScope, MatchesModuleKindBehaviourAndMetadata) {
    const auto& catalog = ToolCatalog::shared();
    auto matching = [&](const ScanCandidate& candidate) {
        // Collected in catalog order, so the expected ids below follow the display names: App
        // Leftovers comes before Uninstaller.
        std::vector<T> ids;
        for (const auto& tool : catalog.tools()) {
            if (tool.scope.matches(candidate)) ids.push_back(tool.id);
        }
        return ids;
    };
    // A tool matches when module, kind, behaviour and any required metadata all fit, and one
    // finding may belong to several tools. Metadata values are compared with case:
    // "CLI-editor-cache" loses the CLI tool but still matches Local AI Models, which does not ask
    // for that entry.
    const std::pair<ScanCandidate, std::vector<T>> cases[] = {
        {finding(M::apps, K::appLeftover, B::moveToTrash), {T::appLeftovers, T::uninstaller}},
        {finding(M::apps, K::appLeftover, B::revealOnly), {T::appLeftovers}},
        {finding(M::clean, K::appLeftover, B::moveToTrash), {}},
        {finding(M::apps, K::appBundle, B::revealOnly), {}},
        {finding(M::apps, K::appBundle, B::update), {T::appUpdater}},
        {finding(M::localAI, K::aiCache, B::moveToTrash, 1, {{"artifactCategory", "cli-editor-cache"}}),
         {T::cliEditorCaches, T::localAIModels}},
        {finding(M::localAI, K::aiCache, B::moveToTrash, 1, {{"artifactCategory", "CLI-editor-cache"}}),
         {T::localAIModels}},
        {finding(M::localAI, K::aiCache, B::moveToTrash), {T::localAIModels}},
    };
    for (const auto& [candidate, expected] : cases) {
        EXPECT_EQ(matching(candidate), expected) << toString(candidate.module) << "/" << toString(candidate.kind) << "/"
                                                 << toString(candidate.behavior);
    }
    // Sets left empty place no limit, so with only a module given, any kind and behaviour in that
    // module match.
    EXPECT_TRUE(ToolLaunchScope{.destinationModule = M::files}.matches(finding(M::files, K::trash, B::disable)));
}

TEST(ToolCatalog, LaunchCountsMatchingFindingsAndRecordsUsage) {
    testing::TempDir home;
    const auto store = ToolUsageStore::forUser(CorvanePaths(home.path()));
    ScanReport report;
    // The two trash findings count, 300 + 700 = 1000 bytes, although their behaviours differ. The
    // user cache is in the same module but of another kind, so its 5 bytes stay out.
    report.candidates = {finding(M::clean, K::trash, B::moveToTrash, 300),
                         finding(M::clean, K::userCache, B::moveToTrash, 5),
                         finding(M::clean, K::trash, B::removePermanently, 700)};

    const auto launch = ToolCatalog::shared().launch(T::trashBins, &report, &store, kCatalogNow);
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->tool.id, T::trashBins);
    EXPECT_EQ(launch->matchingCandidateCount, 2);
    EXPECT_EQ(launch->matchingBytes, 1000);
    EXPECT_EQ(launch->launchedAt, kCatalogNow);
    EXPECT_EQ(store.load(), (std::vector<ToolUsageRecord>{{"trash-bins", "Trash Bins", 1, kCatalogNow}}));

    // Without a report the totals are zero, yet the launch still counts as a use, which takes the
    // stored count to 2.
    const auto withoutReport = ToolCatalog::shared().launch(T::trashBins, nullptr, &store, kCatalogNow);
    EXPECT_EQ(withoutReport->matchingCandidateCount, 0);
    EXPECT_EQ(withoutReport->matchingBytes, 0);
    EXPECT_EQ(store.load()[0].launchCount, 2);

    // Taken before a launch without a store, to show that the usage file is not even rewritten
    // with the same contents.
    const auto before = std::filesystem::last_write_time(store.url());
    EXPECT_TRUE(ToolCatalog::shared().launch(T::trashBins, &report, nullptr, kCatalogNow));
    EXPECT_EQ(std::filesystem::last_write_time(store.url()), before);
    EXPECT_EQ(store.load()[0].launchCount, 2);

    const ToolCatalog empty({});
    // An unknown tool gives no launch and leaves the usage count alone, even though a store is
    // passed.
    EXPECT_FALSE(empty.launch(T::trashBins, &report, &store, kCatalogNow));
    EXPECT_EQ(store.load()[0].launchCount, 2);
}

TEST(ToolCatalog, LaunchFailsWithTheStoresError) {
    testing::TempDir home;
    // A regular file sits where a directory is needed, so the store cannot create its file below
    // it. The launch then throws instead of returning a result whose use was not recorded.
    home.write("blocker", "a file where the support folder should be");
    const ToolUsageStore store(home.path() / "blocker" / "tool-usage.json");
    EXPECT_THROW(ToolCatalog::shared().launch(T::downloads, nullptr, &store, kCatalogNow), CorvaneError);
}

TEST(ToolCatalog, EditionExposure) {
    for (auto id : allCorvaneToolIDs()) EXPECT_TRUE(exposesTool(kDirect, id)) << toString(id);
    // A channel name other than the store's does not restrict the tools.
    EXPECT_TRUE(exposesTool(CorvaneDistributionPolicy(std::string_view("beta")), T::malwareFinder));
    std::vector<T> storeTools;
    for (auto id : allCorvaneToolIDs()) {
        if (exposesTool(kStore, id)) storeTools.push_back(id);
    }
    // Exposure is separate from search: searching with the store policy above still returned
    // Malware Finder, which is not exposed there. A caller that lists search results has to apply
    // this check itself.
    EXPECT_EQ(storeTools, (std::vector<T>{T::swapWriteMonitor}));
}

TEST(ToolRecordsJson, RoundTripsAndDefaults) {
    for (const auto& tool : ToolCatalog::shared().tools()) EXPECT_EQ(Json(tool).get<CorvaneTool>(), tool);

    // The module is the one required field of a scope; the others fall back to their defaults,
    // including a fresh scan being required.
    const auto scope = Json{{"destinationModule", "files"}}.get<ToolLaunchScope>();
    EXPECT_EQ(scope, ToolLaunchScope{.destinationModule = M::files});
    EXPECT_TRUE(scope.requiresFreshScan);
    EXPECT_THROW(Json::object().get<ToolLaunchScope>(), CorvaneError);
    // An unknown kind is rejected, not skipped, since dropping it would leave an empty set and so
    // widen the scope to every kind.
    EXPECT_THROW((Json{{"destinationModule", "files"}, {"candidateKinds", {"bogus"}}}.get<ToolLaunchScope>()),
                 CorvaneError);

    auto toolJson = Json(*ToolCatalog::shared().tool(T::uninstaller));
    // A tool record is stricter than a scope: a missing keyword list is an error and is not read
    // as an empty one.
    toolJson.erase("searchKeywords");
    EXPECT_THROW(toolJson.get<CorvaneTool>(), CorvaneError);
    EXPECT_THROW(Json("Malware-Finder").get<CorvaneToolID>(), CorvaneError);

    const ToolLaunch launch(*ToolCatalog::shared().tool(T::downloads), kCatalogNow,
                            {finding(M::files, K::download, B::moveToTrash, 42)});
    EXPECT_EQ(Json(launch).get<ToolLaunch>(), launch);
    auto launchJson = Json(launch);
    // A missing total must fail too, so that incomplete data is not taken for a launch that
    // matched zero bytes.
    launchJson.erase("matchingBytes");
    EXPECT_THROW(launchJson.get<ToolLaunch>(), CorvaneError);
}

} // namespace
} // namespace corvane
