// The swap-write monitor and the storage map's size preview: their presenters on tables of
// findings (figures, fallbacks, tones, rows, the quit target, the eight largest and the spoken
// total), the publisher's rebuild and hand-off, and the view model's panels over a scripted scan.

#include <QtCore/QCoreApplication>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

#include "CorvaneApp/Composition/AppScreens.hpp"
#include "CorvaneApp/ModuleScreen/Panels/ModulePanelPublisher.hpp"
#include "CorvaneApp/ModuleScreen/Panels/SiliconHealthPresenter.hpp"
#include "CorvaneApp/ModuleScreen/Panels/StorageMapPreviewPresenter.hpp"
#include "ModulePanelFixtures.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

// Feeds hand-made findings to the two presenters and compares the display values they return, so
// most cases need no window or event loop. panelSilicon and panelPreview wrap a finding list with
// one locale and formatting environment, and panelSize formats the expected sizes with the same
// settings. The publisher and view model cases do run Qt's event loop, because a stale panel is
// checked only after pending events are processed. The last case covers the whole round trip:
// scripted scanners feed a scan, the publishers rebuild, and a row id handed to act comes back as
// the model's pending confirmation.
const FormattingEnvironment panelFormatting{"en_US", "UTC"};

// Expected sizes come from the formatter instead of literals, so a test pins which byte count is
// shown and leaves the formatter's wording and rounding out of it.
std::string panelSize(std::int64_t bytes) { return LocaleFormatters("en_US", panelFormatting).fileSize(bytes); }

using paneltest::processFinding;
using paneltest::swapFinding;

// The input is filled by position: findings, executing flag, locale, formatting. The layout keeps
// its default here, under which the estimate reads "vm_stat estimate"; the freedesktop case sets
// that field afterwards.
SiliconHealthPanelInput panelSilicon(std::vector<ScanCandidate> candidates, bool executing = false) {
    return {std::move(candidates), executing, "en_US", panelFormatting};
}

// ---- Silicon health

TEST(SiliconHealthPresenter, MetadataNumbersAreReadStrictly) {
    // "huge" is 2^63, one more than a signed 64-bit number can hold. "+12" is accepted although
    // std::from_chars takes no leading plus, and "+-1" would come out as -1 if the plus were
    // simply stripped before parsing.
    const auto swap = swapFinding({{"plus", "+12"}, {"minus", "-5"}, {"junk", "12ab"}, {"huge", "9223372036854775808"},
                                 {"empty", ""}, {"signs", "+-1"}, {"spaced", " 7"}});
    // An unreadable value and an absent key both give 0, so a caller cannot tell them from a real
    // zero. The texts that fall back on 0 therefore treat all three alike.
    const std::pair<const char*, std::int64_t> cases[] = {{"plus", 12},  {"minus", -5}, {"junk", 0},   {"huge", 0},
                                                          {"empty", 0},  {"signs", 0},  {"spaced", 0}, {"missing", 0}};
    for (const auto& [key, expected] : cases) EXPECT_EQ(SiliconHealthPresenter::int64Metadata(swap, key), expected) << key;
}

TEST(SiliconHealthPresenter, WindowTextsFollowTheTrendWindowThenTheScanWindow) {
    struct Case {
        Metadata metadata;
        const char* text;
    };
    // Seconds are shown up to 89 and whole minutes from 90, rounded down: 90 / 60 gives 1m and
    // 3599 / 60 gives 59m. A sample count of 4 is named while a count of 1 is left out. A trend
    // window of zero or less passes to the scan window, and "oops" reads as 0 there, which leaves
    // the "Needs two scans" text.
    const Case cases[] = {
        {{{"trendWindowSeconds", "89"}}, "89s window"},
        {{{"trendWindowSeconds", "90"}}, "1m window"},
        {{{"trendWindowSeconds", "3599"}}, "59m window"},
        {{{"trendWindowSeconds", "2700"}, {"trendSampleCount", "4"}}, "4 samples, 45m window"},
        {{{"trendWindowSeconds", "2700"}, {"trendSampleCount", "1"}}, "45m window"},
        {{{"trendWindowSeconds", "0"}, {"monitoringWindowSeconds", "30"}}, "30s window"},
        {{{"trendWindowSeconds", "-4"}, {"monitoringWindowSeconds", "oops"}}, "Needs two scans"},
        {{}, "Needs two scans"},
    };
    for (const auto& c : cases) EXPECT_EQ(SiliconHealthPresenter::monitoringWindowText(swapFinding(c.metadata)), c.text);
}

