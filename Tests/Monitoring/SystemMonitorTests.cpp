#include "CorvaneCore/Monitoring/SystemMonitor.hpp"

#include <atomic>
#include <thread>

#include <sys/statvfs.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Safety/P256Keys.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using corvane::testing::TempDir;

// A machine as /proc, /sys and /dev show it: a laptop on battery with a Bluetooth mouse, a USB
// stick and an SD card mounted, a USB receiver behind a hub and a Thunderbolt dock.
class SystemMonitorMachine : public ::testing::Test {
protected:
    SystemMonitorMachine() {
        root_.write("proc/meminfo", "MemTotal:       16384000 kB\nMemFree:         1000000 kB\n"
                                    "MemAvailable:    4384000 kB\nSwapTotal:       2048000 kB\nSwapFree:        1024000 kB\n");
        root_.write("proc/uptime", "12345.67 40000.00\n");
        root_.write("proc/net/dev",
                    "Inter-|   Receive                                                |  Transmit\n"
                    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier compressed\n"
                    "    lo:  900 9 0 0 0 0 0 0  900 9 0 0 0 0 0 0\n"
                    "  eth0: 6789012 12345 0 0 0 0 0 0 345678 2345 0 0 0 0 0 0\n"
                    " wlan0:       0       0 0 0 0 0 0 0      0    0 0 0 0 0 0 0\n"
                    "  tun0:    5000      50 0 0 0 0 0 0   7000   70 0 0 0 0 0 0\n");
        const auto stick = root_.mkdir("mnt/usbstick").string();
        const auto card = root_.mkdir("mnt/CARD").string();
        root_.write("proc/self/mountinfo",
                    "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                    "40 22 0:25 / /run rw,nosuid shared:5 - tmpfs tmpfs rw\n"
                    "51 22 8:17 / " + stick + " rw,nosuid shared:40 - vfat /dev/sdb1 rw\n"
                    "52 22 179:1 / " + card + " rw,nosuid shared:41 - exfat /dev/mmcblk0p1 rw\n"
                    "53 22 8:17 / " + root_.mkdir("mnt/again").string() + " rw shared:40 - vfat /dev/sdb1 rw\n");

        write("sys/devices/system/cpu/online", "0-3\n");
        thermalZone(0, "acpitz", "45000", {{"passive", "80000"}, {"critical", "100000"}});
        thermalZone(1, "x86_pkg_temp", "85000", {{"passive", "80000"}, {"hot", "90000"}, {"critical", "105000"}});
        supply("AC", {{"type", "Mains"}, {"online", "0"}});
        supply("BAT0", {{"type", "Battery"}, {"status", "Discharging"}, {"capacity", "75"}, {"present", "1"}});
        supply("hid-aa:bb-battery", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "55"}, {"model_name", "MX Master 3"}});
        write("sys/class/power_supply/hid-aa:bb-battery/device/uevent", "DRIVER=hid-generic\nHID_ID=0005:0000046D:0000B023\n");
        supply("hid-usb-battery", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "40"}, {"model_name", "Wired"}});
        write("sys/class/power_supply/hid-usb-battery/device/uevent", "HID_ID=0003:0000046D:0000C52B\n");

        interface("lo", "unknown", "0x9");
        interface("eth0", "up", "0x1003");
        interface("wlan0", "down", "0x1002");
        interface("tun0", "unknown", "0x1091");

        blockDevice("8:2", "devices/pci0000:00/ata1/host0/block/sda", "sda2", "0");
        blockDevice("8:17", "devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/block/sdb", "sdb1", "0");
        blockDevice("179:1", "devices/platform/mmc0/block/mmcblk0", "mmcblk0p1", "1");
        root_.mkdir("dev/disk/by-label");
        std::filesystem::create_symlink("../../sdb1", root_ / "dev/disk/by-label/USB\\x20STICK");

        usb("usb1", {{"product", "xHCI Host Controller"}, {"bDeviceClass", "09"}, {"idVendor", "1d6b"}});
        usb("1-1", {{"product", "USB2.0 Hub"}, {"bDeviceClass", "09"}, {"idVendor", "05e3"}});
        usb("1-1.2", {{"product", "USB Receiver"}, {"bDeviceClass", "00"}, {"idVendor", "046d"}, {"idProduct", "c52b"},
                      {"manufacturer", "Logitech"}, {"speed", "12"}, {"bMaxPower", "98mA"}});
        usb("1-1.2:1.0", {{"bInterfaceClass", "03"}});
        usb("1-3", {{"product", "Business Keyboard"}, {"idVendor", "1234"}, {"idProduct", "0001"}});
        usb("1-4", {{"bDeviceClass", "00"}});
        root_.mkdir("sys/bus/thunderbolt/devices/domain0");
        thunderbolt("0-0", {{"device_name", "Laptop"}, {"vendor_name", "Maker"}, {"vendor", "0x1"}});
        thunderbolt("0-1", {{"device_name", "TS3 Plus"}, {"vendor_name", "CalDigit, Inc."}, {"vendor", "0x3d"},
                            {"device", "0x11"}, {"nvm_version", "44.1"}});
        thunderbolt("0-1.1", {{"device_name", "service"}});
    }

    SystemMonitorSources sources() const {
        SystemMonitorSources sources;
        sources.procRoot = root_ / "proc";
        sources.sysRoot = root_ / "sys";
        sources.devRoot = root_ / "dev";
        sources.storageFolder = root_.path();
        auto calls = addressCalls_;
        sources.ipv4Addresses = [calls] {
            ++*calls;
            return std::map<std::string, std::string>{{"eth0", "192.168.1.10"}, {"lo", "127.0.0.1"}};
        };
        return sources;
    }

    void write(const std::string& path, const std::string& text) { root_.write(path, text); }
    void thermalZone(int index, const std::string& type, const std::string& temp,
                     const std::vector<std::pair<std::string, std::string>>& trips) {
        const std::string folder = "sys/class/thermal/thermal_zone" + std::to_string(index) + "/";
        write(folder + "type", type + "\n");
        write(folder + "temp", temp + "\n");
        for (std::size_t n = 0; n < trips.size(); ++n) {
            write(folder + "trip_point_" + std::to_string(n) + "_type", trips[n].first + "\n");
            write(folder + "trip_point_" + std::to_string(n) + "_temp", trips[n].second + "\n");
        }
    }
    void supply(const std::string& name, const std::map<std::string, std::string>& attributes) {
        for (const auto& [key, value] : attributes) write("sys/class/power_supply/" + name + "/" + key, value + "\n");
    }
    void interface(const std::string& name, const std::string& state, const std::string& flags) {
        write("sys/class/net/" + name + "/operstate", state + "\n");
        write("sys/class/net/" + name + "/flags", flags + "\n");
    }
    void blockDevice(const std::string& number, const std::string& disk, const std::string& partition,
                     const std::string& removable) {
        write("sys/" + disk + "/removable", removable + "\n");
        write("sys/" + disk + "/" + partition + "/partition", "1\n");
        root_.mkdir("sys/dev/block");
        std::filesystem::create_symlink(root_ / "sys" / disk / partition, root_ / "sys/dev/block" / number);
    }
    void usb(const std::string& name, const std::map<std::string, std::string>& attributes) {
        root_.mkdir("sys/bus/usb/devices/" + name);
        for (const auto& [key, value] : attributes) write("sys/bus/usb/devices/" + name + "/" + key, value + "\n");
    }
    void thunderbolt(const std::string& name, const std::map<std::string, std::string>& attributes) {
        for (const auto& [key, value] : attributes) write("sys/bus/thunderbolt/devices/" + name + "/" + key, value + "\n");
    }

    TempDir root_;
    std::shared_ptr<std::atomic<int>> addressCalls_ = std::make_shared<std::atomic<int>>(0);
};

