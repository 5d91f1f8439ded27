#include "CorvaneCore/Monitoring/SwapHealthTrend.hpp"

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "CorvaneCore/Monitoring/AppleSiliconHealthScanner.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using corvane::testing::TempDir;
using Scanner = AppleSiliconHealthScanner;

constexpr std::int64_t kTrendGiB = 1'073'741'824;
constexpr std::int64_t kTrendMiB = 1'048'576;

Date trendAt(long long seconds) { return dateFromUnixSeconds(1'800'000'000 + seconds); }

SwapHealthTrendSample trendSample(long long seconds, std::int64_t estimatedBytes, std::int64_t pageouts = 0,
                                  std::int64_t swapouts = 0) {
    return {trendAt(seconds), 0, 0, pageouts, swapouts, estimatedBytes};
}

TEST(SwapHealthDelta, WritesSinceThePreviousScanNeverNegative) {
    const SwapHealthBaseline tenOClock{trendAt(0), 1, 2, 1'000'000};
    const SwapHealthBaseline elevenOClock{trendAt(3600), 1, 2, 4'600'000};
    const auto delta = Scanner::swapDelta(tenOClock, elevenOClock);
    ASSERT_TRUE(delta);
    EXPECT_EQ(*delta, (SwapHealthDelta{3600, 3'600'000}));
    EXPECT_EQ(delta->writeBytesPerHour(), 3'600'000);

    // A restart in between resets the counters: 0 bytes, not the new absolute count.
    EXPECT_EQ(Scanner::swapDelta(elevenOClock, SwapHealthBaseline{trendAt(7200), 0, 0, 500})->writeBytes, 0);
    // No previous baseline, the same moment, or a baseline from the future: no delta.
    EXPECT_FALSE(Scanner::swapDelta(std::nullopt, elevenOClock));
    EXPECT_FALSE(Scanner::swapDelta(elevenOClock, elevenOClock));
    EXPECT_FALSE(Scanner::swapDelta(elevenOClock, tenOClock));
    // A huge write over a tiny interval saturates instead of overflowing.
    const SwapHealthDelta burst{1e-9, std::numeric_limits<std::int64_t>::max()};
    EXPECT_EQ(burst.writeBytesPerHour(), std::numeric_limits<std::int64_t>::max());
}

TEST(SwapHealthTrendSummaryTest, SignalsWindowsAndSustainedPressure) {
    const struct {
        const char* label;
        std::vector<SwapHealthTrendSample> samples;
        std::int64_t sampleCount;
        std::int64_t writeBytes;
        SwapHealthTrendSignal signal;
        bool sustained;
    } cases[] = {
        {"none", {}, 0, 0, SwapHealthTrendSignal::needsMoreSamples, false},
        {"one", {trendSample(0, 100)}, 1, 0, SwapHealthTrendSignal::needsMoreSamples, false},
        {"restart after the second sample",
         {trendSample(0, 100), trendSample(600, 200), trendSample(1200, 50), trendSample(1800, 80)},
         2, 30, SwapHealthTrendSignal::normal, false},
        {"restart seen in page-outs only",
         {trendSample(0, 100, 9), trendSample(600, 200, 3), trendSample(1200, 260, 4)},
         2, 60, SwapHealthTrendSignal::normal, false},
        {"59 s apart", {trendSample(0, 0), trendSample(59, 400 * kTrendMiB)}, 2, 400 * kTrendMiB,
         SwapHealthTrendSignal::needsMoreSamples, false},
        {"400 MiB in 60 s", {trendSample(0, 0), trendSample(60, 400 * kTrendMiB)}, 2, 400 * kTrendMiB,
         SwapHealthTrendSignal::high, false},
        {"12 GiB over 2 hours", {trendSample(0, 0), trendSample(7200, 12 * kTrendGiB)}, 2, 12 * kTrendGiB,
         SwapHealthTrendSignal::elevated, false},
        {"three samples over 900 s at 6 GiB/h",
         {trendSample(0, 0), trendSample(450, 3 * kTrendGiB / 4), trendSample(900, 3 * kTrendGiB / 2)},
         3, 3 * kTrendGiB / 2, SwapHealthTrendSignal::elevated, true},
        {"three samples over 899 s", {trendSample(0, 0), trendSample(450, 1), trendSample(899, 3 * kTrendGiB / 2)}, 3,
         3 * kTrendGiB / 2, SwapHealthTrendSignal::elevated, false},
        {"4 GiB over one day", {trendSample(0, 0), trendSample(86'400, 4 * kTrendGiB)}, 2, 4 * kTrendGiB,
         SwapHealthTrendSignal::normal, false},
        {"same moment", {trendSample(5, 0), trendSample(5, kTrendGiB)}, 2, 0, SwapHealthTrendSignal::needsMoreSamples, false},
        {"unsorted input", {trendSample(60, 400 * kTrendMiB), trendSample(0, 0)}, 2, 400 * kTrendMiB,
         SwapHealthTrendSignal::high, false},
    };
    for (const auto& c : cases) {
        const auto summary = Scanner::swapTrendSummary(c.samples);
        EXPECT_EQ(summary.sampleCount, c.sampleCount) << c.label;
        EXPECT_EQ(summary.writeBytes, c.writeBytes) << c.label;
        EXPECT_EQ(summary.signal, c.signal) << c.label;
        EXPECT_EQ(summary.sustainedPressure, c.sustained) << c.label;
    }
    // The rates are reported even while more samples are needed.
    const auto short59 = Scanner::swapTrendSummary({trendSample(0, 0), trendSample(59, 59 * kTrendMiB)});
    EXPECT_EQ(short59.writeBytesPerHour, 3600 * kTrendMiB);
    EXPECT_EQ(short59.projectedDailyWriteBytes, 86'400 * kTrendMiB);
    EXPECT_DOUBLE_EQ(short59.windowSeconds, 59);
}

TEST(SwapHealthTrendSummaryTest, MetadataAndSentences) {
    auto summary = Scanner::swapTrendSummary({trendSample(0, 0), trendSample(86'400, 4 * kTrendGiB)});
    const auto metadata = Scanner::trendMetadata(summary);
    EXPECT_EQ(metadata, (Metadata{{"trendSampleCount", "2"},
                                  {"trendWindowSeconds", "86400"},
                                  {"trendSwapWriteBytes", "4294967296"},
                                  {"trendSwapWriteBytesPerHour", "178956970"},
                                  {"projectedDailySwapWriteBytes", "4294967296"},
                                  {"trendSignal", "normal"},
                                  {"sustainedSwapPressure", "false"},
                                  {"trendSummary", "Swap writes are stable across the retained monitoring window."}}));

    const struct {
        SwapHealthTrendSignal signal;
        bool sustained;
        const char* sentence;
    } sentences[] = {
        {SwapHealthTrendSignal::needsMoreSamples, false,
         "Corvane is collecting more swap samples before it labels sustained pressure."},
        {SwapHealthTrendSignal::elevated, true, "Swap writes are elevated across a sustained monitoring window."},
        {SwapHealthTrendSignal::elevated, false, "Swap writes are elevated, but the monitoring window is still short."},
        {SwapHealthTrendSignal::high, true, "Swap writes are high across a sustained monitoring window."},
        {SwapHealthTrendSignal::high, false, "Swap writes are high, but Corvane needs a longer window to confirm persistence."},
    };
    for (const auto& s : sentences) {
        summary.signal = s.signal;
        summary.sustainedPressure = s.sustained;
        EXPECT_EQ(Scanner::trendMetadata(summary).at("trendSummary"), s.sentence);
        EXPECT_EQ(Scanner::trendMetadata(summary).at("trendSignal"), kSwapHealthTrendSignalNames.name(s.signal));
    }
}

TEST(SwapHealthTrendStoreTest, PruningKeepsSevenDaysAndTheNewest96) {
    const SwapHealthTrendStore store("unused.json");
    const long long day = 86'400;
    const auto kept = store.pruned({trendSample(3 * day - 1, 1), trendSample(10 * day, 3), trendSample(3 * day, 2)},
                                   trendAt(10 * day));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].estimatedSwapWriteBytes, 2);  // exactly seven days old stays
    EXPECT_EQ(kept[1].estimatedSwapWriteBytes, 3);

    std::vector<SwapHealthTrendSample> many;
    for (int index = 0; index < 100; ++index) many.push_back(trendSample(index, index));
    const auto newest = store.pruned(many, trendAt(100));
    ASSERT_EQ(newest.size(), 96u);
    EXPECT_EQ(newest.front().estimatedSwapWriteBytes, 4);
    EXPECT_EQ(newest.back().estimatedSwapWriteBytes, 99);

    const SwapHealthTrendStore unlimited("unused.json", 0, 0);
    EXPECT_EQ(unlimited.pruned(many, trendAt(10 * day)).size(), 100u);
}

TEST(SwapHealthStores, RoundTripAndUnreadableFiles) {
    const TempDir folder;
    const SwapHealthBaselineStore baselines(folder / "Support/silicon-health-baseline.json");
    EXPECT_FALSE(baselines.load());
    const SwapHealthBaseline baseline{trendAt(42), 5, 6, 7};
    baselines.save(baseline);
    EXPECT_EQ(baselines.load(), baseline);
    const std::string written = [&] {
        std::ifstream in(baselines.url);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    EXPECT_NE(written.find("\"collectedAt\": \"2027-01-15T08:00:42Z\""), std::string::npos) << written;

    const SwapHealthTrendStore trend(folder / "Support/silicon-health-trend.json");
    EXPECT_TRUE(trend.load().empty());
    const std::vector<SwapHealthTrendSample> samples = {{trendAt(1), 10, 20, 1, 2, 3}, {trendAt(0), 11, 21, 4, 5, 6}};
    trend.save(samples);
    EXPECT_EQ(trend.load(), samples);  // as stored, not sorted

    // A sample without "swapTotalBytes" makes the whole file unreadable; a file over 512 KiB is ignored.
    folder.write("Support/silicon-health-trend.json",
                 R"([{"collectedAt":"2026-03-01T08:15:00Z","swapUsedBytes":1,"pageouts":1,"swapouts":1,"estimatedSwapWriteBytes":1}])");
    EXPECT_TRUE(trend.load().empty());
    folder.write("Support/big.json", "[" + std::string(600'000, ' ') + "]");
    EXPECT_TRUE(SwapHealthTrendStore(folder / "Support/big.json").load().empty());
    folder.write("Support/silicon-health-baseline.json", R"({"collectedAt":"2026-03-01T08:15:00Z","pageouts":1.5,"swapouts":1,"estimatedSwapWriteBytes":1})");
    EXPECT_FALSE(baselines.load());

    // Appending over an unreadable file keeps the old bytes aside and starts a new list.
    const auto appended = trend.append(trendSample(100, 9));
    EXPECT_EQ(appended.size(), 1u);
    EXPECT_EQ(trend.load(), appended);
    bool movedAside = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "Support")) {
        if (entry.path().filename().string().starts_with("silicon-health-trend.json.unreadable-")) movedAside = true;
    }
    EXPECT_TRUE(movedAside);
}

// The app and the menu-bar agent append at once: no sample is lost.
TEST(SwapHealthStores, ConcurrentAppendsKeepEverySample) {
    const TempDir folder;
    const SwapHealthTrendStore store(folder / "silicon-health-trend.json", 0, 0);
    constexpr int perWriter = 25;
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 4; ++writer) {
        writers.emplace_back([&, writer] {
            for (int index = 0; index < perWriter; ++index) store.append(trendSample(writer * 1000 + index, index));
        });
    }
    for (auto& thread : writers) thread.join();
    EXPECT_EQ(store.load().size(), 4u * perWriter);
}

TEST(SwapHealthStores, AnUnwritableFolderThrowsFromSaveAndAppend) {
    const TempDir folder;
    folder.write("blocker", "a file where the folder should be");
    const SwapHealthTrendStore trend(folder / "blocker/silicon-health-trend.json");
    EXPECT_THROW(trend.append(trendSample(0, 1)), CorvaneError);
    EXPECT_THROW(SwapHealthBaselineStore(folder / "blocker/b.json").save({}), CorvaneError);
}

} // namespace
} // namespace corvane
