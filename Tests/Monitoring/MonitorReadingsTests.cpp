/*
 * Checks the Linux readings in two ways: static parsers get literal text in the format of the
 * kernel's files, and an instance built on two root folders reads a small tree in a temporary
 * directory. The expected values thus come from text supplied here, not from the machine running
 * the tests. Broken lines drop out of a list, while a broken single value comes back empty.
 */
#include "CorvaneCore/Platform/LinuxSystemReadings.hpp"

#include <gtest/gtest.h>

#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using corvane::testing::TempDir;

TEST(MonitorReadingsParsing, NetworkDeviceCountersSkipHeadingsAndShortLines) {
    // Received bytes are the first number after the colon and sent bytes the ninth, so lo gives
    // 900 and 800. The bad line has too few columns and neg a negative counter; both are dropped
    // whole.
    const auto devices = LinuxSystemReadings::parseNetworkDeviceCounters(
        "Inter-|   Receive                                                |  Transmit\n"
        " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier compressed\n"
        "    lo: 900 9 0 0 0 0 0 0 800 9 0 0 0 0 0 0\n"
        "eth0:18446744073709551615 1 0 0 0 0 0 0 99999999999999999999 1 0 0 0 0 0 0\n"
        "  bad: 1 2 3\n"
        " neg: -1 0 0 0 0 0 0 0 5 0 0 0 0 0 0 0\n");
    EXPECT_EQ(devices, (std::vector<NetworkDeviceCounters>{
                           {"lo", 900, 800},
                           // Counters beyond the signed 64-bit range saturate rather than wrap.
                           {"eth0", 9'223'372'036'854'775'807u, 9'223'372'036'854'775'807u},
                       }));
}

TEST(MonitorReadingsParsing, MountListsProcessorListsAndMemoryUsage) {
    // The number of optional fields such as shared:40 varies, so type and source are found after
    // the lone dash; the last line has no dash and is dropped.
    const auto mounts = LinuxSystemReadings::parseMountList(
        "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n"
        "51 22 8:17 / /media/me/USB\\040STICK rw,nosuid shared:40 master:2 - vfat /dev/sdb1 rw\n"
        "60 22 0:50 / /broken rw\n");
    EXPECT_EQ(mounts, (std::vector<MountedFileSystem>{{"8:2", "/", "ext4", "/dev/sda2"},
                                                      {"8:17", "/media/me/USB STICK", "vfat", "/dev/sdb1"}}));

    // Ranges include both ends: 0-3,6,8-9 is 4 + 1 + 2 = 7. Reversed, non-numeric and huge ranges
    // give no count.
    const struct {
        const char* text;
        std::optional<int> count;
    } lists[] = {{"0-7\n", 8}, {"0", 1}, {"0-3,6,8-9", 7}, {"", std::nullopt}, {"3-1", std::nullopt}, {"a-b", std::nullopt},
                 {"0-99999999", std::nullopt}};
    for (const auto& row : lists) EXPECT_EQ(LinuxSystemReadings::parseProcessorList(row.text), row.count) << row.text;

    // Available 1200 exceeds total 1000, so the second field stops at 0 instead of going below it.
    EXPECT_EQ(LinuxSystemReadings::memoryUsageFrom({{"MemTotal", 1000}, {"MemAvailable", 1200}, {"SwapTotal", 50}}),
              (MemoryUsage{1000, 0, 50, 0}));
    EXPECT_FALSE(LinuxSystemReadings::memoryUsageFrom({{"MemTotal", 1000}}));
}

TEST(MonitorReadingsTree, InterfaceFlagsTripPointsAndBusDevices) {
    TempDir root;
    root.write("sys/class/net/eth0/flags", "0x1003\n");
    root.write("sys/class/net/eth1/flags", "0xzz\n");
    root.write("sys/class/thermal/thermal_zone0/trip_point_0_type", "passive\n");
    // Trip temperatures are written in thousandths of a degree: 80000 reads back as 80.
    root.write("sys/class/thermal/thermal_zone0/trip_point_0_temp", "80000\n");
    root.write("sys/class/thermal/thermal_zone0/trip_point_1_type", "critical\n");
    root.write("sys/class/thermal/thermal_zone0/trip_point_1_temp", "105000\n");
    root.write("sys/bus/usb/devices/1-1/product", "Receiver\n");
    const LinuxSystemReadings readings(root / "proc", root / "sys");
    EXPECT_EQ(readings.networkInterfaceFlags("eth0"), 0x1003u);
    // Unparsable flags (eth1) and a missing interface (eth2) give the same empty result.
    EXPECT_FALSE(readings.networkInterfaceFlags("eth1"));
    EXPECT_FALSE(readings.networkInterfaceFlags("eth2"));
    EXPECT_EQ(readings.thermalTripPoints("thermal_zone0"),
              (std::vector<ThermalTripPoint>{{"passive", 80}, {"critical", 105}}));
    // The device has no serial file, so that attribute is left out while the device stays listed.
    EXPECT_EQ(readings.busDevices("usb", {"product", "serial"}),
              (std::vector<BusDevice>{{"1-1", {{"product", "Receiver"}}}}));
    EXPECT_TRUE(readings.busDevices("../class", {"product"}).empty());
    EXPECT_FALSE(LinuxSystemReadings::volumeCapacity(root / "missing"));
}

} // namespace
} // namespace corvane
