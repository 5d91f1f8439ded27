/*
 * Converts a system snapshot to JSON and back, and checks which documents are refused. One fully
 * filled snapshot serves as the base: the round trip compares it whole, the malformed cases each
 * break one part of its JSON, and the equality test changes a copy. The remaining tests cover the
 * battery percentage and the texts of the device kinds, which the snapshot also carries.
 */
#include "CorvaneCore/Foundation/SystemSnapshot.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace corvane {
namespace {

// Each list mixes entries with and without their optional values, so one round trip covers both
// forms.
SystemSnapshot fullSnapshot() {
    SystemSnapshot snapshot;
    snapshot.generatedAt = dateFromUnixSeconds(1779264000);
    snapshot.storage = StorageMetric{"/", 500'000'000'000, 100'000'000'000, 120'000'000'000};
    snapshot.memory = MemoryMetric{17'179'869'184ull, 8, 3600.5, "nominal"};
    snapshot.battery = BatteryMetric{80, true, "AC Power"};
    snapshot.protection = ProtectionMetric{"2026.05.01", true, RealtimeMonitorAvailability::available, true, 2,
                                           dateFromUnixSeconds(1779260000), dateFromUnixSeconds(1779350000)};
    // The first byte count is the largest unsigned 64-bit number. It would not survive a detour
    // through a signed integer or a double, so it shows that counters stay exact.
    snapshot.networkInterfaces = {
        NetworkInterfaceMetric{"en0", "Primary network", true, std::string("192.168.1.4"), "ethernet-or-wifi",
                               18'446'744'073'709'551'615ull, 42},
        NetworkInterfaceMetric{"utun0", "utun0", false, std::nullopt, "vpn", std::nullopt, std::nullopt},
    };
    snapshot.connectedDevices = {
        ConnectedDeviceMetric{ConnectedDeviceKind::externalVolume, "Backup", "APFS", std::nullopt, 2'000'000, 1'000},
        ConnectedDeviceMetric{ConnectedDeviceKind::bluetooth, "Keyboard", "Bluetooth", 55, std::nullopt, std::nullopt},
    };
    return snapshot;
}

TEST(SystemSnapshot, RoundTripsEveryFieldThroughJson) {
    const auto snapshot = fullSnapshot();
    const Json json = snapshot;
    EXPECT_EQ(json.at("generatedAt"), "2026-05-20T08:00:00Z");
    EXPECT_EQ(json.at("protection").at("realtimeAvailability"), "available");
    EXPECT_EQ(json.at("connectedDevices").at(0).at("kind"), "externalVolume");
    EXPECT_EQ(json.get<SystemSnapshot>(), snapshot);
    // Going through text adds what the in-memory conversion skips: numbers such as 3600.5 and the
    // largest counter are printed and parsed again.
    EXPECT_EQ(Json::parse(json.dump()).get<SystemSnapshot>(), snapshot);
}

TEST(SystemSnapshot, AbsentPartsAreLeftOutAndListsAlwaysWritten) {
    SystemSnapshot bare;
    bare.generatedAt = dateFromUnixSeconds(0);
    bare.memory.thermalState = "unknown";
    const Json json = bare;
    EXPECT_FALSE(json.contains("storage"));
    EXPECT_EQ(json.at("networkInterfaces"), Json::array());
    EXPECT_EQ(json.at("connectedDevices"), Json::array());
    EXPECT_EQ(json.at("battery"), (Json{{"powerSource", "Unknown"}}));  // the unknown form
    EXPECT_FALSE(json.at("protection").contains("lastBackgroundScanAt"));
    EXPECT_EQ(json.get<SystemSnapshot>(), bare);

    // A list that is absent and a list that is null both read as empty, although the writer itself
    // always puts out an array.
    Json withoutLists = json;
    withoutLists.erase("networkInterfaces");
    withoutLists["connectedDevices"] = nullptr;
    EXPECT_EQ(withoutLists.get<SystemSnapshot>(), bare);
}

TEST(SystemSnapshot, MalformedPartsFailTheWholeSnapshot) {
    // Every case copies this valid document and damages one part in a lambda that is called on the
    // spot, so a refusal can only come from that part.
    const Json good = fullSnapshot();
    const struct {
        const char* name;
        Json document;
    } cases[] = {
        {"no memory", [&] { Json j = good; j.erase("memory"); return j; }()},
        {"unknown device kind", [&] { Json j = good; j["connectedDevices"][0]["kind"] = "firewire"; return j; }()},
        {"unknown availability", [&] { Json j = good; j["protection"]["realtimeAvailability"] = "on"; return j; }()},
        {"negative physical memory", [&] { Json j = good; j["memory"]["physicalBytes"] = -1; return j; }()},
        {"fractional byte count", [&] { Json j = good; j["storage"]["totalBytes"] = 1.5; return j; }()},
        {"text uptime", [&] { Json j = good; j["memory"]["systemUptime"] = "1h"; return j; }()},
        {"list as object", [&] { Json j = good; j["networkInterfaces"] = Json::object(); return j; }()},
        {"battery without source", [&] { Json j = good; j["battery"].erase("powerSource"); return j; }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The error has to be a CorvaneError, not an exception type of the JSON library, for
        // values of the wrong type as well as for missing keys.
        EXPECT_THROW(c.document.get<SystemSnapshot>(), CorvaneError);
    }
}

TEST(SystemSnapshot, EqualityIsFieldByFieldAndOrderSensitive) {
    const auto a = fullSnapshot();
    auto laterReading = a;
    laterReading.generatedAt += std::chrono::seconds(1);
    auto reordered = a;
    // The same two devices in another order make a different snapshot; the lists are not compared
    // as sets.
    std::swap(reordered.connectedDevices[0], reordered.connectedDevices[1]);
    EXPECT_NE(a, laterReading);
    EXPECT_NE(a, reordered);
}

// The quotient is taken as a floating-point number first: 29/100 is stored slightly below 0.29, so
// times 100 it is just under 29 and is cut to 28, where multiplying first would give 29. A maximum
// of zero or less gives 0, and a result too large for an int stops at INT_MAX.
TEST(SystemSnapshot, BatteryPercentTruncatesAfterDividing) {
    const struct {
        long long current, maximum;
        int percent;
    } cases[] = {{3, 4, 75}, {2, 3, 66}, {29, 100, 28}, {5, 0, 0}, {5, -1, 0}, {100, 100, 100}, {0, 50, 0},
                 {LLONG_MAX, 1, INT_MAX}};
    for (const auto& c : cases) {
        EXPECT_EQ(batteryPercent(c.current, c.maximum), c.percent) << c.current << "/" << c.maximum;
    }
}

TEST(ConnectedDeviceKind, RawValuesInOrder) {
    const auto& all = allConnectedDeviceKinds();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all.front(), ConnectedDeviceKind::externalVolume);
    EXPECT_EQ(all.back(), ConnectedDeviceKind::other);
    EXPECT_EQ(parseConnectedDeviceKind("thunderbolt"), ConnectedDeviceKind::thunderbolt);
    // Unknown text gives no value here, whereas an unknown kind inside a snapshot makes the whole
    // document fail.
    EXPECT_EQ(parseConnectedDeviceKind("USB"), std::nullopt);
}

} // namespace
} // namespace corvane
