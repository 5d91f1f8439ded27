// The local AI management panel on plain findings: provider summaries (grouping, order, the largest
// finding and its purge step, categories, privacy), the four statistics, the ask-before-wipe queue
// and its tiles, the command-line and editor cache review, and the storage map's header, bar and
// tiles. Then the publisher over a real view model: it lists the module's findings only on the
// module's screen, and its two buttons reach the view model only for findings that allow them.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include <limits>
#include <map>

#include "CorvaneApp/ModuleScreen/Panels/LocalAIPanelPresenter.hpp"
#include "CorvaneApp/ModuleScreen/Panels/LocalAIPanelPublisher.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/LocalAI/LocalAIScanner.hpp"
#include "LocalAIFindingsFixture.hpp"
#include "Support/TempDir.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

using S = SafetyClassification;
using B = RemovalBehavior;
using K = CandidateKind;

// Builds the finding the tests here start from. The name drives everything: "a" becomes id "id-a"
// and path "~/.cache/a", and later tests rely on both forms. Without arguments it is a
// review-recommended AI cache that moves to the trash and carries no provider, so it lands under
// "Unknown".
ScanCandidate localAIPanelFinding(const std::string& name, std::int64_t bytes, Metadata metadata = {},
                                  K kind = K::aiCache, S safety = S::reviewRecommended, B behavior = B::moveToTrash) {
    return localaifixture::localAIRenderFinding("id-" + name, name, bytes, kind, safety, behavior, "~/.cache/" + name,
                                                std::move(metadata));
}

// One formatter for the whole run, built on first use; being static, the returned reference stays
// valid after the call. Its locale and zone match those handed to the presenter below, otherwise
// expected and shown sizes could differ.
const LocaleFormatters& localAIPanelFormatters() {
    static const LocaleFormatters formatters("en_US", {"en_US", "UTC"});
    return formatters;
}

// Expected sizes go through the same kind of formatter as the panel's, so an assertion pins which
// byte total is shown and leaves the spelling of the size to the formatter.
std::string localAIPanelSize(std::int64_t bytes) { return localAIPanelFormatters().fileSize(bytes); }

LocalAIPanelPresentation localAIPanelPresent(std::vector<ScanCandidate> candidates, bool executing = false) {
    return LocalAIPanelPresenter::present({std::move(candidates), "en_US", {"en_US", "UTC"}, executing});
}

// Calls the grouping step directly, below the finished panel, so tests can read raw byte totals,
// privacy counts and the full category list before tiles shorten them.
std::vector<LocalAIProviderSummary> localAIPanelSummaries(const std::vector<ScanCandidate>& candidates) {
    const LocaleCollator collator(icu::Locale("en_US"), LocaleCollator::Sensitivity::ignoreCase);
    return LocalAIPanelPresenter::summaries(candidates, collator);
}

std::vector<std::string> localAIPanelProviders(const std::vector<LocalAIProviderSummary>& summaries) {
    std::vector<std::string> names;
    for (const auto& summary : summaries) names.push_back(summary.provider);
    return names;
}

TEST(LocalAIPanelProviders, GroupOrderAndCount) {
    // No provider key at all: one "Unknown" provider, counted in the singular.
    const auto unknown = localAIPanelPresent({localAIPanelFinding("a", 10), localAIPanelFinding("b", 20)});
    // A fatal check, because the next lines index element 0 and would read past the end of an
    // empty list.
    ASSERT_EQ(unknown.providerTiles.size(), 1u);
    EXPECT_EQ(unknown.providerTiles[0].provider, "Unknown");
    // 10 + 20 bytes from two findings of the one group give 30.
    EXPECT_EQ(unknown.providerTiles[0].countLine, "2 items \u00B7 " + localAIPanelSize(30));
    EXPECT_EQ(unknown.providerCountText, "1 provider");

    // Seven providers: all counted, the six largest get tiles.
    std::vector<ScanCandidate> seven;
    // Sizes run from 100 for P0 to 106 for P6, so each provider has a distinct rank: the largest,
    // P6, must come first, and P0 is the one left without a tile.
    for (int i = 0; i < 7; ++i) {
        seven.push_back(localAIPanelFinding("m" + std::to_string(i), 100 + i, {{"provider", "P" + std::to_string(i)}}));
    }
    const auto many = localAIPanelPresent(seven);
    // The count text is taken before the cut to six tiles, so it still says seven.
    EXPECT_EQ(many.providerCountText, "7 providers");
    ASSERT_EQ(many.providerTiles.size(), 6u);
    EXPECT_EQ(many.providerTiles.front().provider, "P6");
    EXPECT_EQ(many.providerTiles.back().provider, "P1");

    // Equal bytes: case-insensitive name order, whatever the input order; bytes first.
    const auto ordered = localAIPanelSummaries({localAIPanelFinding("1", 50, {{"provider", "beta"}}),
                                                localAIPanelFinding("2", 50, {{"provider", "Alpha"}}),
                                                localAIPanelFinding("3", 50, {{"provider", "alpha2"}}),
                                                localAIPanelFinding("4", 90, {{"provider", "zeta"}})});
    // "zeta" is last in the input and last by name, yet leads with 90 bytes, which shows that size
    // is compared before the name. The three providers at 50 bytes arrive as beta, Alpha, alpha2
    // and leave in name order.
    EXPECT_EQ(localAIPanelProviders(ordered), (std::vector<std::string>{"zeta", "Alpha", "alpha2", "beta"}));
}