TEST(SiliconHealthPresenter, RateColourStartsAtFiveAndTwentyGibibytesAnHour) {
    struct Case {
        Metadata metadata;
        const char* tone;
    };
    // 5368709120 is 5 x 1024^3 and 21474836480 is 20 x 1024^3. Each limit belongs to the stronger
    // tone, so one byte less drops to the tone below: 5368709119 is neutral and 21474836479 is
    // still energy.
    const Case cases[] = {
        {{{"trendSwapWriteBytesPerHour", "5368709120"}}, "energy"},
        {{{"trendSwapWriteBytesPerHour", "5368709119"}}, "neutral"},
        {{{"trendSwapWriteBytesPerHour", "21474836480"}}, "danger"},
        {{{"trendSwapWriteBytesPerHour", "21474836479"}}, "energy"},
        // No trend rate: the rate since the previous scan colours it.
        {{{"trendSwapWriteBytesPerHour", "0"}, {"swapWriteBytesPerHour", "21474836480"}}, "danger"},
        {{}, "neutral"},
    };
    for (const auto& c : cases) EXPECT_EQ(SiliconHealthPresenter::rateTone(swapFinding(c.metadata)), c.tone);
    const LocaleFormatters formatters("en_US", panelFormatting);
    // Only the rate since the previous scan is given, so the hourly figure falls back to it just
    // as the tone does.
    EXPECT_EQ(SiliconHealthPresenter::hourlyText(swapFinding({{"swapWriteBytesPerHour", "1000000"}}), formatters),
              panelSize(1'000'000) + "/hr");
}

