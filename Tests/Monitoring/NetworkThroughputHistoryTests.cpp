/*
 * Checks how byte counters captured at different times become per-second rates, and how the
 * samples behind them are stored in a JSON file. Recording loads the stored samples, compares each
 * usable counter pair with the newest earlier sample of the same interface, then writes back a
 * list that is sorted and pruned by age and count. A read-only variant gives the same rates but
 * keeps its new bases in a list owned by the caller. Tests seed the file directly when they need a
 * history that recording itself would not produce.
 */
#include "CorvaneCore/Monitoring/NetworkThroughputHistory.hpp"

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using corvane::testing::TempDir;

// Offsets count from a fixed instant, 2027-01-15T08:00:00Z, so that stored dates can be compared
// as literal text and results do not depend on the clock.
Date throughputAt(long long seconds) { return dateFromUnixSeconds(1'800'000'000 + seconds); }

// The shown name is derived in the same way as in throughputSample, so a recorded metric compares
// equal to a sample built by hand. Either counter can be left empty to model an interface that
// does not report it.
NetworkInterfaceMetric throughputInterface(std::string name, std::optional<std::uint64_t> received,
                                           std::optional<std::uint64_t> sent, bool active = true) {
    return {name, name + " (shown)", active, std::nullopt, "ethernet-or-wifi", received, sent};
}

NetworkThroughputSample throughputSample(std::string name, long long seconds, std::uint64_t received, std::uint64_t sent) {
    return {name, name + " (shown)", throughputAt(seconds), received, sent};
}

// Goes past the store's own record step, so nothing is sorted, pruned or compared on the way in;
// the samples reach the file in the order given.
void throughputWriteHistory(const std::filesystem::path& url, const std::vector<NetworkThroughputSample>& samples) {
    StoreFile::writeAtomically(url, StoreFile::encodeDocument(Json(samples)));
}

// Finds the copies that the store sets aside when it cannot use its file; they are recognised by
// the marker in their name. The order of the result follows the directory and is unspecified.
std::vector<std::filesystem::path> throughputAsideFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".unreadable-") != std::string::npos) found.push_back(entry.path());
    }
    return found;
}