TEST(LocalAIPanelProviders, LargestFindingCategoriesAndPrivacy) {
    const Metadata first{{"provider", "Ollama"}, {"artifactCategory", "model-weights"}, {"managementAction", "Run ollama rm."}};
    // Ollama adds up to 10 + 500 + 500 + 5 + 5 + 5 = 1025 bytes and LM Studio to 901, which fixes
    // their places as 0 and 1 below. LM Studio owns the largest single finding (900), so ordering
    // by largest finding instead of total would swap them.
    const auto summaries = localAIPanelSummaries({
        localAIPanelFinding("small", 10, {{"provider", "Ollama"}, {"managementAction", "Smaller step."}}),
        localAIPanelFinding("first", 500, first, K::aiModelWeight),
        localAIPanelFinding("second", 500, {{"provider", "Ollama"}, {"artifactCategory", "prompt-history"}},
                            K::aiPromptHistory, S::safeDefault),
        localAIPanelFinding("risky", 5, {{"provider", "Ollama"}, {"privacyRisk", "high"}, {"artifactCategory", "b-c"}}),
        localAIPanelFinding("vectors", 5, {{"provider", "Ollama"}, {"artifactCategory", "a-cat"}}, K::vectorDatabase),
        localAIPanelFinding("odd", 5, {{"provider", "Ollama"}, {"artifactCategory", "Zed"}}),
        // The largest of its provider carries no purge step: the fixed one, not the smaller one's.
        localAIPanelFinding("big", 900, {{"provider", "LM Studio"}}),
        localAIPanelFinding("tiny", 1, {{"provider", "LM Studio"}, {"managementAction", "Smaller step."}}, K::aiCache,
                            S::highRisk),
    });
    ASSERT_EQ(summaries.size(), 2u);
    const auto& ollama = summaries[0];
    EXPECT_EQ(ollama.provider, "Ollama");
    EXPECT_EQ(ollama.largestName, "first"); // the first of the equal largest
    EXPECT_EQ(ollama.largestBytes, 500);
    // The step belongs to the finding named as largest. "Smaller step." comes earlier in the input
    // but sits on a 10-byte finding, so it must not be picked.
    EXPECT_EQ(ollama.action, "Run ollama rm.");
    // A safe prompt history and a vector store count; "privacyRisk" alone does not.
    EXPECT_EQ(ollama.privacyCount, 2);
    // Categories are listed in plain character order, where the capital in "Zed" sorts before the
    // lower-case names; provider names go through the locale's collator instead. The finding
    // "small" has no category and adds no empty entry.
    EXPECT_EQ(ollama.categories, (std::vector<std::string>{"Zed", "a-cat", "b-c", "model-weights", "prompt-history"}));
    const auto& studio = summaries[1];
    EXPECT_EQ(studio.action, "Review provider artifacts before cleanup.");
    EXPECT_EQ(studio.privacyCount, 1); // high risk
    EXPECT_TRUE(studio.categories.empty());

    // Four categories for one provider, one more than the tile has pills for. The cut follows the
    // sorted order and not size, so "model-weights" drops out although its finding is by far the
    // largest.
    const auto panel = localAIPanelPresent({localAIPanelFinding("first", 500, first, K::aiModelWeight),
                                            localAIPanelFinding("x", 5, {{"provider", "Ollama"}, {"artifactCategory", "a-cat"}}),
                                            localAIPanelFinding("y", 5, {{"provider", "Ollama"}, {"artifactCategory", "b-c"}}),
                                            localAIPanelFinding("z", 5, {{"provider", "Ollama"}, {"artifactCategory", "c-d"}})});
    const auto& tile = panel.providerTiles.at(0);
    // Pills show the category keys with hyphens turned into spaces: "a-cat" becomes "a cat".
    EXPECT_EQ(tile.categoryPills, (std::vector<std::string>{"a cat", "b c", "c d"}));
    EXPECT_FALSE(tile.showsPrivacy);
    EXPECT_EQ(tile.largestLine, "Largest: first, " + localAIPanelSize(500));
    EXPECT_EQ(tile.accessibilityLabel, "Ollama Local AI provider");
    // The total is 500 + 5 + 5 + 5 = 515. The privacy part is spoken even at zero, while the
    // visible privacy mark is left off.
    EXPECT_EQ(tile.accessibilityValue, "4 items, " + localAIPanelSize(515) + ", 0 privacy review");
    EXPECT_EQ(tile.accessibilityHint, "Run ollama rm.");
    EXPECT_EQ(panel.stats.at(2).value, "0");
    // The privacy statistic goes neutral at zero; with one such finding the statistics test
    // expects "energy" instead.
    EXPECT_EQ(panel.stats.at(2).tone, "neutral");
}