TEST(SiliconHealthPresenter, SignalAndTrendWordsAndTones) {
    struct Case {
        const char* signal;  // nullptr: no key
        const char* text;
        const char* tone;
    };
    // The match is exact and case-sensitive: "HIGH" is treated like an unknown word or a missing
    // key and reads Moderate. "normal" has its own word but shares the brand tone with that
    // fallback, so the tone alone does not tell them apart.
    const Case writeCases[] = {{"high", "High pressure", "danger"}, {"elevated", "Elevated", "energy"},
                               {"normal", "Normal", "brand"},       {"moderate", "Moderate", "brand"},
                               {"HIGH", "Moderate", "brand"},       {nullptr, "Moderate", "brand"}};
    for (const auto& c : writeCases) {
        const auto swap = swapFinding(c.signal ? Metadata{{"writeCycleSignal", c.signal}} : Metadata{});
        EXPECT_EQ(SiliconHealthPresenter::signalText(swap), c.text);
        EXPECT_EQ(SiliconHealthPresenter::signalTone(swap), c.tone);
    }
    const LocaleFormatters formatters("en_US", panelFormatting);
    // A missing trend signal reads Learning in neutral, unlike the missing write signal above,
    // which reads Moderate in brand. None of these findings carries a projected figure, so
    // projectionText has only the signal word to show.
    const Case trendCases[] = {{"high", "High", "danger"},       {"elevated", "Elevated", "energy"},
                               {"normal", "Normal", "brand"},    {"needsMoreSamples", "Learning", "neutral"},
                               {nullptr, "Learning", "neutral"}};
    for (const auto& c : trendCases) {
        const auto swap = swapFinding(c.signal ? Metadata{{"trendSignal", c.signal}} : Metadata{});
        EXPECT_EQ(SiliconHealthPresenter::projectionText(swap, formatters), c.text);
        EXPECT_EQ(SiliconHealthPresenter::trendTone(swap), c.tone);
    }
    // A projected daily figure takes precedence over the signal word, so "high" does not appear
    // here.
    EXPECT_EQ(SiliconHealthPresenter::projectionText(
                  swapFinding({{"projectedDailySwapWriteBytes", "86400000000"}, {"trendSignal", "high"}}), formatters),
              panelSize(86'400'000'000) + "/day");

    EXPECT_EQ(SiliconHealthPresenter::trendDetailText(swapFinding({{"trendSampleCount", "1"}})), "needs samples");
    EXPECT_EQ(SiliconHealthPresenter::trendDetailText(swapFinding({{"trendSampleCount", "3"}})), "3 samples");
    // Sustained pressure outranks the sample count: a count of 1 alone would read "needs samples",
    // as in the first check.
    EXPECT_EQ(SiliconHealthPresenter::trendDetailText(
                  swapFinding({{"trendSampleCount", "1"}, {"sustainedSwapPressure", "true"}})),
              "sustained");
}

TEST(SiliconHealthPresenter, ABaselineScanShowsItsFallbacksAndNoContributors) {
    // Every figure is present but zero, which must read the same as having no history. There is no
    // writeCycleSignal key, so the first figure's detail is the Moderate fallback.
    const auto p = SiliconHealthPresenter::present(panelSilicon({swapFinding(
        {{"swapUsedBytes", "0"}, {"estimatedSwapWriteBytes", "0"}, {"trendSwapWriteBytesPerHour", "0"},
         {"swapWriteBytesPerHour", "0"}, {"trendWindowSeconds", "0"}, {"monitoringWindowSeconds", "0"},
         {"trendSampleCount", "0"}, {"projectedDailySwapWriteBytes", "0"}, {"trendSignal", "needsMoreSamples"}})}));
    ASSERT_TRUE(p.hasSwapCandidate);
    EXPECT_EQ(p.title, "Swap write monitor");
    // Zero is a real reading for swap used and writes since boot, so both are formatted as sizes.
    // For the rate and the projection it means nothing has been measured yet, so they show words
    // instead. The order counts too, since other checks pick figures by index, such as stats[1]
    // for the estimate.
    EXPECT_EQ(p.stats, (std::vector<SiliconHealthStat>{
                           {"Swap used", panelSize(0), "Moderate", "brand"},
                           {"Writes since boot", panelSize(0), "vm_stat estimate", "neutral"},
                           {"Recent rate", "Baseline", "Needs two scans", "neutral"},
                           {"24h projection", "Learning", "needs samples", "neutral"},
                       }));
    EXPECT_EQ(p.planBody, "Keep local model servers closed when idle and lower model context or batch size when "
                          "memory pressure rises.");
    EXPECT_TRUE(p.showsTrendLine);
    EXPECT_EQ(p.trendLine, "Corvane is collecting swap-write history across scans.");
    EXPECT_EQ(p.planLines.size(), 4u);
    EXPECT_EQ(p.contributorsCount, "None");
    EXPECT_EQ(p.contributorsAccessibilityValue, "None");
    EXPECT_TRUE(p.rows.empty());

    // Without a swap finding: no figures, no trend line, the built-in plan.
    const auto bare = SiliconHealthPresenter::present(panelSilicon({}));
    EXPECT_FALSE(bare.hasSwapCandidate);
    EXPECT_TRUE(bare.stats.empty());
    EXPECT_FALSE(bare.showsTrendLine);
    EXPECT_EQ(bare.planBody, p.planBody);

    // The estimate names where it is read on this system's layout.
    auto freedesktop = panelSilicon({swapFinding({})});
    freedesktop.layout = HomeLayoutKind::freedesktop;
    EXPECT_EQ(SiliconHealthPresenter::present(freedesktop).stats[1].detail, "/proc/vmstat estimate");
    // A computer's disk is no soldered internal SSD: the plan says where libraries go in its own words.
    EXPECT_EQ(p.planLines.back(), "Move inactive model libraries off the internal SSD after review.");
    EXPECT_EQ(SiliconHealthPresenter::present(freedesktop).planLines.back(),
              "Move inactive model libraries to another disk after review.");
}

TEST(SiliconHealthPresenter, TheScannersSentencesShowAsWritten) {
    // A second swap finding whose plan must not appear: the panel reads the first one in list
    // order. It gets its own id so that the two findings stay distinct.
    auto second = swapFinding({{"reductionPlan", "ignored"}});
    second.id = "later";
    // The tags in the plan must come out unchanged, since the presenter neither strips nor escapes
    // text. 2147483648 is one more than a signed 32-bit number holds, so the figure also shows
    // that sizes stay 64-bit from parsing to display.
    const auto p = SiliconHealthPresenter::present(panelSilicon(
        {swapFinding({{"reductionPlan", "Close <b>llama</b> servers."}, {"trendSummary", "Writes rose 3 scans in a row."},
                    {"swapUsedBytes", "+2147483648"}, {"writeCycleSignal", "high"}}),
         second}));
    EXPECT_EQ(p.planBody, "Close <b>llama</b> servers.");
    EXPECT_EQ(p.trendLine, "Writes rose 3 scans in a row.");
    EXPECT_EQ(p.stats[0], (SiliconHealthStat{"Swap used", panelSize(2'147'483'648), "High pressure", "danger"}));
}

TEST(SiliconHealthPresenter, FourLargestContributorsWithTheirRowsAndButtons) {
    // The sizes are 3, 9, 3, 5 and 1 GB. Browser and Simulator tie, which tests the order of
    // equals, and Editor comes fifth, so it has no row. VM carries an unreadable percentage and no
    // control or button title, which brings out the row fallbacks.
    const std::vector<ScanCandidate> five{
        processFinding("Browser", 3'000'000'000, RemovalBehavior::revealOnly, {{"physicalMemoryPercent", "9"}}),
        processFinding("ollama", 9'000'000'000, RemovalBehavior::terminateProcess,
                     {{"physicalMemoryPercent", "28"}, {"localAIWorkload", "true"},
                      {"recommendedControl", "Unload idle models."}, {"reductionActionTitle", "Quit Ollama"}}),
        processFinding("Simulator", 3'000'000'000),
        processFinding("VM", 5'000'000'000, RemovalBehavior::terminateProcess, {{"physicalMemoryPercent", "12ab"}}),
        processFinding("Editor", 1'000'000'000),
    };
    auto candidates = five;
    // The swap finding is in the list as well, so a count of "5" shows that it is not taken for a
    // contributor.
    candidates.push_back(swapFinding({}));
    const auto p = SiliconHealthPresenter::present(panelSilicon(candidates));
    // The count covers every contributor, including the fifth one that gets no row.
    EXPECT_EQ(p.contributorsCount, "5");
    EXPECT_EQ(p.contributorsAccessibilityValue, "5 high-memory process candidates");
    ASSERT_EQ(p.rows.size(), 4u);
    std::vector<std::string> names;
    int hairlines = 0;
    for (const auto& row : p.rows) {
        names.push_back(row.name);
        hairlines += row.showsHairline;
    }
    // Largest first; equal sizes in list order.
    EXPECT_EQ(names, (std::vector<std::string>{"ollama", "VM", "Browser", "Simulator"}));
    // Dividers stand between rows, so four rows need three and the last row has none.
    EXPECT_EQ(hairlines, 3);
    EXPECT_FALSE(p.rows.back().showsHairline);

    const auto& ollama = p.rows[0];
    EXPECT_TRUE(ollama.localAIWorkload);
    EXPECT_EQ(ollama.control, "Unload idle models.");
    EXPECT_EQ(ollama.percentText, "28% RAM");
    EXPECT_EQ(ollama.quitTitle, "Quit Ollama");
    // The spoken label is the button title followed by the row's name. With the default title
    // "Quit" on several rows, the name is what tells their buttons apart.
    EXPECT_EQ(ollama.quitAccessibilityLabel, "Quit Ollama ollama");
    EXPECT_TRUE(ollama.quitEnabled);
    EXPECT_EQ(ollama.accessibilityLabel, "ollama memory contributor");
    EXPECT_EQ(ollama.accessibilityValue, panelSize(9'000'000'000) + ", 28 percent RAM");
    // VM shows the fallbacks: no action title gives "Quit", "12ab" reads as 0 percent, a missing
    // recommended control gives the finding's reason, and a missing workload flag counts as false.
    const auto& vm = p.rows[1];
    EXPECT_EQ(vm.quitTitle, "Quit");
    EXPECT_EQ(vm.percentText, "0% RAM");
    EXPECT_EQ(vm.control, "Resident memory above the Silicon Health threshold.");
    EXPECT_FALSE(vm.localAIWorkload);
    // Browser is reveal-only, so its row is shown without a button.
    EXPECT_FALSE(p.rows[2].hasQuitButton);

    // Two contributors: two rows, one divider.
    const auto two = SiliconHealthPresenter::present(panelSilicon({five[0], five[1]}));
    ASSERT_EQ(two.rows.size(), 2u);
    EXPECT_TRUE(two.rows[0].showsHairline);
    EXPECT_FALSE(two.rows[1].showsHairline);

    // While actions execute every quit button is disabled and hands nothing on.
    const auto busy = SiliconHealthPresenter::present(panelSilicon(candidates, true));
    for (const auto& row : busy.rows) EXPECT_FALSE(row.quitEnabled) << row.name;
    EXPECT_FALSE(SiliconHealthPresenter::quitTarget(panelSilicon(candidates, true), "pid-ollama"));
    // Only a shown row that ends a process is a quit target.
    EXPECT_EQ(SiliconHealthPresenter::quitTarget(panelSilicon(candidates), "pid-ollama")->displayName, "ollama");
    EXPECT_FALSE(SiliconHealthPresenter::quitTarget(panelSilicon(candidates), "pid-Browser"));
    // Editor does end a process, but as the fifth by size it has no row. An id must belong to a
    // row on display, or an action could reach a process the user does not see in the panel.
    EXPECT_FALSE(SiliconHealthPresenter::quitTarget(panelSilicon(candidates), "pid-Editor"));
    EXPECT_FALSE(SiliconHealthPresenter::quitTarget(panelSilicon(candidates), "swap"));
}

// ---- Storage map preview

StorageMapPreviewInput panelPreview(std::vector<ScanCandidate> candidates, CorvaneModule module = CorvaneModule::storageMap) {
    // The module matters for the empty state, where it selects the sentence naming the scan to
    // run.
    return {module, std::move(candidates), "en_US", panelFormatting};
}

TEST(StorageMapPreviewPresenter, TwelveFindingsShowTheEightLargestAndSpeakTheirSum) {
    std::vector<ScanCandidate> twelve;
    // 5 and 12 share no factor, so (i * 5) % 12 + 1 yields each of 1 to 12 GB once but out of
    // order: 1, 6, 11, 4 and so on. The presenter has to sort by size to pass.
    for (int i = 0; i < 12; ++i) twelve.push_back(paneltest::mapItem("item" + std::to_string(i), 1'000'000'000LL * ((i * 5) % 12 + 1)));
    const auto p = StorageMapPreviewPresenter::present(panelPreview(twelve));
    ASSERT_FALSE(p.isEmpty);
    ASSERT_EQ(p.rows.size(), 8u);
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < p.rows.size(); ++i) {
        // Row i should hold 12 - i GB, so the rows run from 12 down to 5 GB and the spoken sum is
        // 68 GB. The four smaller findings are left out of the sum as well as out of the rows.
        const std::int64_t bytes = 1'000'000'000LL * (12 - static_cast<std::int64_t>(i));
        EXPECT_EQ(p.rows[i].sizeText, panelSize(bytes)) << i;
        EXPECT_EQ(p.rows[i].color, StorageMapPreviewPresenter::paletteColor(i));
        EXPECT_EQ(p.rows[i].showsHairline, i < 7) << i;
        sum += bytes;
    }
    EXPECT_EQ(p.accessibilityLabel, "Storage size map preview");
    EXPECT_EQ(p.accessibilityValue, "8 largest items, " + panelSize(sum));
    // The eight colours in table order, distinct but for the two half-opacity ones.
    EXPECT_EQ(p.rows[0].color, (StorageMapPreviewColor{"palette", "brand", 1}));
    EXPECT_EQ(p.rows[3].color, (StorageMapPreviewColor{"palette", "danger", 1}));
    EXPECT_EQ(p.rows[5].color, (StorageMapPreviewColor{"ink", "tertiary", 1}));
    EXPECT_EQ(p.rows[7].color, (StorageMapPreviewColor{"palette", "energy", 0.5}));
    // The palette repeats after eight colours, so any index is valid.
    EXPECT_EQ(StorageMapPreviewPresenter::paletteColor(8), p.rows[0].color);
}

TEST(StorageMapPreviewPresenter, EqualSizesKeepTheirOrderAndEmptyOrNegativeSizesStillGetARow) {
    // "b" stands before "a" at the same size, which a sort by name or an unstable sort could turn
    // round. The zero and negative sizes check that a finding is not dropped for having nothing to
    // draw.
    const auto p = StorageMapPreviewPresenter::present(
        panelPreview({paneltest::mapItem("b", 10), paneltest::mapItem("zero", 0), paneltest::mapItem("a", 10), paneltest::mapItem("minus", -4)}));
    ASSERT_EQ(p.rows.size(), 4u);
    std::vector<std::string> names;
    for (const auto& row : p.rows) names.push_back(row.name);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "zero", "minus"}));
    EXPECT_EQ(p.rows[2].sizeText, panelSize(0));
    EXPECT_EQ(p.rows[2].weight, 0.0);
    // The weight stops at zero, so -4 does not become a negative share. The total below still uses
    // the raw sizes: 10 + 10 + 0 - 4 = 16.
    EXPECT_EQ(p.rows[3].weight, 0.0);
    EXPECT_EQ(p.rows[0].weight, 10.0);
    // The spoken total adds the sizes as they are.
    EXPECT_EQ(p.accessibilityValue, "4 largest items, " + panelSize(16));

    // One finding: the brand colour and no divider.
    const auto one = StorageMapPreviewPresenter::present(panelPreview({paneltest::mapItem("<i>only</i>", 5)}));
    ASSERT_EQ(one.rows.size(), 1u);
    EXPECT_EQ(one.rows[0].name, "<i>only</i>");
    EXPECT_EQ(one.rows[0].color, (StorageMapPreviewColor{"palette", "brand", 1}));
    EXPECT_FALSE(one.rows[0].showsHairline);

    // Sizes near the limit saturate instead of wrapping.
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    // The true sum would be 2^64 - 2, and overflowing a signed addition is undefined behaviour in
    // C++. The total has to stop at the maximum before the addition is made.
    const auto huge = StorageMapPreviewPresenter::present(panelPreview({paneltest::mapItem("x", most), paneltest::mapItem("y", most)}));
    EXPECT_EQ(huge.accessibilityValue, "2 largest items, " + panelSize(most));
}

// The storage scan reports the largest items of one tree: the measured folder, then its largest
// folders and what they hold alike. The bar divides that folder side by side, so no segment stands
// beside an item it holds or lies in: the measured folder is the whole, not a segment, and of a
// nested pair the larger stays; a sibling whose name merely starts like a folder's is no child of
// it. The spoken total is then the plain sum of the segments.
TEST(StorageMapPreviewPresenter, SegmentsNeverStandBesideTheirParentOrChild) {
    // Builds an item whose name is the last part of its path. For "~" there is no slash, and
    // find_last_of returns npos; npos + 1 wraps to 0, so the whole string becomes the name. The id
    // holds the full path, which keeps items with equal names apart.
    const auto at = [](const std::string& path, std::int64_t bytes) {
        auto item = paneltest::mapItem(path.substr(path.find_last_of('/') + 1), bytes);
        item.id = "node-" + path;
        item.path = path;
        return item;
    };
    const auto names = [](const StorageMapPreviewPresentation& p) {
        std::vector<std::string> shown;
        for (const auto& row : p.rows) shown.push_back(row.name);
        return shown;
    };
    // The home of the report: Videos and its three films, and a chain of single folders that all
    // measure the same.
    const std::int64_t mb = 1'000'000;
    // Twelve findings leave four rows. The three folders below ~/.local measure the same 816 MB as
    // it does, so size alone cannot decide between them and the outer folder must win. "Videoss"
    // stays because a child's path has to continue with a slash after the folder's. The rows add
    // up to 2656 MB, within the 2660 MB of the measured folder; counting nested items as well
    // would exceed it.
    const auto home = StorageMapPreviewPresenter::present(panelPreview({
        at("~", 2660 * mb), at("~/Videos", 1600 * mb), at("~/.local", 816 * mb), at("~/.local/share", 816 * mb),
        at("~/.local/share/Trash", 816 * mb), at("~/.local/share/Trash/files", 816 * mb), at("~/Videos/a.mp4", 500 * mb),
        at("~/Videos/b.mp4", 500 * mb), at("~/Videos/c.mp4", 500 * mb), at("~/Documents", 200 * mb),
        at("~/Videoss", 40 * mb), at("~/Documents/report.pdf", 30 * mb)}));
    EXPECT_EQ(names(home), (std::vector<std::string>{"Videos", ".local", "Documents", "Videoss"}));
    EXPECT_EQ(home.accessibilityValue, "4 largest items, " + panelSize((1600 + 816 + 200 + 40) * mb));
    // Colours follow the row's position after nested items are removed, so a dropped item leaves
    // no gap in the palette.
    for (std::size_t i = 0; i < home.rows.size(); ++i) EXPECT_EQ(home.rows[i].color, StorageMapPreviewPresenter::paletteColor(i));

    // Without the measured folder among them the top folders count side by side; a finding outside
    // every other one's path stays, and items without a path nest with nothing.
    auto unnamed = paneltest::mapItem("unnamed", 10);
    unnamed.path.reset();
    // The deepest folder comes first in the list here, so the result must not depend on a parent
    // arriving before its children. wheels (900) and pip (1500) both give way to .cache (2600),
    // and bin gives way to tools although "/opt" itself is not among the findings.
    const auto below = StorageMapPreviewPresenter::present(panelPreview({
        at("~/.cache/pip/wheels", 900), at("~/.cache", 2600), at("~/.cache/pip", 1500), at("~/.cachet", 40),
        at("/opt/tools", 20), at("/opt/tools/bin", 15), unnamed}));
    EXPECT_EQ(names(below), (std::vector<std::string>{".cache", ".cachet", "tools", "unnamed"}));
    EXPECT_EQ(below.accessibilityValue, "4 largest items, " + panelSize(2600 + 40 + 20 + 10));

    // A folder alone is its own segment.
    EXPECT_EQ(names(StorageMapPreviewPresenter::present(panelPreview({at("~", 5000)}))), std::vector<std::string>{"~"});
}

TEST(StorageMapPreviewPresenter, NoFindingsNameTheScanThatFillsThePreview) {
    const auto map = StorageMapPreviewPresenter::present(panelPreview({}));
    EXPECT_TRUE(map.isEmpty);
    EXPECT_TRUE(map.rows.empty());
    EXPECT_EQ(map.eyebrow, "Visualization");
    EXPECT_EQ(map.title, "Size map preview");
    EXPECT_EQ(map.emptySymbol, "chart.pie");
    EXPECT_EQ(map.emptyTitle, "No map yet");
    EXPECT_EQ(map.emptyDetail, "Scan Storage Map to build the size-ranked treemap and synchronized list.");
    // With no rows there is no total to speak, so the value stays empty instead of announcing zero
    // items.
    EXPECT_TRUE(map.accessibilityValue.empty());
    EXPECT_EQ(StorageMapPreviewPresenter::present(panelPreview({}, CorvaneModule::localAI)).emptyDetail,
              "Scan Local AI to build a provider-ranked map of model weights, caches, prompt history, and vector stores.");
}

// ---- Publisher and the view model's panels

TEST(ModulePanelPublisher, ABurstRebuildsOnceAndOnlyAChangeIsAnnounced) {
    int builds = 0;
    int version = 0;
    std::vector<std::string> handed;
    // Both callbacks capture by reference, so the test can change what the next build returns
    // through version and read the handed ids afterwards. These locals are declared before the
    // publisher and therefore outlive it.
    ModulePanelPublisher publisher(
        [&] {
            ++builds;
            return QVariantMap{{"version", version}};
        },
        [&](const std::string& id) { handed.push_back(id); });
    QSignalSpy changed(&publisher, &ModulePanelPublisher::changed);
    // The constructor builds once itself, so a presentation exists before anything is marked
    // stale.
    EXPECT_EQ(builds, 1);
    // Five marks before the event loop runs lead to a single rebuild, taking the count from 1 to
    // 2. That build returns an equal map, so no change is announced and bound screens are not
    // refreshed for nothing.
    for (int i = 0; i < 5; ++i) publisher.markStale();
    QCoreApplication::processEvents();
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(changed.count(), 0);
    version = 1;
    publisher.markStale();
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(publisher.presentation().value("version").toInt(), 1);
    // The id is handed on during the call itself; no events need processing before the check.
    publisher.act(QStringLiteral("row-1"));
    EXPECT_EQ(handed, std::vector<std::string>{"row-1"});
}

// The fixture's view model with scripted silicon-health and storage-map scanners beside its clean one.
struct ModulePanelsViewModelTest : vmtest::OperationsFixture {
    // The fixture keeps its own shared pointers to the scanners, so a test can still set their
    // findings after the engine has received them.
    std::shared_ptr<vmtest::OperationsScriptedScanner> siliconScanner = std::make_shared<vmtest::OperationsScriptedScanner>();
    std::shared_ptr<vmtest::OperationsScriptedScanner> mapScanner = std::make_shared<vmtest::OperationsScriptedScanner>();

    ModulePanelsViewModelTest() {
        // Set in the constructor so that it is in place before a test body can build a model. The
        // lambda uses this, which is sound because the fixture object outlives the test body and
        // the model made in it.
        moreScanners = [this](VellScanEngine& engine) {
            engine.appleSiliconHealthScanner = siliconScanner;
            engine.storageMapScanner = mapScanner;
        };
    }
};

TEST_F(ModulePanelsViewModelTest, PanelsFollowTheScanAndQuitAsksForConfirmation) {
    auto model = makeModel();
    // The screens' objects beside the view model, as the program builds them.
    AppScreens screens(*model);
    auto* silicon = qobject_cast<ModulePanelPublisher*>(screens.siliconHealthPanelObject());
    auto* preview = qobject_cast<ModulePanelPublisher*>(screens.storageMapPreviewObject());
    ASSERT_NE(silicon, nullptr);
    ASSERT_NE(preview, nullptr);
    // Asking again must return the same object; a new publisher for each call would leave earlier
    // holders with one nobody else uses.
    EXPECT_EQ(silicon, screens.siliconHealthPanelObject());
    EXPECT_TRUE(preview->presentation().value("isEmpty").toBool());

    // The findings are set only after the panels exist, so the panels have to pick them up from
    // the scan and not from their first build.
    siliconScanner->set({swapFinding({{"writeCycleSignal", "elevated"}}), processFinding("ollama", 9'000'000'000)});
    mapScanner->set({paneltest::mapItem("Videos", 40'000'000'000)});
    ASSERT_TRUE(scan(*model));
    // The scan only marks the panels stale; their rebuild runs from the event loop, so the
    // presentations are read after this call.
    QCoreApplication::processEvents();
    EXPECT_TRUE(silicon->presentation().value("hasSwapCandidate").toBool());
    EXPECT_EQ(silicon->presentation().value("contributorsCount").toString(), QStringLiteral("1"));
    EXPECT_FALSE(preview->presentation().value("isEmpty").toBool());

    // An id that matches no row is ignored and leaves nothing pending. A valid one goes only as
    // far as the pending candidate, so the process is not ended without a confirmation.
    silicon->act(QStringLiteral("pid-unknown"));
    EXPECT_FALSE(model->pendingManualActionCandidate());
    silicon->act(QStringLiteral("pid-ollama"));
    ASSERT_TRUE(model->pendingManualActionCandidate());
    EXPECT_EQ(model->pendingManualActionCandidate()->displayName, "ollama");
}

} // namespace
} // namespace corvane::app
