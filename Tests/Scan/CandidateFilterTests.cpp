#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Scan/VellScanEngine.hpp"
#include "ScanTestSupport.hpp"

namespace corvane {
namespace {

using testing::displayNames;
using testing::makeCandidate;
using testing::makeEvaluator;
using ::testing::ElementsAre;

ScanCandidate download(std::optional<std::string> path) {
    auto candidate = makeCandidate(CorvaneModule::files, CandidateKind::download, SafetyClassification::reviewRecommended,
                                   RemovalBehavior::moveToTrash, "item");
    candidate.path = std::move(path);
    return candidate;
}

ScanCandidate withMetadata(ScanCandidate candidate, Metadata metadata) {
    candidate.metadata = std::move(metadata);
    return candidate;
}

ScanCandidate update(Metadata metadata) {
    return withMetadata(makeCandidate(CorvaneModule::apps, CandidateKind::appBundle, SafetyClassification::reviewRecommended,
                                      RemovalBehavior::update, "Editor"),
                        std::move(metadata));
}

TEST(CandidateFilterTest, EachRuleDropsOnlyWhatItNames) {
    struct Case {
        const char* label;
        ScanCandidate candidate;
        std::function<void(CorvaneSettings&)> configure;
        bool kept;
    };
    const auto excludePath = [](std::string path) {
        return [path](CorvaneSettings& s) { s.excludedPaths = {path}; };
    };
    const auto excludeApp = [](std::string id) {
        return [id](CorvaneSettings& s) { s.excludedAppBundleIdentifiers = {id}; };
    };
    const auto excludeUpdate = [](std::string id) {
        return [id](CorvaneSettings& s) { s.excludedUpdateBundleIdentifiers = {id}; };
    };
    const auto nothing = [](CorvaneSettings&) {};
    const Case cases[] = {
        {"enabled module and kind", download("~/Downloads/a.zip"), nothing, true},
        {"module switched off", download("~/x"), [](CorvaneSettings& s) { s.enabledModules.erase(CorvaneModule::files); },
         false},
        {"kind switched off", download("~/x"),
         [](CorvaneSettings& s) { s.enabledScanCategories.erase(CandidateKind::download); }, false},
        {"excluded folder itself", download("~/Downloads"), excludePath("~/Downloads"), false},
        {"below an excluded folder", download("~/Downloads/a.zip"), excludePath("~/Downloads"), false},
        {"sibling with the same prefix", download("~/DownloadsOld/a.zip"), excludePath("~/Downloads"), true},
        {"no path", download(std::nullopt), excludePath("~/Downloads"), true},
        {"exclusion with trailing slash, exact", download("~/Downloads"), excludePath("~/Downloads/"), false},
        {"exclusion with trailing slash, below", download("~/Downloads/a.zip"), excludePath("~/Downloads/"), false},
        {"full-path exclusion, below", download("~/Downloads/a.zip"), excludePath("/home/u/Downloads"), false},
        {"full-path exclusion with trailing slash", download("~/Downloads"), excludePath("/home/u/Downloads/"), false},
        {"full-path exclusion, sibling with the same prefix", download("~/DownloadsOld/a.zip"),
         excludePath("/home/u/Downloads"), true},
        {"full-path finding below a home-relative exclusion", download("/home/u/Downloads/a.zip"),
         excludePath("~/Downloads"), false},
        {"exclusion written with dot segments and doubled slashes", download("~/Downloads/a.zip"),
         excludePath(" /home/u//x/../Downloads/. "), false},
        {"folder above an excluded one is not itself excluded", download("~/Downloads"), excludePath("~/Downloads/keep"),
         true},
        {"system folder", download("/var/cache/apt/pkgcache.bin"), excludePath("/var/cache/"), false},
        {"another user's home is not this home", download("~/Downloads/a.zip"), excludePath("/home/v/Downloads"), true},
        {"relative exclusion matches nothing", download("~/Downloads/a.zip"), excludePath("Downloads"), true},
        {"another user's tilde form matches nothing", download("~/Downloads/a.zip"), excludePath("~u/Downloads"), true},
        {"app excluded in another case", withMetadata(download("~/a"), {{"bundleIdentifier", "com.example.app"}}),
         excludeApp("COM.Example.App"), false},
        {"update of an excluded app", update({{"bundleIdentifier", "com.example.app"}}), excludeApp("COM.EXAMPLE.APP"),
         false},
        {"unknown identifier never matches",
         withMetadata(download("~/a"), {{"bundleIdentifier", "unknown"}, {"inferredBundleIdentifier", "com.x"}}),
         [](CorvaneSettings& s) { s.excludedAppBundleIdentifiers = {"unknown", "com.x"}; }, true},
        {"inferred identifier excluded", withMetadata(download("~/a"), {{"inferredBundleIdentifier", "com.x"}}),
         excludeApp("com.x"), false},
        {"cloud provider excluded",
         withMetadata(download("~/Dropbox/a"), {{"provider", "dropbox"}}),
         [](CorvaneSettings& s) { s.excludedCloudProviders = {CloudProvider::dropbox}; }, false},
        {"other cloud provider", withMetadata(download("~/Drive/a"), {{"provider", "Google Drive"}}),
         [](CorvaneSettings& s) { s.excludedCloudProviders = {CloudProvider::dropbox}; }, true},
        {"unrecognised provider", withMetadata(download("~/x"), {{"provider", "mystery"}}),
         [](CorvaneSettings& s) { s.excludedCloudProviders = {CloudProvider::dropbox}; }, true},
        {"ignored finding", download("~/Downloads/a.zip"),
         [](CorvaneSettings& s) { s.ignoredCandidateKeys = {download("~/Downloads/a.zip").stableKey()}; }, false},
        {"ignored group", withMetadata(download("~/a"), {{"duplicateHash", "abc"}}),
         [](CorvaneSettings& s) { s.ignoredGroupKeys = {"duplicate:abc"}; }, false},
        {"excluded update, exact", update({{"bundleIdentifier", "com.example.app"}}), excludeUpdate("com.example.app"),
         false},
        {"excluded update, other case", update({{"bundleIdentifier", "com.example.app"}}),
         excludeUpdate("COM.Example.App"), true},
        {"excluded update needs the update behaviour",
         withMetadata(download("~/a"), {{"bundleIdentifier", "com.example.app"}}), excludeUpdate("com.example.app"),
         true},
    };
    const auto evaluator = makeEvaluator();
    for (const auto& c : cases) {
        CorvaneSettings settings;
        c.configure(settings);
        const ExcludedPathMatcher excluded(settings.excludedPaths, "/home/u");
        EXPECT_EQ(VellScanEngine::passesFilters(c.candidate, settings, excluded), c.kept) << c.label;
        EXPECT_EQ(VellScanEngine::filteredCandidates({c.candidate}, settings, evaluator, excluded).size(),
                  c.kept ? 1u : 0u)
            << c.label;
    }
}

TEST(CandidateFilterTest, RulesLookAtTheFindingBeforeTheSafetyRulesChangeIt) {
    SafetyRule rule;
    rule.id = "apps-to-trash";
    rule.match = SafetyRuleMatch::module;
    rule.value = "apps";
    rule.classification = SafetyClassification::safeDefault;
    rule.behavior = RemovalBehavior::moveToTrash;
    rule.priority = 10;
    CorvaneSettings settings;
    settings.excludedUpdateBundleIdentifiers = {"com.example.app"};
    const auto kept = VellScanEngine::filteredCandidates({update({{"bundleIdentifier", "com.example.app"}})}, settings,
                                                         makeEvaluator({rule}), {});
    EXPECT_TRUE(kept.empty());
}

TEST(CandidateFilterTest, SurvivorsKeepTheirOrderAndCarryTheDecidingRule) {
    SafetyRule rule;
    rule.id = "caches-are-safe";
    rule.match = SafetyRuleMatch::candidateKind;
    rule.value = "userCache";
    rule.classification = SafetyClassification::safeDefault;
    rule.behavior = RemovalBehavior::moveToTrash;
    rule.reason = "Caches rebuild themselves.";
    rule.priority = 5;

    auto cache = makeCandidate(CorvaneModule::clean, CandidateKind::userCache, SafetyClassification::reviewRecommended,
                               RemovalBehavior::revealOnly, "Cache", 42);
    cache.path = "~/Library/Caches/app";
    auto log = makeCandidate(CorvaneModule::clean, CandidateKind::userLog, SafetyClassification::reviewRecommended,
                             RemovalBehavior::moveToTrash, "A log");
    log.metadata["safetyRuleID"] = "set-by-the-scanner";
    log.metadata["keep"] = "me";

    const auto stamped = VellScanEngine::filteredCandidates({cache, log}, CorvaneSettings{}, makeEvaluator({rule}), {});
    ASSERT_EQ(stamped.size(), 2u);
    EXPECT_EQ(stamped[0].id, cache.id);
    EXPECT_EQ(stamped[0].path, cache.path);
    EXPECT_EQ(stamped[0].sizeBytes, 42);
    EXPECT_EQ(stamped[0].detectedAt, cache.detectedAt);
    EXPECT_EQ(stamped[0].safety, SafetyClassification::safeDefault);
    EXPECT_EQ(stamped[0].behavior, RemovalBehavior::moveToTrash);
    EXPECT_THAT(stamped[0].reason, ::testing::HasSubstr("Caches rebuild themselves."));
    EXPECT_EQ(stamped[0].metadata.at("safetyRuleID"), "caches-are-safe");
    EXPECT_EQ(stamped[0].metadata.at("safetyRulesVersion"), "test-rules-7");
    EXPECT_EQ(stamped[1].id, log.id);
    EXPECT_EQ(stamped[1].metadata.at("safetyRuleID"), "candidate-default");
    EXPECT_EQ(stamped[1].metadata.at("keep"), "me");
}

TEST(CandidateOrderTest, ModulesFollowTheirTitlesThenNamesIgnoringCase) {
    const ScopedDistributionChannel direct(std::string("direct"));
    std::vector<ScanCandidate> candidates;
    for (const auto module : VellScanEngine::scanOrder()) {
        candidates.push_back(makeCandidate(module, "b " + std::string(toString(module))));
        candidates.push_back(makeCandidate(module, "A " + std::string(toString(module))));
    }
    const auto sorted = VellScanEngine::sortedCandidates(candidates);
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < sorted.size(); i += 2) {
        titles.emplace_back(title(sorted[i].module));
        EXPECT_EQ(sorted[i].module, sorted[i + 1].module);
        EXPECT_EQ(sorted[i].displayName.front(), 'A');
    }
    EXPECT_THAT(titles, ElementsAre("Apps", "Clean", "Cloud", "Files", "Guard", "Local AI", "Silicon Health",
                                    "Storage Map", "Tune"));
}

TEST(CandidateOrderTest, StoreEditionSortsTheProtectionModuleAsPrivacy) {
    const ScopedDistributionChannel store(std::string("mac-app-store-free"));
    const auto sorted = VellScanEngine::sortedCandidates({makeCandidate(CorvaneModule::siliconHealth, "s"),
                                                          makeCandidate(CorvaneModule::guardModule, "g"),
                                                          makeCandidate(CorvaneModule::localAI, "l")});
    EXPECT_THAT(displayNames(sorted), ElementsAre("l", "g", "s"));
}

TEST(CandidateOrderTest, NamesDifferingOnlyInCaseKeepTheirInputOrder) {
    const auto first = makeCandidate(CorvaneModule::clean, "report");
    const auto second = makeCandidate(CorvaneModule::clean, "REPORT");
    const auto third = makeCandidate(CorvaneModule::clean, "Report");
    const auto sorted = VellScanEngine::sortedCandidates({first, makeCandidate(CorvaneModule::apps, "z"), second, third});
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[1].id, first.id);
    EXPECT_EQ(sorted[2].id, second.id);
    EXPECT_EQ(sorted[3].id, third.id);
}

} // namespace
} // namespace corvane