TEST(LocalAIPanelProviders, ByteSumsSaturate) {
    const auto max = std::numeric_limits<std::int64_t>::max();
    // Adding these two sizes plainly would overflow a signed 64-bit integer, which is undefined
    // behaviour in C++. Each is one below the maximum, so a result equal to the maximum can only
    // come from clamping the sum, not from keeping one of the inputs.
    const auto summaries = localAIPanelSummaries({localAIPanelFinding("a", max - 1), localAIPanelFinding("b", max - 1)});
    EXPECT_EQ(summaries.at(0).bytes, max);
}

TEST(LocalAIPanelStats, FourFiguresWithAndWithoutCaches) {
    // The second finding has the model-weights category but the cache kind. The weights figure
    // stays at 4,000 and not 4,007, so this statistic goes by kind. The history finding counts for
    // privacy although it is rated safe.
    const auto none = localAIPanelPresent({localAIPanelFinding("model", 4'000, {}, K::aiModelWeight),
                                           localAIPanelFinding("weights-as-cache", 7, {{"artifactCategory", "model-weights"}}),
                                           localAIPanelFinding("history", 30, {}, K::aiPromptHistory, S::safeDefault)});
    ASSERT_EQ(none.stats.size(), 4u);
    EXPECT_EQ(none.stats[0], (LocalAIStatItem{"Model weights", localAIPanelSize(4'000), "Large re-downloads", "brand"}));
    // Without caches the statistic keeps its place and reads zero in a neutral tone; what
    // disappears is the cache review section, checked below.
    EXPECT_EQ(none.stats[1], (LocalAIStatItem{"CLI/editor cache", localAIPanelSize(0), "0 ask-before-wipe", "neutral"}));
    EXPECT_EQ(none.stats[2], (LocalAIStatItem{"Privacy review", "1", "Prompts or vectors", "energy"}));
    EXPECT_EQ(none.stats[3], (LocalAIStatItem{"Review policy", "Manual", "No prompt/vector auto-delete", "neutral"}));
    EXPECT_FALSE(none.showsCacheReview);

    // Cache membership needs the exact category text. "CLI-editor-cache" differs in case alone and
    // is left out, so the total is 40 + 2 = 42 and the count is 2, not 51 and 3.
    const auto caches = localAIPanelPresent({localAIPanelFinding("c1", 40, {{"artifactCategory", "cli-editor-cache"}}),
                                             localAIPanelFinding("c2", 2, {{"artifactCategory", "cli-editor-cache"}}),
                                             localAIPanelFinding("near", 9, {{"artifactCategory", "CLI-editor-cache"}})});
    EXPECT_EQ(caches.stats[1], (LocalAIStatItem{"CLI/editor cache", localAIPanelSize(42), "2 ask-before-wipe", "brand"}));
    EXPECT_TRUE(caches.showsCacheReview);
}

TEST(LocalAIPanelQueue, EightByRiskThenSize) {
    // Nine findings for eight places. The input is shuffled so that neither input order nor size
    // alone gives the expected list: the blocked finding is the largest at 9,000 bytes and is
    // still the one cut.
    const auto panel = localAIPanelPresent({
        localAIPanelFinding("blocked", 9'000, {}, K::aiCache, S::blocked),
        localAIPanelFinding("safe", 10, {}, K::aiCache, S::safeDefault),
        localAIPanelFinding("review-small", 5),
        localAIPanelFinding("risk-small", 1, {}, K::aiCache, S::highRisk),
        localAIPanelFinding("closed", 50, {}, K::aiCache, S::safeWithAppClosed),
        localAIPanelFinding("review-big", 500),
        localAIPanelFinding("risk-big", 100, {}, K::aiCache, S::highRisk),
        localAIPanelFinding("review-same-1", 7),
        localAIPanelFinding("review-same-2", 7),
    });
    EXPECT_EQ(panel.queueTrailing, "8 shown");
    std::vector<std::string> names;
    for (const auto& tile : panel.queue) names.push_back(tile.displayName);
    // Ranks run high risk, review recommended, safe with the app closed, safe, then blocked; size
    // decides within a rank. That is why "risk-small" with 1 byte stands ahead of "review-big"
    // with 500. The two 7-byte findings keep the order they were given in.
    EXPECT_EQ(names, (std::vector<std::string>{"risk-big", "risk-small", "review-big", "review-same-1", "review-same-2",
                                               "review-small", "closed", "safe"}));

    // A blocked finding is sorted last, not filtered out. With room in the queue it is shown, even
    // though the tile for it offers no enabled primary button.
    const auto withBlocked = localAIPanelPresent({localAIPanelFinding("blocked", 9'000, {}, K::aiCache, S::blocked),
                                                  localAIPanelFinding("safe", 1, {}, K::aiCache, S::safeDefault)});
    EXPECT_EQ(withBlocked.queue.back().displayName, "blocked");
    EXPECT_EQ(withBlocked.queueTrailing, "2 shown");
}

TEST(LocalAIPanelQueue, ActionTiles) {
    // One row per safety and behaviour pairing, followed by the tile expected for it. "hasPath"
    // and "executing" are inputs too; the fields from "pill" onward are outputs.
    struct Case {
        const char* name;
        S safety;
        B behavior;
        bool hasPath;
        bool executing;
        const char* pill;
        const char* pillTone;
        const char* title;
        const char* symbol;
        const char* tone;
        bool primary;
        bool reveal;
        const char* hint;
    };
    // Two rows enable the primary button: a provider command and a high-risk move to the trash.
    // The others each carry something that disables it, such as a reveal-only behaviour, a blocked
    // rating or a run in progress. Revealing depends on the path alone, so it stays enabled for
    // blocked and busy findings. The high-risk row also shows that its guided-review hint replaces
    // the usual one for moving to the trash.
    const Case cases[] = {
        {"command", S::reviewRecommended, B::providerCommand, true, false, "Review", "brand", "Run Command", "terminal",
         "danger", true, true, "Opens a confirmation before running the provider cleanup command."},
        {"reveal-only", S::safeDefault, B::revealOnly, true, false, "Safe", "soft", "Move to Trash", "trash", "energy",
         false, true, "Reveals this Local AI item for manual review."},
        {"blocked", S::blocked, B::moveToTrash, true, false, "Blocked", "danger", "Move to Trash", "trash", "energy",
         false, true, "Opens a confirmation before cleaning this Local AI item."},
        {"risky", S::highRisk, B::moveToTrash, true, false, "Ask first", "energy", "Move to Trash", "trash", "danger",
         true, true, "Opens a guided review before changing this Local AI item."},
        {"busy", S::safeWithAppClosed, B::moveToTrash, true, true, "Close app", "brand", "Move to Trash", "trash",
         "energy", false, true, "Opens a confirmation before cleaning this Local AI item."},
        {"no-path", S::safeDefault, B::terminateProcess, false, false, "Safe", "soft", "Move to Trash", "trash", "energy",
         false, false, "Opens a confirmation before quitting this Local AI process."},
        {"permanent", S::safeDefault, B::removePermanently, true, false, "Safe", "soft", "Move to Trash", "trash",
         "energy", false, true, "Opens a confirmation before cleaning this Local AI item."},
        {"disable", S::safeDefault, B::disable, true, false, "Safe", "soft", "Move to Trash", "trash", "energy", false,
         true, "Opens the supported cleanup workflow for this Local AI item."},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since the assertions below share their lines across
        // all rows.
        SCOPED_TRACE(c.name);
        auto finding = localAIPanelFinding(c.name, 1'000, {}, K::aiCache, c.safety, c.behavior);
        // The path is optional; without one the tile must carry an empty string and disable its
        // reveal button.
        if (!c.hasPath) finding.path.reset();
        const auto tile = LocalAIPanelPresenter::actionTile(finding, localAIPanelFormatters(), c.executing);
        EXPECT_EQ(tile.safetyLabel, c.pill);
        EXPECT_EQ(tile.safetyTone, c.pillTone);
        EXPECT_EQ(tile.primaryTitle, c.title);
        EXPECT_EQ(tile.primarySymbol, c.symbol);
        EXPECT_EQ(tile.primaryTone, c.tone);
        EXPECT_EQ(tile.primaryEnabled, c.primary);
        EXPECT_EQ(tile.revealEnabled, c.reveal);
        EXPECT_EQ(tile.path, c.hasPath ? "~/.cache/" + std::string(c.name) : "");
        EXPECT_EQ(tile.primaryAccessibilityHint, c.hint);
        // The std::string in the middle is needed: two C strings cannot be joined with a plus
        // sign.
        EXPECT_EQ(tile.primaryAccessibilityLabel, c.title + std::string(" ") + c.name);
        EXPECT_EQ(tile.revealAccessibilityLabel, "Reveal " + std::string(c.name) + " in Finder");
        EXPECT_EQ(tile.revealAccessibilityHint, "Opens Finder with this Local AI item selected.");
    }
    // This desktop names its own file manager.
    const auto here = LocalAIPanelPresenter::actionTile(localAIPanelFinding("x", 1), localAIPanelFormatters(), false,
                                                        HomeLayoutKind::freedesktop);
    EXPECT_EQ(here.revealAccessibilityLabel, "Reveal x in Files");
    EXPECT_EQ(here.revealAccessibilityHint, "Opens Files with this Local AI item selected.");
}

TEST(LocalAIPanelQueue, IconsCategoriesAndTexts) {
    struct Case {
        Metadata metadata;
        K kind;
        const char* actionIcon;
        const char* cacheIcon;
        const char* category;
    };
    // The same finding goes through both tile builders, which choose icons separately. A
    // "code-editor" tool type changes both icons, while "ai-app" changes the cache tile's and
    // leaves the action tile on the terminal. The last row has no metadata, so the category text
    // falls back to the title of the finding's kind.
    const Case cases[] = {
        {{{"artifactCategory", "model-weights"}}, K::aiModelWeight, "cpu", "terminal", "model weights"},
        {{{"artifactCategory", "vector-database"}}, K::vectorDatabase, "point.3.connected.trianglepath.dotted", "terminal",
         "vector database"},
        {{{"artifactCategory", "prompt-history"}}, K::aiPromptHistory, "quote.bubble", "terminal", "prompt history"},
        {{{"artifactCategory", "cli-editor-cache"}}, K::aiCache, "terminal", "terminal", "cli editor cache"},
        {{{"artifactCategory", "cli-editor-cache"}, {"toolType", "code-editor"}}, K::aiCache,
         "chevron.left.forwardslash.chevron.right", "chevron.left.forwardslash.chevron.right", "cli editor cache"},
        {{{"artifactCategory", "cli-editor-cache"}, {"toolType", "ai-app"}}, K::aiCache, "terminal",
         "bubble.left.and.bubble.right", "cli editor cache"},
        {{{"artifactCategory", "generated-cache"}}, K::aiCache, "externaldrive", "terminal", "generated cache"},
        {{}, K::aiCache, "externaldrive", "terminal", "AI caches"},
    };
    for (const auto& c : cases) {
        auto finding = localAIPanelFinding("item", 2'048, c.metadata, c.kind);
        SCOPED_TRACE(c.category);
        const auto action = LocalAIPanelPresenter::actionTile(finding, localAIPanelFormatters(), false);
        // The cache tile is built even for kinds that the panel would not list as caches, which
        // pins its fallback: without a tool type it shows the terminal icon.
        const auto cache = LocalAIPanelPresenter::cacheTile(finding, localAIPanelFormatters());
        EXPECT_EQ(action.icon, c.actionIcon);
        EXPECT_EQ(cache.icon, c.cacheIcon);
        EXPECT_EQ(action.sizeLine, localAIPanelSize(2'048) + " \u00B7 " + c.category);
        EXPECT_EQ(action.accessibilityValue, localAIPanelSize(2'048) + ", " + c.category + ", Review");
    }

    // The purge step or the reason; the wipe prompt or the reason; the role or the kind.
    auto plain = localAIPanelFinding("plain", 1);
    EXPECT_EQ(LocalAIPanelPresenter::actionTile(plain, localAIPanelFormatters(), false).detail, plain.reason);
    EXPECT_EQ(LocalAIPanelPresenter::cacheTile(plain, localAIPanelFormatters()).detail, plain.reason);
    // The two texts are kept apart by tile: the action tile reads the management action, the cache
    // tile reads the wipe prompt. With both present, a mix-up between the keys would show here.
    // The role also replaces the kind's title in the size line.
    plain.metadata = {{"managementAction", "Use the app's own reset."}, {"wipePrompt", "Close the editor first."},
                      {"cacheRole", "workspace-state"}};
    EXPECT_EQ(LocalAIPanelPresenter::actionTile(plain, localAIPanelFormatters(), false).detail, "Use the app's own reset.");
    const auto cache = LocalAIPanelPresenter::cacheTile(plain, localAIPanelFormatters());
    EXPECT_EQ(cache.detail, "Close the editor first.");
    EXPECT_EQ(cache.sizeLine, localAIPanelSize(1) + " \u00B7 workspace state");
    // This finding is neither a prompt history nor high risk, so the cache tile asks for the app
    // to be closed and not for a confirmation before the wipe.
    EXPECT_EQ(cache.accessibilityValue, localAIPanelSize(1) + ", close app first");
    EXPECT_EQ(cache.accessibilityLabel, "plain developer cache");
}

TEST(LocalAIPanelCaches, CountsTotalsAndLooks) {
    std::vector<ScanCandidate> nine;
    std::int64_t total = 0;
    // Sizes are 100 to 900, so "cache0" is the smallest and the sum is 4,500. Input order is
    // ascending, the reverse of what the tiles must show.
    for (int i = 0; i < 9; ++i) {
        nine.push_back(localAIPanelFinding("cache" + std::to_string(i), 100 * (i + 1), {{"artifactCategory", "cli-editor-cache"}}));
        total += 100 * (i + 1);
    }
    // Each change covers one reason to ask first: the kind for one cache, the rating for the
    // other. Sizes stay as they were, so both remain among the eight tiles.
    nine[3].kind = K::aiPromptHistory;
    nine[5].safety = S::highRisk;
    const auto panel = localAIPanelPresent(nine);
    // The header covers all nine caches and their 4,500 bytes, including the one that gets no
    // tile.
    EXPECT_EQ(panel.cacheTrailing, "9 items \u00B7 " + localAIPanelSize(total));
    ASSERT_EQ(panel.cacheTiles.size(), 8u);
    // Cache tiles go by size alone. The high-risk "cache5" is not moved to the front, unlike in
    // the ask-before-wipe queue.
    EXPECT_EQ(panel.cacheTiles.front().displayName, "cache8");
    EXPECT_EQ(panel.cacheTiles.back().displayName, "cache1"); // the smallest gets no tile
    for (const auto& tile : panel.cacheTiles) {
        const bool asks = tile.displayName == "cache3" || tile.displayName == "cache5";
        EXPECT_EQ(tile.promptOrWorkspace, asks) << tile.displayName;
        EXPECT_EQ(tile.pill, asks ? "Ask first" : "Close app");
        EXPECT_EQ(tile.pillTone, asks ? "energy" : "brand");
        EXPECT_EQ(tile.accessibilityValue.ends_with(asks ? ", ask before wipe" : ", close app first"), true);
    }

    const auto one = localAIPanelPresent({nine[0]});
    EXPECT_EQ(one.cacheTrailing, "1 item \u00B7 " + localAIPanelSize(100));
}

TEST(LocalAIPanelMap, HeaderBarAndTiles) {
    // The history finding has no bytes at all, to see that an empty finding still counts as an
    // item and still affects the purge tone and the private pill.
    const auto single = localAIPanelPresent({localAIPanelFinding("w", 1'000, {{"provider", "Ollama"}}, K::aiModelWeight),
                                             localAIPanelFinding("h", 0, {{"provider", "Ollama"}}, K::aiPromptHistory)});
    EXPECT_EQ(single.map.trailing, "1 providers \u00B7 " + localAIPanelSize(1'000));
    // Must hold first: the loop below would pass without checking anything on an empty bar, and
    // the colour check reads element 0.
    ASSERT_FALSE(single.map.segments.empty());
    // Every part of the bar has a weight of at least 1, so a category with hardly any bytes cannot
    // end up with no width.
    for (const auto& segment : single.map.segments) EXPECT_GE(segment.weight, 1.0) << segment.label;
    ASSERT_EQ(single.map.segments.size(), single.map.legend.size());
    EXPECT_EQ(single.map.segments[0].color, "palette.brand");
    ASSERT_EQ(single.map.tiles.size(), 1u);
    const auto& tile = single.map.tiles[0];
    EXPECT_EQ(tile.countLine, "2 items \u00B7 " + localAIPanelSize(1'000));
    EXPECT_EQ(tile.purgeTone, "energy"); // a prompt history needs a privacy review
    EXPECT_EQ(tile.privatePill, "1 private");
    // An empty string stands for no pill. Both findings move to the trash, so there is no command
    // to count.
    EXPECT_EQ(tile.commandPill, "");
    EXPECT_EQ(tile.barAccessibilityLabel, "Ollama Local AI artifact mix");
    EXPECT_EQ(tile.accessibilityLabel, "Ollama Local AI storage");
    // The policy text is read back from the tile, so this checks that it is included in the spoken
    // value without fixing its wording.
    EXPECT_EQ(tile.accessibilityValue, "2 items, " + localAIPanelSize(1'000) + ", " + tile.purgePolicy);

    // Purge pill tones: commands, privacy (by kind, risk or metadata), high risk only, neither.
    struct Case {
        ScanCandidate finding;
        const char* tone;
    };
    // The first row is a prompt history with a provider command, which shows that commands win
    // over privacy for the tone. In the second row the "privacyRisk" metadata is enough for the
    // energy tone, although the same key does not raise a provider summary's privacy count.
    const Case cases[] = {
        {localAIPanelFinding("c", 1, {{"provider", "A"}}, K::aiPromptHistory, S::reviewRecommended, B::providerCommand), "brand"},
        {localAIPanelFinding("p", 1, {{"provider", "A"}, {"privacyRisk", "high"}}), "energy"},
        {localAIPanelFinding("r", 1, {{"provider", "A"}}, K::aiCache, S::highRisk), "energy"},
        {localAIPanelFinding("n", 1, {{"provider", "A"}}, K::aiCache, S::safeWithAppClosed), "soft"},
    };
    for (const auto& c : cases) {
        const auto map = localAIPanelPresent({c.finding}).map;
        ASSERT_EQ(map.tiles.size(), 1u);
        EXPECT_EQ(map.tiles[0].purgeTone, c.tone) << c.finding.displayName;
    }
    // Winning the tone does not hide the other fact: the finding with a command and a prompt
    // history gets both pills. The tile is copied out, so it outlives the temporary panel it came
    // from.
    const auto command = localAIPanelPresent({cases[0].finding}).map.tiles[0];
    EXPECT_EQ(command.commandPill, "1 command");
    EXPECT_EQ(command.privatePill, "1 private");
    EXPECT_EQ(localAIPanelPresent({cases[3].finding}).map.tiles[0].privatePill, "");

    std::vector<ScanCandidate> nine;
    for (int i = 0; i < 9; ++i) nine.push_back(localAIPanelFinding("x" + std::to_string(i), 10 + i, {{"provider", "P" + std::to_string(i)}}));
    // The map has its own limit of eight tiles, separate from the six provider tiles above it.
    EXPECT_EQ(localAIPanelPresent(nine).map.tiles.size(), 8u);

    // Category colours: cache colours, the fixed CLI colour, and tertiary ink for other findings.
    const auto colours = localAIPanelPresent({localAIPanelFinding("g", 1, {{"artifactCategory", "generated-cache"}}),
                                              localAIPanelFinding("e", 1, {{"artifactCategory", "cli-editor-cache"}}),
                                              localAIPanelFinding("v", 1, {}, K::vectorDatabase),
                                              localAIPanelFinding("o", 1, {}, K::largeFile)});
    std::map<std::string, std::string> byTitle;
    // Keyed by title so that the order of the legend does not matter. A missing title yields an
    // empty string on lookup and fails the comparison instead of crashing.
    for (const auto& row : colours.map.legend) byTitle[row.title] = row.color;
    EXPECT_EQ(byTitle["Generated caches"], "palette.sky");
    EXPECT_EQ(byTitle["CLI & editors"], "#53eac0");
    EXPECT_EQ(byTitle["Vector stores"], "palette.purple");
    // A large file without a category belongs to none of the local AI groups, so it ends up in the
    // catch-all row.
    EXPECT_EQ(byTitle["Other"], "ink.tertiary");
}

// One Ollama store, two models sharing a blob, as the scanner lists them: every figure the panel
// shows of the store (the weights statistic, the provider tile, the map's header, legend and tile)
// is what the blobs hold on disk, the shared blob once.
TEST(LocalAIPanelMap, OneStoreShowsOneFigureEverywhere) {
    const testing::TempDir home;
    // Made-up digests of 64 hexadecimal digits, the length of a SHA-256 digest. The store writes
    // them in two ways: a blob's file name has a hyphen after "sha256", while the manifests use a
    // colon.
    const std::string shared(64, 'a');
    const std::string own(64, 'b');
    const auto sharedBlob = home.write(".ollama/models/blobs/sha256-" + shared, std::string(300 * 1024, 's'));
    const auto ownBlob = home.write(".ollama/models/blobs/sha256-" + own, std::string(200 * 1024, 'o'));
    const auto layer = [](const std::string& digest, int size) {
        return "{\"digest\":\"sha256:" + digest + "\",\"size\":" + std::to_string(size) + "}";
    };
    home.write(".ollama/models/manifests/registry.ollama.ai/library/tiny/latest",
               "{\"layers\":[" + layer(shared, 300 * 1024) + "]}");
    // This model lists both blobs and the other lists the shared one. Adding the models' own sizes
    // would give 300 + 500 = 800 KiB, while the disk holds 300 + 200 = 500 KiB.
    home.write(".ollama/models/manifests/registry.ollama.ai/library/small/latest",
               "{\"layers\":[" + layer(shared, 300 * 1024) + "," + layer(own, 200 * 1024) + "]}");
    ScanContext context;
    context.homeDirectory = home.path();
    context.homeLayout = HomeLayout::freedesktop(home.path(), {});
    // The manifests are the deepest files, seven path components below the home directory, so this
    // limit leaves them within reach.
    context.maximumTraversalDepth = 12;
    const auto found = LocalAIScanner{}.scan(context).candidates;
    // One candidate per model; the blobs are not listed on their own.
    ASSERT_EQ(found.size(), 2u);

    // Measured from the files instead of computed from 500 KiB, because the space allocated
    // depends on the block size of the file system the test runs on.
    const std::int64_t onDisk =
        FileSystemUtilities::metadata(sharedBlob)->allocatedSize + FileSystemUtilities::metadata(ownBlob)->allocatedSize;
    const std::string figure = localAIPanelSize(onDisk);
    const auto panel = localAIPanelPresent(found);
    EXPECT_EQ(panel.stats.at(0).value, figure) << "Model weights";
    ASSERT_EQ(panel.providerTiles.size(), 1u);
    // Both models count as items even though the blob they share is counted once in the bytes.
    EXPECT_EQ(panel.providerTiles[0].countLine, "2 items \u00B7 " + figure);
    EXPECT_EQ(panel.map.trailing, "1 providers \u00B7 " + figure);
    // Both findings are model weights, so the legend has one row and that row must carry the whole
    // figure.
    ASSERT_EQ(panel.map.legend.size(), 1u);
    EXPECT_EQ(panel.map.legend[0].sizeText, figure);
    ASSERT_EQ(panel.map.tiles.size(), 1u);
    EXPECT_EQ(panel.map.tiles[0].countLine, "2 items \u00B7 " + figure);
}

TEST(LocalAIPanelMap, EmptyPanel) {
    // With no findings the panel is marked as not shown, but its texts are still filled in with
    // zero figures, so a reader of the presentation needs no special case.
    const auto panel = localAIPanelPresent({});
    EXPECT_FALSE(panel.shown);
    EXPECT_EQ(panel.map.trailing, "0 providers \u00B7 " + localAIPanelSize(0));
    EXPECT_TRUE(panel.map.tiles.empty());
    EXPECT_EQ(panel.providerCountText, "0 providers");
}

// The publisher over a real view model whose local AI scanner reports the findings a test gives.
struct LocalAIPanelPublisherTest : vmtest::OperationsFixture {
    // Builds a view model whose local AI scanner is the fixture's scripted one, with the fixture's
    // trash and workspace in place of real services. It returns after the model reports readiness,
    // so a test can start its scan at once. The scanner is shared, and the findings set on it are
    // what that scan reports.
    std::unique_ptr<CorvaneViewModel> makeLocalAIModel() {
        ViewModelContext context;
        context.paths = CorvanePaths(home.path());
        context.environment = environment;
        auto engine = std::make_shared<VellScanEngine>();
        engine->localAIScanner = scanner;
        engine->cleanScanner = std::make_shared<vmtest::OperationsScriptedScanner>();
        context.engine = engine;
        context.actionServices.trash = trash;
        // Has to come before the copy into the context on the next line, or the model would not
        // get this workspace and the reveal checks would have nothing to look at.
        services.workspace = workspace;
        context.services = services;
        auto model = std::make_unique<CorvaneViewModel>(std::move(context));
        // A non-fatal check, because the fatal form returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(waitForReadiness(*model));
        return model;
    }
};

TEST_F(LocalAIPanelPublisherTest, ListsTheModuleAndHandsFindingsOn) {
    // Three findings of one provider: one that allows both actions, one that is blocked, and one
    // without a path.
    auto weights = localAIPanelFinding("weights", 4'000, {{"provider", "Ollama"}}, K::aiModelWeight);
    auto blocked = localAIPanelFinding("locked", 10, {{"provider", "Ollama"}}, K::aiCache, S::blocked);
    auto pathless = localAIPanelFinding("pathless", 5, {{"provider", "Ollama"}});
    pathless.path.reset();
    scanner->set({weights, blocked, pathless});
    auto model = makeLocalAIModel();
    ASSERT_TRUE(scan(*model));

    LocalAIPanelPublisher publisher(*model);
    // The scan has already finished, so findings exist; the panel stays hidden purely because of
    // the selected module.
    EXPECT_FALSE(publisher.presentation().value("shown").toBool()); // another module is on screen
    model->setSelectedModule(CorvaneModule::localAI);
    // Lets queued events run after the change of module, before the presentation is read.
    QCoreApplication::processEvents();
    const auto& shown = publisher.presentation();
    EXPECT_TRUE(shown.value("shown").toBool());
    EXPECT_EQ(shown.value("providerCountText").toString(), "1 provider");
    // The blocked and the pathless finding are listed as well; they are held back when a button is
    // pressed, not when the list is made.
    EXPECT_EQ(shown.value("queue").toList().size(), 3);

    // Two different refusals: a listed finding whose rating forbids cleaning, and an id that
    // matches no finding. Neither may leave a candidate waiting for confirmation.
    publisher.requestTrash(QStringLiteral("id-locked"));
    publisher.requestTrash(QStringLiteral("id-unknown"));
    EXPECT_FALSE(model->pendingManualActionCandidate());
    publisher.revealCandidate(QStringLiteral("id-pathless"));
    EXPECT_TRUE(workspace->revealed.empty());

    // The request for an allowed finding leaves it pending as a manual action on the view model,
    // and the id shows that the right one was handed on.
    publisher.requestTrash(QStringLiteral("id-weights"));
    ASSERT_TRUE(model->pendingManualActionCandidate());
    EXPECT_EQ(model->pendingManualActionCandidate()->id, "id-weights");
    publisher.revealCandidate(QStringLiteral("id-weights"));
    ASSERT_EQ(workspace->revealed.size(), 1u);
    // The finding was given as "~/.cache/weights"; by the time it reaches the workspace the tilde
    // stands for the test's own home directory.
    EXPECT_EQ(workspace->revealed[0], home.path() / ".cache/weights");
}

} // namespace
} // namespace corvane::app