TEST_F(SystemMonitorMachine, ReadersTurnTheKernelTreesIntoMetrics) {
    const SystemMonitor monitor(sources());
    EXPECT_EQ(monitor.memoryMetric(), (MemoryMetric{16'777'216'000, 4, 12345.67, "fair"}));
    EXPECT_EQ(monitor.batteryMetric(), (BatteryMetric{75, false, "Battery Power"}));
    EXPECT_EQ(monitor.memoryUsage(), (MemoryUsage{16'777'216'000, 12'288'000'000, 2'097'152'000, 1'048'576'000}));

    EXPECT_EQ(monitor.networkInterfaceMetrics(),
              (std::vector<NetworkInterfaceMetric>{
                  {"eth0", "eth0", true, "192.168.1.10", "ethernet-or-wifi", 6'789'012u, 345'678u},
                  {"wlan0", "wlan0", false, std::nullopt, "ethernet-or-wifi", 0u, 0u},
                  {"tun0", "tun0", true, std::nullopt, "vpn", 5'000u, 7'000u},
              }));

    const auto devices = monitor.connectedDeviceMetrics();
    ASSERT_EQ(devices.size(), 5u);
    EXPECT_EQ(devices[0].kind, ConnectedDeviceKind::externalVolume);
    EXPECT_EQ(devices[0].name, "USB STICK");
    EXPECT_EQ(devices[0].detail, "vfat");
    EXPECT_TRUE(devices[0].totalBytes && devices[0].availableBytes);
    EXPECT_EQ(devices[1].name, "CARD");
    EXPECT_EQ(devices[1].detail, "exfat");
    EXPECT_EQ(devices[2], (ConnectedDeviceMetric{ConnectedDeviceKind::bluetooth, "MX Master 3", "Bluetooth", 55,
                                                 std::nullopt, std::nullopt}));
    EXPECT_EQ(devices[3], (ConnectedDeviceMetric{ConnectedDeviceKind::usb, "USB Receiver",
                                                 "Current Required (mA): 98, Manufacturer: Logitech, Product ID: 0xc52b, "
                                                 "Speed: Up to 12 Mb/s, Vendor ID: 0x046d",
                                                 std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(devices[4], (ConnectedDeviceMetric{ConnectedDeviceKind::thunderbolt, "TS3 Plus",
                                                 "Device ID: 0x11, Device Name: TS3 Plus, Firmware Version: 44.1, "
                                                 "Vendor ID: 0x3d, Vendor Name: CalDigit, Inc.",
                                                 std::nullopt, std::nullopt, std::nullopt}));
}

TEST_F(SystemMonitorMachine, SnapshotReadsInterfacesAndDevicesOnlyForTheirMonitors) {
    const SystemMonitor monitor(sources());
    const CorvaneSettings settings;  // every monitor enabled
    MalwareProtectionState state = MalwareProtectionState::defaultState(dateFromUnixSeconds(1'800'000'000));
    state.lastBackgroundThreatCount = 3;
    state.lastBackgroundScanAt = dateFromUnixSeconds(1'800'000'000);
    state.realtimeStatus.availability = RealtimeMonitorAvailability::missingEndpointSecurityEntitlement;

    const auto none = monitor.snapshot(settings, std::nullopt, state, std::set<MenuMonitorKind>{});
    EXPECT_TRUE(none.networkInterfaces.empty());
    EXPECT_TRUE(none.connectedDevices.empty());
    EXPECT_EQ(addressCalls_->load(), 0) << "no interface source is read";
    EXPECT_EQ(none.battery, (BatteryMetric{75, false, "Battery Power"}));
    EXPECT_EQ(none.memory.thermalState, "fair");
    ASSERT_TRUE(none.storage);
    EXPECT_EQ(none.storage->mountPath, root_.path().string());
    EXPECT_EQ(none.protection, (ProtectionMetric{"local-malware-db-1", false,
                                                 RealtimeMonitorAvailability::missingEndpointSecurityEntitlement, true, 3,
                                                 state.lastBackgroundScanAt, std::nullopt}));

    // No set given: the settings decide.
    const auto all = monitor.snapshot(settings, std::nullopt, state);
    EXPECT_EQ(all.networkInterfaces.size(), 3u);
    EXPECT_EQ(all.connectedDevices.size(), 5u);
    EXPECT_EQ(addressCalls_->load(), 1);

    // A report without malware findings counts 0, whatever the state says.
    ScanReport report;
    report.candidates.resize(2);
    EXPECT_EQ(monitor.snapshot(settings, report, state, std::set<MenuMonitorKind>{}).protection.lastThreatCount, 0);
    report.candidates[1].kind = CandidateKind::malwareThreat;
    EXPECT_EQ(monitor.snapshot(settings, report, state, std::set<MenuMonitorKind>{}).protection.lastThreatCount, 1);

    // The snapshot's JSON holds the readings under the record's keys.
    const Json json = all;
    EXPECT_EQ(json.at("battery").at("percent"), 75);
    EXPECT_EQ(json.at("networkInterfaces").at(0).at("receivedBytes"), 6'789'012);
}

TEST_F(SystemMonitorMachine, SnapshotsFromSeveralThreadsAgree) {
    const SystemMonitor monitor(sources());
    const auto state = MalwareProtectionState::defaultState(dateFromUnixSeconds(0));
    auto expected = monitor.snapshot(CorvaneSettings{}, std::nullopt, state);
    std::vector<SystemSnapshot> taken(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < taken.size(); ++t) {
        threads.emplace_back([&, t] { taken[t] = monitor.snapshot(CorvaneSettings{}, std::nullopt, state); });
    }
    for (auto& thread : threads) thread.join();
    for (auto& snapshot : taken) {
        // Free space and the moment differ from one reading to the next; everything else may not.
        snapshot.generatedAt = expected.generatedAt;
        snapshot.storage = expected.storage;
        ASSERT_EQ(snapshot.connectedDevices.size(), 5u);
        for (std::size_t d = 0; d < 2; ++d) {
            snapshot.connectedDevices[d].availableBytes = expected.connectedDevices[d].availableBytes;
        }
        EXPECT_EQ(snapshot, expected);
    }
}

TEST_F(SystemMonitorMachine, BrokenOrMissingTreesDegradePartByPart) {
    SystemMonitorSources empty;
    empty.procRoot = root_ / "nothing/proc";
    empty.sysRoot = root_ / "nothing/sys";
    empty.devRoot = root_ / "nothing/dev";
    empty.storageFolder = root_ / "nothing";
    empty.ipv4Addresses = [] { return std::map<std::string, std::string>{}; };
    const SystemMonitor monitor(empty);
    const auto snapshot =
        monitor.snapshot(CorvaneSettings{}, std::nullopt, MalwareProtectionState::defaultState(dateFromUnixSeconds(0)));
    EXPECT_FALSE(snapshot.storage);
    EXPECT_EQ(snapshot.battery, BatteryMetric::unknown());
    EXPECT_EQ(Json(snapshot.battery), (Json{{"powerSource", "Unknown"}}));
    EXPECT_EQ(snapshot.memory.thermalState, "unknown");
    EXPECT_GE(snapshot.memory.activeProcessorCount, 1) << "the processors this process sees";
    EXPECT_TRUE(snapshot.networkInterfaces.empty());
    EXPECT_TRUE(snapshot.connectedDevices.empty());
    EXPECT_FALSE(monitor.memoryUsage());
}

TEST(SystemMonitorStorage, CapacitiesAreThoseOfStatvfs) {
    TempDir folder;
    const auto metric = SystemMonitor().storageMetric(folder.path());
    struct statvfs volume {};
    ASSERT_EQ(::statvfs(folder.path().c_str(), &volume), 0);
    ASSERT_TRUE(metric);
    EXPECT_EQ(metric->mountPath, folder.path().string());
    EXPECT_EQ(metric->totalBytes, static_cast<std::int64_t>(volume.f_blocks * volume.f_frsize));
    // Free counts the blocks reserved for the administrator, available only the user's: they
    // differ by the reservation (fixed while free space moves with other writers).
    EXPECT_EQ(metric->freeBytes - metric->availableBytes,
              static_cast<std::int64_t>((volume.f_bfree - volume.f_bavail) * volume.f_frsize));
    EXPECT_GT(metric->availableBytes, 0);
    EXPECT_LE(metric->freeBytes, metric->totalBytes);
}

TEST(SystemMonitorMappings, BatteryFromPowerSupplies) {
    using Supplies = std::vector<PowerSupply>;
    const PowerSupply mainsOn{"AC", {{"type", "Mains"}, {"online", "1"}}};
    const PowerSupply usbOff{"ucsi-source-psy-USBC000:001", {{"type", "USB"}, {"online", "0"}}};
    const struct {
        const char* label;
        Supplies supplies;
        BatteryMetric expected;
    } cases[] = {
        {"desktop", {mainsOn}, BatteryMetric::unknown()},
        {"only a mouse battery", {{"hid", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "50"}}}}, BatteryMetric::unknown()},
        {"battery marked absent", {{"BAT0", {{"type", "Battery"}, {"present", "0"}, {"capacity", "50"}}}}, BatteryMetric::unknown()},
        {"charging on mains", {mainsOn, {"BAT0", {{"type", "Battery"}, {"status", "Charging"}, {"capacity", "75"}}}},
         {75, true, "AC Power"}},
        {"unplugged USB-C", {usbOff, {"BAT1", {{"type", "Battery"}, {"status", "Discharging"}, {"capacity", "30"}}}},
         {30, false, "Battery Power"}},
        {"charge counters, no supplies", {{"BAT0", {{"type", "Battery"}, {"status", "Full"}, {"charge_now", "2"}, {"charge_full", "3"}}}},
         {66, false, "AC Power"}},
        {"energy counters of zero maximum", {{"BAT0", {{"type", "Battery"}, {"energy_now", "5"}, {"energy_full", "0"}}}},
         {0, std::nullopt, "Unknown"}},
        {"no capacity at all", {{"BAT0", {{"type", "Battery"}, {"status", "Unknown"}}}}, {std::nullopt, false, "Unknown"}},
    };
    for (const auto& row : cases) EXPECT_EQ(SystemMonitor::batteryMetric(row.supplies), row.expected) << row.label;
}

TEST(SystemMonitorMappings, ThermalStateOfTheHottestZone) {
    using Zones = std::vector<std::pair<ThermalZone, std::vector<ThermalTripPoint>>>;
    const std::vector<ThermalTripPoint> trips{{"active", 50}, {"passive", 80}, {"hot", 95}, {"critical", 105}};
    const auto zone = [&](std::optional<double> temperature, std::vector<ThermalTripPoint> zoneTrips) {
        return std::pair{ThermalZone{"thermal_zone0", "x", temperature}, std::move(zoneTrips)};
    };
    const struct {
        const char* label;
        Zones zones;
        const char* state;
    } cases[] = {
        {"no zone", {}, "unknown"},
        {"no temperature", {zone(std::nullopt, trips)}, "unknown"},
        {"below every trip but active", {zone(60, trips)}, "nominal"},
        {"passive", {zone(80, trips)}, "fair"},
        {"hot", {zone(96, trips)}, "serious"},
        {"critical", {zone(105, trips)}, "critical"},
        {"no trips", {zone(120, {})}, "nominal"},
        {"the hottest zone decides", {zone(100, {{"critical", 90}}), zone(101, trips)}, "serious"},
    };
    for (const auto& row : cases) EXPECT_EQ(SystemMonitor::thermalState(row.zones), row.state) << row.label;
}

TEST(SystemMonitorDatabase, VersionComesFromTheTrustedFileElseTheBuiltInDatabase) {
    TempDir home;
    const auto key = P256PrivateKey::generate();
    auto payload = MalwareDatabasePayload::defaultLocalDatabase();
    payload.version = "vendor-db-7";
    const MalwareDatabaseStore trusted{home / "malware-db.signed.json", key.publicKey()};
    trusted.saveSigned(SignedMalwareDatabaseBundle::sign(payload, key));

    SystemMonitorSources sources;
    sources.malwareDatabase = trusted;
    EXPECT_EQ(SystemMonitor(sources).signatureDatabaseVersion(), "vendor-db-7");
    sources.malwareDatabase = MalwareDatabaseStore{trusted.url, std::nullopt};
    EXPECT_EQ(SystemMonitor(sources).signatureDatabaseVersion(), "local-malware-db-1");
    sources.malwareDatabase = MalwareDatabaseStore{trusted.url, P256PrivateKey::generate().publicKey()};
    EXPECT_EQ(SystemMonitor(sources).signatureDatabaseVersion(), "local-malware-db-1");
}

} // namespace
} // namespace corvane