TEST(NetworkThroughputHistoryRecord, RatesAgainstTheNewestEarlierSample) {
    TempDir home;
    const auto store = NetworkThroughputHistoryStore::agentStore(home / "Support/network-throughput-history.json");
    // The first capture has nothing to compare with, so it gives no rate and only becomes the base
    // for the next one.
    EXPECT_TRUE(store.record({throughputInterface("en0", 1'000, 500)}, throughputAt(0)).empty());
    // Received grew by 60,000 bytes in 30 seconds, which is 2000 per second; sent did not change
    // and gives a rate of 0 rather than no rate.
    const auto rates = store.record({throughputInterface("en0", 61'000, 500)}, throughputAt(30));
    EXPECT_EQ(rates, (std::vector<NetworkThroughputRate>{{"en0", "en0 (shown)", 30, 2000, 0, throughputAt(30)}}));

    // The file: newest first, five sorted keys, whole-second dates.
    const auto text = StoreFile::readBytes(store.url, NetworkThroughputHistoryStore::maximumFileBytes).bytes;
    const Json file = Json::parse(text);
    // Stops the test here on a wrong size, because the next check indexes the list.
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file[0], (Json{{"capturedAt", "2027-01-15T08:00:30Z"}, {"displayName", "en0 (shown)"},
                             {"interfaceName", "en0"}, {"receivedBytes", 61'000}, {"sentBytes", 500}}));
    EXPECT_EQ(store.load(), (std::vector<NetworkThroughputSample>{throughputSample("en0", 30, 61'000, 500),
                                                                   throughputSample("en0", 0, 1'000, 500)}));
}

// A reader that must leave the file alone (a snapshot run): the rates come from the stored
// history and then from its own earlier readings, and the file stays byte for byte.
TEST(NetworkThroughputHistoryRecord, RatesWithoutRecordingLeaveTheFileAsItIs) {
    TempDir home;
    const auto store = NetworkThroughputHistoryStore::agentStore(home / "Support/network-throughput-history.json");
    throughputWriteHistory(store.url, {throughputSample("en0", 0, 1'000, 500)});
    const auto before = StoreFile::readBytes(store.url, NetworkThroughputHistoryStore::maximumFileBytes).bytes;
    // Passed to both calls below: the first leaves its readings in it and the second takes its
    // bases from it.
    std::vector<NetworkThroughputSample> unsaved;
    // wl0 is not in the stored history, so it yields no rate yet, but its reading is remembered in
    // the list.
    EXPECT_EQ(store.rates({throughputInterface("en0", 61'000, 500), throughputInterface("wl0", 10, 10)}, throughputAt(30), unsaved),
              (std::vector<NetworkThroughputRate>{{"en0", "en0 (shown)", 30, 2000, 0, throughputAt(30)}}));
    // The base for en0 is now the unsaved reading at 30 seconds: 1,000 bytes over 10 seconds is
    // 100 per second. Measured from the stored sample it would be 61,000 over 40 seconds, or 1525.
    EXPECT_EQ(store.rates({throughputInterface("en0", 62'000, 1'500), throughputInterface("wl0", 20, 10)}, throughputAt(40), unsaved),
              (std::vector<NetworkThroughputRate>{{"en0", "en0 (shown)", 10, 100, 100, throughputAt(40)},
                                                  {"wl0", "wl0 (shown)", 10, 1, 0, throughputAt(40)}}));
    EXPECT_EQ(unsaved.size(), 2u) << "one base per interface is kept";
    EXPECT_EQ(StoreFile::readBytes(store.url, NetworkThroughputHistoryStore::maximumFileBytes).bytes, before);

    TempDir empty;
    std::vector<NetworkThroughputSample> none;
    // Asking for rates without any history must not create the file either.
    EXPECT_TRUE(NetworkThroughputHistoryStore::agentStore(empty / "history.json")
                    .rates({throughputInterface("en0", 1, 1)}, throughputAt(0), none)
                    .empty());
    EXPECT_FALSE(std::filesystem::exists(empty / "history.json"));
}

TEST(NetworkThroughputHistoryRecord, InterfacesThatGiveNoSampleOrNoRate) {
    TempDir home;
    // The limits are set by hand here: samples up to 86,400 seconds old, and at most 2,000 of
    // them.
    const NetworkThroughputHistoryStore store{home / "history.json", 86'400, 2'000};
    throughputWriteHistory(store.url, {throughputSample("wlan0", 10, 100, 100), throughputSample("eth0", 10, 5'000, 100),
                                       throughputSample("tun0", 20, 100, 100), throughputSample("tun0", 0, 10, 10),
                                       throughputSample("br0", 40, 10, 10)});
    const auto rates = store.record(
        {
            throughputInterface("wlan0", 200, 200, false),          // inactive: no sample
            throughputInterface("ETH0", 9'000, 200),                // another interface than eth0
            throughputInterface("eth0", 4'000, 200),                // received went backwards
            throughputInterface("tun0", 300, std::nullopt),         // no sent counter
            throughputInterface("br0", 20, 20),                     // stored sample from the future only
        },
        throughputAt(20));
    EXPECT_TRUE(rates.empty());
    const auto stored = store.load();
    // eth0's new sample is the next base; tun0 and wlan0 added nothing.
    EXPECT_EQ(std::count_if(stored.begin(), stored.end(), [](const auto& s) { return s.interfaceName == "eth0"; }), 2);
    EXPECT_EQ(std::count_if(stored.begin(), stored.end(), [](const auto& s) { return s.interfaceName == "tun0"; }), 2);
    EXPECT_EQ(stored.front(), throughputSample("br0", 40, 10, 10));  // dated after the capture: kept

    // Proves that the lower reading became the base: from 4,000 to 4,600 in 60 seconds is 10 per
    // second, and 60 sent bytes give 1. Against the older 5,000 the counter would still seem to
    // run backwards.
    const auto next = store.record({throughputInterface("eth0", 4'600, 260)}, throughputAt(80));
    EXPECT_EQ(next, (std::vector<NetworkThroughputRate>{{"eth0", "eth0 (shown)", 60, 10, 1, throughputAt(80)}}));
    // A base with the very same capture time is no base; the older one is.
    throughputWriteHistory(store.url, {throughputSample("en0", 100, 50, 50), throughputSample("en0", 90, 0, 0)});
    // Using the sample taken at 100 would mean dividing by an interval of zero, so the one at 90
    // serves: 100 bytes over 10 seconds.
    const auto same = store.record({throughputInterface("en0", 100, 100)}, throughputAt(100));
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].intervalSeconds, 10);
    EXPECT_EQ(same[0].receivedBytesPerSecond, 10);
}

TEST(NetworkThroughputHistoryRecord, AgeAndCountLimits) {
    TempDir home;
    const NetworkThroughputHistoryStore store{home / "history.json", 86'400, 2'000};
    throughputWriteHistory(store.url, {throughputSample("a", 0, 1, 1), throughputSample("b", -1, 1, 1)});
    // Recording no interfaces still prunes. Sample a is exactly 86,400 seconds old and stays,
    // while b is one second older and goes.
    store.record({}, throughputAt(86'400));
    EXPECT_EQ(store.load(), std::vector<NetworkThroughputSample>{throughputSample("a", 0, 1, 1)});

    // A two-day-old base serves once, averaged over the gap, and is pruned by the same call.
    throughputWriteHistory(store.url, {throughputSample("en0", 0, 0, 0)});
    // The rate must be worked out before pruning, or the old base would be gone: 172,800 bytes
    // over 172,800 seconds is 1 per second.
    const auto rates = store.record({throughputInterface("en0", 172'800, 0)}, throughputAt(172'800));
    ASSERT_EQ(rates.size(), 1u);
    EXPECT_EQ(rates[0].receivedBytesPerSecond, 1.0);
    EXPECT_EQ(store.load(), std::vector<NetworkThroughputSample>{throughputSample("en0", 172'800, 172'800, 0)});

    // 2,010 samples within the age limit: the 2,000 newest stay, newest first.
    std::vector<NetworkThroughputSample> many;
    // Each sample is one second older than the one before it. With the new one that makes 2,010,
    // so the survivors are new and n0 to n1998, which is 1 + 1,999.
    for (int i = 0; i < 2'009; ++i) many.push_back(throughputSample("n" + std::to_string(i), -i, 1, 1));
    throughputWriteHistory(store.url, many);
    store.record({throughputInterface("new", 1, 1)}, throughputAt(0));
    const auto kept = store.load();
    ASSERT_EQ(kept.size(), 2'000u);
    EXPECT_EQ(kept.front().interfaceName, "new");
    EXPECT_EQ(kept.back().interfaceName, "n1998");

    // A count limit of 0 is valid and keeps nothing, not even the sample just taken.
    const NetworkThroughputHistoryStore none{home / "none.json", 86'400, 0};
    none.record({throughputInterface("en0", 1, 1)}, throughputAt(0));
    EXPECT_TRUE(none.load().empty());
}

TEST(NetworkThroughputHistoryFile, UnusableFilesReadEmptyAndAreMovedAside) {
    TempDir home;
    const NetworkThroughputHistoryStore store{home / "history.json", 86'400, 2'000};
    // This is valid JSON for an empty list, padded with blanks to two bytes over 4 MiB, so only
    // its size makes it unusable.
    const std::string tooLarge = "[" + std::string(4'194'304, ' ') + "]";
    const struct {
        const char* label;
        std::string text;
    } cases[] = {
        {"over 4 MiB", tooLarge},
        {"not JSON", "{"},
        {"not a list", "{}"},
        {"missing key", R"([{"capturedAt":"2027-01-15T08:00:00Z","displayName":"a","interfaceName":"a","receivedBytes":1}])"},
        {"negative count", R"([{"capturedAt":"2027-01-15T08:00:00Z","displayName":"a","interfaceName":"a","receivedBytes":-1,"sentBytes":1}])"},
        {"fractional date", R"([{"capturedAt":"2027-01-15T08:00:00.5Z","displayName":"a","interfaceName":"a","receivedBytes":1,"sentBytes":1}])"},
    };
    for (const auto& row : cases) {
        // Each case starts from an empty folder, otherwise copies set aside by earlier cases would
        // upset the count of one below.
        std::filesystem::remove_all(home.path());
        std::filesystem::create_directories(home.path());
        std::ofstream(store.url, std::ios::binary) << row.text;
        EXPECT_TRUE(store.load().empty()) << row.label;
        EXPECT_TRUE(store.record({throughputInterface("en0", 1, 1)}, throughputAt(0)).empty()) << row.label;
        // The bad file does not block recording: a fresh one now holds just the new sample.
        EXPECT_EQ(store.load().size(), 1u) << row.label;
        const auto aside = throughputAsideFiles(home.path());
        ASSERT_EQ(aside.size(), 1u) << row.label;
        // The size shows that the old content was moved aside in full, not cut or overwritten.
        EXPECT_EQ(std::filesystem::file_size(aside[0]), row.text.size()) << row.label;
    }

    store.clear();
    EXPECT_TRUE(store.load().empty());
    // Clearing leaves a file with an empty list in it instead of deleting the file.
    EXPECT_EQ(Json::parse(StoreFile::readBytes(store.url, 100).bytes), Json::array());

    // A folder that cannot be made: record throws and returns nothing.
    const NetworkThroughputHistoryStore blocked{home.write("file") / "history.json", 86'400, 2'000};
    // A regular file stands where the store needs a folder. Even a call without interfaces fails,
    // since recording writes regardless.
    EXPECT_THROW(blocked.record({}, throughputAt(0)), CorvaneError);
}

} // namespace
} // namespace corvane
