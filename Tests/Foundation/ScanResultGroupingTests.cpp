/*
 * Checks how scan candidates are merged into the cards of a result list: which ones share a card,
 * what the card says, how its bytes are counted and where it sorts. A test describes its
 * candidates as Spec values, make turns one into a ScanCandidate, and group runs a whole list
 * through ScanResultGrouper; tests that need another layout, a ScanReport or the candidates
 * themselves call the grouper directly. Input order matters, because a card takes its detail text
 * from its first candidate and its representative path from the first one that has a path. The
 * last test covers the card's JSON form and its strict reader.
 */
#include "CorvaneCore/Foundation/ScanResultGrouping.hpp"

#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "Support/ScopedEnvironment.hpp"

namespace corvane {
namespace {

using D = VellScanSelectionDisposition;
using S = SafetyClassification;
using B = RemovalBehavior;
using K = CandidateKind;
using M = CorvaneModule;

// Describes one candidate by the fields these tests vary. The defaults form an auto-selected
// cleanup item, so {} is a complete Spec and a test names just what matters to it. Designated
// initializers must follow declaration order, so swapping fields here stops tests that name
// several of them from compiling.
struct Spec {
    M module = M::clean;
    K kind = K::userCache;
    S safety = S::safeDefault;
    B behavior = B::moveToTrash;
    std::string name = "Item";
    std::optional<std::string> path = std::nullopt;
    std::int64_t size = 0;
    // Values are text, whatever they mean: a count is written "3" and a flag "true".
    Metadata metadata = {};
};

// Fields of ScanCandidate that are not set here keep their own defaults. A field added to Spec has
// no effect on a test until it is copied here too.
ScanCandidate make(const Spec& spec) {
    ScanCandidate c;
    c.module = spec.module;
    c.kind = spec.kind;
    c.safety = spec.safety;
    c.behavior = spec.behavior;
    c.displayName = spec.name;
    c.path = spec.path;
    c.sizeBytes = spec.size;
    c.metadata = spec.metadata;
    return c;
}

// Hands the candidates on in the order given, which the tests of detail and representative path
// rely on. The grouper is built without a layout, so login items get the macOS words; a test of
// the other layout has to build its own grouper.
std::vector<ScanResultGroup> group(const std::vector<Spec>& specs) {
    std::vector<ScanCandidate> candidates;
    for (const auto& spec : specs) candidates.push_back(make(spec));
    return ScanResultGrouper().groups(candidates);
}

TEST(ScanResultGrouping, CandidatesAgreeingOnTheKeyShareOneCard) {
    const auto cards = group({
        {.name = "Safari", .path = "~/Library/Caches/com.apple.Safari", .size = 100},
        {.name = "Mail", .path = "~/Library/Caches/com.apple.mail", .size = 40},
    });
    ASSERT_EQ(cards.size(), 1u);
    // Thirteen fields joined by twelve bars: five enum names, then seven metadata values and the
    // duplicate group, which are empty here. The eight bars at the end thus stand for eight empty
    // fields, and one more field in the key would change this id.
    EXPECT_EQ(cards[0].id, "clean|userCache|safeDefault|moveToTrash|autoSelected||||||||");
    // Name, path and size are not in the key, so both candidates merge and 100 + 40 gives 140
    // bytes.
    EXPECT_EQ(cards[0].count, 2);
    EXPECT_EQ(cards[0].totalBytes, 140);
    EXPECT_EQ(cards[0].title, "User caches");
    EXPECT_EQ(cards[0].representativePath, "~/Library/Caches/com.apple.Safari");
    EXPECT_EQ(cards[0].disposition, D::autoSelected);
}

// The letters a to g mark the place of each value in the key: provider comes first and
// cloudProvider seventh, although cloudProvider is listed first here. The hash gets the prefix
// "duplicate:", and the "z" of an unrelated key must not turn up at all.
TEST(ScanResultGrouping, GroupingKeyTakesMetadataAndGroupKeyInOrder) {
    const auto candidate = make({.module = M::files, .kind = K::duplicateFile, .safety = S::reviewRecommended,
                                 .metadata = {{"cloudProvider", "g"}, {"provider", "a"}, {"source", "b"},
                                              {"leftoverRole", "c"}, {"cacheRole", "d"}, {"artifactCategory", "e"},
                                              {"scanRootName", "f"}, {"duplicateHash", "abc"}, {"unrelated", "z"}}});
    EXPECT_EQ(scanResultGroupingKey(candidate),
              "files|duplicateFile|reviewRecommended|moveToTrash|manualWorkflow|a|b|c|d|e|f|g|duplicate:abc");
}

TEST(ScanResultGrouping, MetadataAndReviewGroupSplitCards) {
    // Two candidates that differ in nothing but metadata, and the number of cards they must give:
    // 2 when the difference reaches the key, 1 when it does not.
    struct Case { const char* name; Metadata first; Metadata second; size_t cards; };
    // A missing value and an empty one both leave an empty field in the key, so {} and {"source",
    // ""} share a card. The bundleID pair shows that metadata outside the key is ignored even when
    // it differs.
    const std::vector<Case> cases{
        {"scan root differs", {{"scanRootName", "Home"}}, {{"scanRootName", "Volumes"}}, 2},
        {"cache role differs", {{"cacheRole", "browser"}}, {{"cacheRole", "app"}}, 2},
        {"unrelated metadata", {{"bundleID", "a"}}, {{"bundleID", "b"}}, 1},
        {"duplicate hash differs", {{"duplicateHash", "1"}}, {{"duplicateHash", "2"}}, 2},
        {"same duplicate hash", {{"duplicateHash", "1"}}, {{"duplicateHash", "1"}}, 1},
        {"absent and empty value agree", {}, {{"source", ""}}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(group({{.metadata = c.first}, {.metadata = c.second}}).size(), c.cards) << c.name;
    }
    // Safety, behaviour and so disposition take part too.
    EXPECT_EQ(group({{.safety = S::safeDefault}, {.safety = S::reviewRecommended}}).size(), 2u);
    // The behavior is a field of the key in its own right, so these two split even if both get the
    // same disposition.
    EXPECT_EQ(group({{.behavior = B::moveToTrash}, {.behavior = B::quarantine}}).size(), 2u);
}

// A title comes from metadata where the kind has a rule for it. Otherwise a card of one candidate
// takes that candidate's name, and a card of several takes the plural title of the kind.
TEST(ScanResultGrouping, TitlesFollowModuleKindAndMetadata) {
    struct Case { const char* name; std::vector<Spec> specs; const char* title; };
    // The base specs carry no metadata, so on their own they show the fallback titles. Listing one
    // twice gives two equal keys and so one card of two, which is how the plural titles are
    // reached.
    const Spec large{.module = M::files, .kind = K::largeFile, .safety = S::reviewRecommended, .name = "movie.mov"};
    const Spec dup{.module = M::files, .kind = K::duplicateFile, .safety = S::reviewRecommended, .name = "a.jpg"};
    const Spec similar{.module = M::files, .kind = K::similarImage, .safety = S::reviewRecommended, .name = "b.jpg"};
    const Spec leftover{.module = M::apps, .kind = K::appLeftover, .safety = S::reviewRecommended, .name = "Old"};
    const Spec model{.module = M::localAI, .kind = K::aiModelWeight, .safety = S::reviewRecommended, .name = "m"};
    const Spec cloudFile{.module = M::cloud, .kind = K::cloudFile, .safety = S::reviewRecommended, .name = "c"};
    const Spec app{.module = M::apps, .kind = K::appBundle, .safety = S::reviewRecommended, .name = "Editor.app"};

    // Works on a copy, so the base specs stay as they are for later cases. The metadata is
    // replaced as a whole, not merged, and the behavior of the base stays unless one is given.
    auto with = [](Spec spec, Metadata metadata, std::optional<B> behavior = std::nullopt) {
        spec.metadata = std::move(metadata);
        if (behavior) spec.behavior = *behavior;
        return spec;
    };

    // The group count is read from metadata: two candidates with groupCount "3" still say "3
    // files". A category is split at its hyphens and each word gets a capital first letter and
    // small letters after it, so "GGUF-files" becomes "Gguf Files"; in "3d-assets" the first
    // character is a digit and the d stays small. A local AI title needs a provider and otherwise
    // falls back to the name "m", while a cloud title puts "Cloud" in the provider's place, hence
    // "Cloud cloud files".
    const std::vector<Case> cases{
        {"one large file", {large}, "movie.mov"},
        {"two large files", {large, large}, "Large files"},
        {"duplicate with group count", {with(dup, {{"groupCount", "3"}, {"duplicateHash", "h"}})},
         "Duplicate group (3 files)"},
        {"group count is the scanner's, not the card's",
         {with(dup, {{"groupCount", "3"}, {"duplicateHash", "h"}}), with(dup, {{"groupCount", "3"}, {"duplicateHash", "h"}})},
         "Duplicate group (3 files)"},
        {"duplicate without group count", {dup}, "a.jpg"},
        {"similar image with group count", {with(similar, {{"groupCount", "4"}})}, "Similar image group (4 files)"},
        {"similar images without group count", {similar, similar}, "Similar images"},
        {"leftover role", {with(leftover, {{"leftoverRole", "application-support"}})},
         "App leftovers: application support"},
        {"uninstall role", {with(leftover, {{"uninstallRole", "launch-agent"}})}, "App leftovers: launch agent"},
        {"leftover role wins", {with(leftover, {{"leftoverRole", "cache"}, {"uninstallRole", "prefs"}})},
         "App leftovers: cache"},
        {"no role", {leftover}, "App leftovers: support files"},
        {"local AI category", {with(model, {{"provider", "Ollama"}, {"artifactCategory", "model-weights"}})},
         "Ollama Model Weights"},
        {"local AI category case", {with(model, {{"provider", "LM Studio"}, {"artifactCategory", "GGUF-files"}})},
         "LM Studio Gguf Files"},
        {"local AI category with digit", {with(model, {{"provider", "P"}, {"artifactCategory", "3d-assets"}})},
         "P 3d Assets"},
        {"local AI without category", {with(model, {{"provider", "Ollama"}})}, "Ollama AI model weights"},
        {"local AI without provider", {with(model, {{"artifactCategory", "model-weights"}})}, "m"},
        {"cloud provider", {with(cloudFile, {{"provider", "Dropbox"}})}, "Dropbox cloud files"},
        {"cloud provider key", {with(cloudFile, {{"cloudProvider", "Google Drive"}})}, "Google Drive cloud files"},
        {"provider wins over cloud provider", {with(cloudFile, {{"provider", "A"}, {"cloudProvider", "B"}})},
         "A cloud files"},
        {"cloud without provider", {cloudFile}, "Cloud cloud files"},
        {"cloud module, any kind, one candidate", {Spec{.module = M::cloud, .kind = K::largeFile, .name = "x"}},
         "Cloud large files"},
        {"app update", {with(app, {}, B::update)}, "App update reviews"},
        {"app bundle removed", {app}, "Editor.app"},
        {"app bundles removed", {app, app}, "Applications"},
    };
    for (const auto& c : cases) {
        // The specs of a case share one key, so the first card is the whole result. The check for
        // an empty list must come before cards[0] is read.
        const auto cards = group(c.specs);
        ASSERT_FALSE(cards.empty()) << c.name;
        EXPECT_EQ(cards[0].title, c.title) << c.name;
    }
}

// On a Linux desktop programs start from startup entries: Tune's card beside "Open Startup Items"
// says so too; the macOS layout keeps "Login items".
TEST(ScanResultGrouping, LoginItemCardsUseTheLayoutsWords) {
    const Spec entry{.module = M::tune, .kind = K::loginItem, .safety = S::reviewRecommended, .name = "a"};
    const Spec broken{.module = M::tune, .kind = K::brokenLoginItem, .safety = S::reviewRecommended, .name = "b"};
    std::vector<ScanCandidate> candidates;
    // The same two candidates go to both groupers below, so the layout alone accounts for the
    // different title. Two are needed, since a single one would be titled by its name, "a".
    for (const auto& spec : {entry, entry}) candidates.push_back(make(spec));
    EXPECT_EQ(ScanResultGrouper().groups(candidates).at(0).title, "Login items");
    EXPECT_EQ(ScanResultGrouper{HomeLayoutKind::freedesktop}.groups(candidates).at(0).title, "Startup items");
    candidates = {make(broken), make(broken)};
    EXPECT_EQ(ScanResultGrouper{HomeLayoutKind::freedesktop}.groups(candidates).at(0).title, "Broken startup items");
    // A kind without words of its own for a layout keeps its usual title. The std::string wrappers
    // make this a comparison of text, whatever string type title returns.
    EXPECT_EQ(std::string(title(K::userCache, HomeLayoutKind::freedesktop)), std::string(title(K::userCache)));
}

TEST(ScanResultGrouping, DetailFollowsTheFirstCandidatesDisposition) {
    struct Case { const char* name; std::vector<Spec> specs; const char* detail; };
    // Differs from the default Spec in its safety alone, which is enough to move the same user
    // cache from auto-selected to needing confirmation.
    const Spec review{.kind = K::userCache, .safety = S::reviewRecommended};
    Spec eligible = review;
    // The flag changes the detail text but not the key, so eligible and review still land in one
    // card.
    eligible.metadata = {{"batchCleanupEligible", "true"}};
    // The kind counts as well as the safety: with reviewRecommended a user cache asks for
    // confirmation, while a large file is sent to its guided workflow. The "auto" case holds one
    // Spec made of defaults.
    const std::vector<Case> cases{
        {"auto", {{}}, "Safe cleanup candidate."},
        {"batch eligible", {eligible}, "Can be handled through the batch review cleanup flow."},
        {"needs confirmation", {review}, "Needs confirmation before cleanup."},
        // Eligibility is not part of the key: the first candidate speaks for the card.
        {"eligible first", {eligible, review}, "Can be handled through the batch review cleanup flow."},
        {"not eligible first", {review, eligible}, "Needs confirmation before cleanup."},
        {"manual", {{.kind = K::largeFile, .safety = S::reviewRecommended}},
         "Open the guided workflow before changing this item."},
        {"high risk", {{.kind = K::aiPromptHistory, .safety = S::highRisk}},
         "High-risk data requires explicit workflow review."},
        {"blocked", {{.safety = S::blocked}}, "Blocked by permissions or safety policy."},
    };
    for (const auto& c : cases) {
        const auto cards = group(c.specs);
        ASSERT_EQ(cards.size(), 1u) << c.name;
        EXPECT_EQ(cards[0].detail, c.detail) << c.name;
        // For the two mixed cases this proves that both candidates were merged, and that the
        // detail was not simply taken from a card that lost the other one.
        EXPECT_EQ(cards[0].count, static_cast<int>(c.specs.size())) << c.name;
    }
}

// Unlike the detail, the path may come from a later candidate: in the second check two candidates
// without a path are passed over and "~/third" wins over "~/fourth". If none has a path, the card
// has none either.
TEST(ScanResultGrouping, RepresentativePathIsTheFirstPresentPath) {
    EXPECT_FALSE(group({{}, {}})[0].representativePath);
    EXPECT_EQ(group({{}, {}, {.path = "~/third"}, {.path = "~/fourth"}})[0].representativePath, "~/third");
    EXPECT_EQ(group({{.path = ""}, {.path = "~/second"}})[0].representativePath, "");   // present though empty
}

TEST(ScanResultGrouping, CardsOrderByDispositionModuleTitleSizeThenTitle) {
    // The last key compares titles in the system locale; the C locale must still ignore case.
    for (const char* systemLocale : {"en_US.UTF-8", "C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(systemLocale);
        testing::ScopedEnvironment environment;
        // Must be set before group runs, because the grouper sorts inside that call.
        environment.set("LC_ALL", systemLocale);
        // Each spec gives a card of its own. The sizes are chosen against the wrong order: the
        // blocked card is the largest at 9000 yet must come last, the manual one at 7000 must
        // follow the review one at 5000, and the Apps card of 1 byte must precede the Clean cards
        // of 20 and 10. Only the three Tune cards tie on size, so the title decides there; plain
        // byte order would put "Banana" before "apple".
        const auto cards = group({
            {.module = M::clean, .kind = K::userLog, .safety = S::blocked, .name = "blocked", .size = 9000},
            {.module = M::clean, .kind = K::userCache, .safety = S::reviewRecommended, .name = "big review",
             .size = 5000},
            {.module = M::clean, .kind = K::systemCache, .name = "small clean", .size = 10},
            {.module = M::clean, .kind = K::userLog, .name = "larger clean", .size = 20},
            {.module = M::apps, .kind = K::appLeftover, .name = "apps card", .size = 1},
            {.module = M::files, .kind = K::largeFile, .safety = S::reviewRecommended, .name = "manual", .size = 7000},
            {.module = M::tune, .kind = K::systemLog, .name = "Banana", .size = 5},
            {.module = M::tune, .kind = K::userLog, .name = "apple", .size = 5},
            {.module = M::tune, .kind = K::trash, .name = "cherry", .size = 5},
        });
        // Comparing the whole list of titles checks order and number of cards in one step. The
        // candidate named "apps card" appears under its leftover title, since the leftover rule
        // does not use the name.
        std::vector<std::string> titles;
        for (const auto& card : cards) titles.push_back(card.title);
        EXPECT_EQ(titles, (std::vector<std::string>{
                              "App leftovers: support files", // autoSelected, module "Apps"
                              "larger clean",                 // autoSelected, "Clean", larger total first
                              "small clean",
                              "apple",                        // autoSelected, "Tune", equal sizes: title, ignoring case
                              "Banana",
                              "cherry",
                              "big review",                   // needsReview
                              "manual",                       // manualWorkflow
                              "blocked",                      // blocked last however large
                          }));
    }
}

// The four candidates agree in kind, safety, behavior and size, so the module has to decide.
// Sorting by candidate name would give h, l, s, t, which differs from the expected l, h, s, t.
TEST(ScanResultGrouping, ModulesSortByTitleNotByDeclarationOrder) {
    // Plain character order of the titles: "Local AI" < "Silicon Health" < "Storage Map" < "Tune".
    const auto cards = group({
        {.module = M::tune, .name = "t"},
        {.module = M::storageMap, .name = "s"},
        {.module = M::localAI, .name = "l"},
        {.module = M::siliconHealth, .name = "h"},
    });
    // Stops the test before the indexed reads below if cards were merged or lost.
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(cards[0].module, M::localAI);
    EXPECT_EQ(cards[1].module, M::siliconHealth);
    EXPECT_EQ(cards[2].module, M::storageMap);
    EXPECT_EQ(cards[3].module, M::tune);
}

TEST(ScanResultGrouping, EveryCandidateLandsInExactlyOneCard) {
    // Nothing in gives no cards, not one empty card. The vector type is written out because groups
    // also takes a ScanReport.
    EXPECT_TRUE(ScanResultGrouper().groups(std::vector<ScanCandidate>{}).empty());

    std::vector<Spec> specs;
    // The remainders by 3, 2, 5 and 4 repeat together after 60 items, so one full round covers
    // every mix of module, kind, safety and scan root that this pattern can give. No item has a
    // path, so none lies inside another and each size counts in full.
    for (int i = 0; i < 60; ++i) {
        specs.push_back({.module = (i % 3 == 0) ? M::clean : M::files,
                         .kind = (i % 2 == 0) ? K::userCache : K::largeFile,
                         .safety = (i % 5 == 0) ? S::reviewRecommended : S::safeDefault,
                         .size = i,
                         .metadata = {{"scanRootName", std::to_string(i % 4)}}});
    }
    const auto cards = group(specs);
    int count = 0;
    std::int64_t bytes = 0;
    std::set<std::string> ids;
    for (const auto& card : cards) {
        EXPECT_GE(card.count, 1);
        count += card.count;
        bytes += card.totalBytes;
        // A set refuses a value it already holds, so a second card with the same id fails here.
        // Together with the sums below, this shows that no candidate is dropped, counted twice or
        // spread over two cards with one key.
        EXPECT_TRUE(ids.insert(card.id).second) << card.id;
    }
    EXPECT_EQ(count, 60);
    // The sizes are 0 to 59, so the total is 59 * 60 / 2 = 1770.
    EXPECT_EQ(bytes, 59 * 60 / 2);

    ScanReport report;
    for (const auto& spec : specs) report.candidates.push_back(make(spec));
    // Grouping a report must give the same cards in the same order as grouping its candidates in a
    // plain vector.
    EXPECT_EQ(ScanResultGrouper().groups(report), cards);
}

// A list's header counts a folder and what lies inside it once; its cards must add up to it, so a
// finding inside another card's folder counts with that folder, and the storage map (a map of the
// disk, the home included) adds to no card.
TEST(ScanResultGrouping, CardsAddUpToTheListsTotal) {
    // The logs folder lies inside the vendor-tool cache folder, so its 16,500 bytes are already
    // part of the 60,200. The home node contains everything else, and its 3,520,000 bytes would
    // swamp the sum if it were counted.
    const std::vector<Spec> specs{
        {.kind = K::userCache, .name = "vendor-tool", .path = "~/.cache/vendor-tool", .size = 60'200},
        {.kind = K::userLog, .name = "logs", .path = "~/.cache/vendor-tool/logs", .size = 16'500},
        {.kind = K::userLog, .name = "app.log", .path = "~/.local/state/app/app.log", .size = 4},
        {.kind = K::trash, .behavior = B::removePermanently, .name = "Trash", .path = "~/.local/share/Trash",
         .size = 314'600},
        {.module = M::storageMap, .kind = K::storageNode, .safety = S::reviewRecommended, .behavior = B::revealOnly,
         .name = "Home", .path = "~", .size = 3'520'000},
    };
    std::vector<ScanCandidate> candidates;
    for (const auto& spec : specs) candidates.push_back(make(spec));
    const auto cards = ScanResultGrouper().groups(candidates);
    std::int64_t sum = 0;
    std::map<K, std::int64_t> byKind;
    for (const auto& card : cards) {
        sum += card.totalBytes;
        // Plain assignment is enough because each kind has one card here: the two log specs agree
        // on the key and share theirs.
        byKind[card.kind] = card.totalBytes;
    }
    // The list's own total is computed with the storage map left out, and the cards must match it.
    // The next line pins the same sum to fixed numbers, 374,804 bytes, so a mistake made alike in
    // both calculations still shows.
    EXPECT_EQ(sum, outermostItemBytes(candidates, [](const ScanCandidate& c) { return !isDiskMapNode(c); }));
    EXPECT_EQ(sum, 60'200 + 4 + 314'600);
    // That card holds two log candidates, but the 16,500 bytes go to the cache card and the 4
    // bytes of app.log remain.
    EXPECT_EQ(byKind[K::userLog], 4) << "the logs inside the cache folder count with the cache";
    EXPECT_EQ(byKind[K::storageNode], 0);
}

// Adding the two sizes would pass the largest 64-bit value, which is undefined for signed integers
// in C++. The total has to stop at that value instead of wrapping to a negative one.
TEST(ScanResultGrouping, TotalsSaturateInsteadOfOverflowing) {
    const auto max = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(group({{.size = max}, {.size = max}})[0].totalBytes, max);
}

TEST(ScanResultGroup, JsonRoundTripAndStrictReading) {
    // Values are given by position, so this must keep the order of the fields in ScanResultGroup.
    // The last one, the representative path, is left without a value.
    const ScanResultGroup card{"clean|userCache|safeDefault|moveToTrash|autoSelected||||||||", M::clean, K::userCache,
                               S::safeDefault, B::moveToTrash, D::autoSelected, "User caches",
                               "Safe cleanup candidate.", 2, 140, std::nullopt};
    const nlohmann::json json = card;
    // An absent path is left out of the JSON altogether; it is not written as null.
    EXPECT_FALSE(json.contains("representativePath"));
    EXPECT_EQ(json["disposition"], "autoSelected");
    EXPECT_EQ(json["totalBytes"], 140);
    EXPECT_EQ(json.get<ScanResultGroup>(), card);

    ScanResultGroup withPath = card;
    withPath.representativePath = "~/Library/Caches";
    EXPECT_EQ(nlohmann::json(withPath).get<ScanResultGroup>(), withPath);

    // The reader is more lenient than the writer here: an explicit null means the same as a
    // missing key.
    nlohmann::json nullPath = json;
    nullPath["representativePath"] = nullptr;
    EXPECT_EQ(nullPath.get<ScanResultGroup>(), card);

    // The ten required keys are removed one at a time, each from a fresh copy, so a failure points
    // to a single key. The representative path is not in the list because it may be missing.
    for (const char* key : {"id", "module", "kind", "safety", "behavior", "disposition", "title", "detail", "count",
                            "totalBytes"}) {
        nlohmann::json missing = json;
        missing.erase(key);
        EXPECT_THROW(missing.get<ScanResultGroup>(), CorvaneError) << key;
    }
    // One unusable value for a key that is otherwise fine.
    struct Bad { const char* key; nlohmann::json value; };
    // Names must match exactly, including case, and numbers are not converted: 2.5 is not cut to 2
    // and the text "140" is not read as 140. The path may be missing or null, but a value of
    // another type is still an error.
    const std::vector<Bad> bad{
        {"disposition", "AutoSelected"}, {"kind", "cache"}, {"count", 2.5}, {"totalBytes", "140"},
        {"representativePath", 3},
    };
    for (const auto& b : bad) {
        nlohmann::json broken = json;
        broken[b.key] = b.value;
        EXPECT_THROW(broken.get<ScanResultGroup>(), CorvaneError) << b.key;
    }
}

} // namespace
} // namespace corvane
