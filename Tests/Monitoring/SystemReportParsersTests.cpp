#include "CorvaneCore/Monitoring/SystemReportParsers.hpp"

#include <array>

#include <gtest/gtest.h>

namespace corvane {
namespace {

namespace parsers = SystemReportParsers;

// macOS ifconfig: continuation lines indented with a tab, no byte counts, "status:" lines.
constexpr const char* kMacInterfaceReport =
    "lo0: flags=8049<UP,LOOPBACK,RUNNING,MULTICAST> mtu 16384\n"
    "\tinet 127.0.0.1 netmask 0xff000000\n"
    "\tinet6 ::1 prefixlen 128\n"
    "en0: flags=8863<UP,BROADCAST,SMART,RUNNING,SIMPLEX,MULTICAST> mtu 1500\n"
    "\tether a4:83:e7:00:00:01\n"
    "\tinet6 fe80::1c2b:3a4d:5e6f:7081%en0 prefixlen 64 secured scopeid 0x4\n"
    "\tinet 192.168.1.23 netmask 0xffffff00 broadcast 192.168.1.255\n"
    "\tinet 10.0.0.5 netmask 0xff000000 broadcast 10.255.255.255\n"
    "\tstatus: active\n"
    "en1: flags=8822<BROADCAST,SMART,SIMPLEX,MULTICAST> mtu 1500\n"
    "\tstatus: inactive\n"
    "utun3: flags=8051<UP,POINTOPOINT,RUNNING,MULTICAST> mtu 1380\n"
    "    inet 10.8.0.2 --> 10.8.0.1 netmask 0xffffffff\n"
    "llw0: flags=8863<UP,BROADCAST,SMART,RUNNING,SIMPLEX,MULTICAST> mtu 1500\n"
    "gif0: flags=8010<POINTOPOINT,MULTICAST> mtu 1280\n";

// net-tools ifconfig of a Linux machine: "bytes N" after the packet count.
constexpr const char* kNetToolsInterfaceReport =
    "eth0: flags=4163<UP,BROADCAST,RUNNING,MULTICAST>  mtu 1500\n"
    "        inet 192.168.1.10  netmask 255.255.255.0  broadcast 192.168.1.255\n"
    "        inet6 fe80::211:22ff:fe33:4455  prefixlen 64  scopeid 0x20<link>\n"
    "        ether 00:11:22:33:44:55  txqueuelen 1000  (Ethernet)\n"
    "        RX packets 12345  bytes 6789012 (6.7 MB)\n"
    "        RX errors 0  dropped 0  overruns 0  frame 0\n"
    "        TX packets 2345  bytes 345678 (345.6 KB)\n"
    "        TX errors 0  dropped 0 overruns 0  carrier 0  collisions 0\n"
    "\n"
    "wlp2s0: flags=4099<BROADCAST,MULTICAST>  mtu 1500\n"
    "        RX packets 0  bytes 0 (0.0 B)\n"
    "        TX packets 0  bytes 0 (0.0 B)\n";

// The older net-tools form: both counts on one line, "bytes:N".
constexpr const char* kOldNetToolsInterfaceReport =
    "eth1      Link encap:Ethernet  HWaddr 00:11:22:33:44:66\n"
    "          inet addr:192.168.2.10  Bcast:192.168.2.255  Mask:255.255.255.0\n"
    "          UP BROADCAST RUNNING MULTICAST  MTU:1500  Metric:1\n"
    "          RX packets:120 errors:0 dropped:0 overruns:0 frame:0\n"
    "          TX packets:80 errors:0 dropped:0 overruns:0 carrier:0\n"
    "          RX bytes:1048576 (1.0 MiB)  TX bytes:524288 (512.0 KiB)\n";

TEST(SystemReportParsersInterfaces, MacReportGivesBlocksInOrderWithoutLoopback) {
    const auto interfaces = parsers::parseNetworkInterfaces(kMacInterfaceReport);
    ASSERT_EQ(interfaces.size(), 5u);

    EXPECT_EQ(interfaces[0], (NetworkInterfaceMetric{"en0", "Primary network", true, "192.168.1.23", "ethernet-or-wifi",
                                                     std::nullopt, std::nullopt}));
    // No "UP" in its flags and an inactive status line.
    EXPECT_EQ(interfaces[1], (NetworkInterfaceMetric{"en1", "Secondary network", false, std::nullopt, "ethernet-or-wifi",
                                                     std::nullopt, std::nullopt}));
    // "UP" in the flags and no status line: active; an address line indented with blanks.
    EXPECT_EQ(interfaces[2].name, "utun3");
    EXPECT_TRUE(interfaces[2].isActive);
    EXPECT_EQ(interfaces[2].connectionType, "vpn");
    EXPECT_EQ(interfaces[2].ipv4Address, "10.8.0.2");
    EXPECT_EQ(interfaces[3].connectionType, "apple-wireless-direct");
    EXPECT_EQ(interfaces[4].connectionType, "other");
    EXPECT_FALSE(interfaces[4].isActive);
}

TEST(SystemReportParsersInterfaces, NetToolsReportsGiveCountsInBothForms) {
    const auto interfaces = parsers::parseNetworkInterfaces(kNetToolsInterfaceReport);
    ASSERT_EQ(interfaces.size(), 2u);
    EXPECT_EQ(interfaces[0], (NetworkInterfaceMetric{"eth0", "eth0", true, "192.168.1.10", "ethernet-or-wifi",
                                                     6'789'012u, 345'678u}));
    EXPECT_EQ(interfaces[1], (NetworkInterfaceMetric{"wlp2s0", "wlp2s0", false, std::nullopt, "ethernet-or-wifi", 0u, 0u}));

    // One line with both counts: the sent count is the one after the sent label.
    const auto old = parsers::parseNetworkInterfaces(kOldNetToolsInterfaceReport);
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].name, "eth1");
    EXPECT_EQ(old[0].receivedBytes, 1'048'576u);
    EXPECT_EQ(old[0].sentBytes, 524'288u);
}

TEST(SystemReportParsersInterfaces, BlocksAndTextsAtTheEdges) {
    EXPECT_TRUE(parsers::parseNetworkInterfaces("").empty());
    // Lines before the first block and a loopback block whatever it says.
    EXPECT_TRUE(parsers::parseNetworkInterfaces("garbage without colon\n\tinet 1.2.3.4\nlo0: flags=1<UP>\n\tstatus: active\n").empty());
    // A count beyond 64 bits does not count; the search goes on to the next line.
    const auto huge = parsers::parseNetworkInterfaces(
        "eth0: flags=4163<UP>\n        RX packets 1  bytes 99999999999999999999999 (huge)\n"
        "        RX packets 2  bytes 42\n");
    ASSERT_EQ(huge.size(), 1u);
    EXPECT_EQ(huge[0].receivedBytes, 42u);
    EXPECT_FALSE(huge[0].sentBytes);
    // "bytes" with no separator before the digits is no count.
    const std::array<std::string_view, 1> labels{"RX bytes"};
    EXPECT_FALSE(parsers::parseInterfaceByteCount("RX bytes12", labels));
    EXPECT_EQ(parsers::parseInterfaceByteCount("RX bytes: 12", labels), 12u);
}

TEST(SystemReportParsersInterfaces, ConnectionTypesAndDisplayNames) {
    const struct {
        const char* name;
        const char* type;
    } cases[] = {
        {"en0", "ethernet-or-wifi"}, {"enp3s0", "ethernet-or-wifi"}, {"utun3", "vpn"},     {"ipsec0", "vpn"},
        {"bridge100", "bridge"},     {"awdl0", "apple-wireless-direct"},                  {"llw0", "apple-wireless-direct"},
        {"eth0", "ethernet-or-wifi"}, {"wlan0", "ethernet-or-wifi"},   {"tun0", "vpn"},   {"tap1", "vpn"},
        {"wg0", "vpn"},              {"br-5f2a", "bridge"},           {"virbr0", "bridge"}, {"docker0", "bridge"},
        {"gif0", "other"},           {"Eth0", "other"},               {"", "other"},
    };
    for (const auto& row : cases) EXPECT_EQ(parsers::networkConnectionType(row.name), row.type) << row.name;
    EXPECT_EQ(parsers::networkDisplayName("en0"), "Primary network");
    EXPECT_EQ(parsers::networkDisplayName("en1"), "Secondary network");
    EXPECT_EQ(parsers::networkDisplayName("en2"), "en2");
}

TEST(SystemReportParsersDevices, BluetoothLevelsUnderTheLatestHeading) {
    const auto devices = parsers::parseBluetoothBatteryDevices(
        "Battery Level: 40%\n"  // before any name: nothing
        "Bluetooth:\n"
        "      Bluetooth Controller:\n"
        "          Address: 00:00:00:00:00:00\n"
        "      Connected:\n"
        "          Magic Mouse:\n"
        "              Battery Level: 66%\n"
        "              Battery Level: 66% (2 cells)\n"
        "          AirPods Pro:\n"
        "              Case Battery Level: 80%\n"
        "              Battery Level: 250%\n"
        "              Battery Level: unknown\n"
        "          Keyboard:\n"
        "              Battery Level: 100%\n");
    ASSERT_EQ(devices.size(), 3u);
    // The heading "Connected:" replaced the name, the Controller heading did not.
    EXPECT_EQ(devices[0], (ConnectedDeviceMetric{ConnectedDeviceKind::bluetooth, "Magic Mouse", "Bluetooth", 66,
                                                 std::nullopt, std::nullopt}));
    // The first run of digits, not every digit of the line run together (662).
    EXPECT_EQ(devices[1].batteryPercent, 66);
    EXPECT_EQ(devices[2].name, "Keyboard");
    EXPECT_EQ(devices[2].batteryPercent, 100);
}

TEST(SystemReportParsersDevices, UsbDevicesDropControllersAndBusNames) {
    const auto devices = parsers::parseUSBDevices(
        "USB:\n"
        "\n"
        "    USB 3.1 Bus:\n"
        "\n"
        "      Host Controller Driver: AppleT8103USBXHCI\n"
        "      PCI Device ID: 0x15e9\n"
        "\n"
        "        USB Receiver:\n"
        "\n"
        "          Product ID:   0xc52b  \n"
        "          Vendor ID: 0x046d  (Logitech Inc.)\n"
        "          Version: 12.11\n"
        "          Speed: Up to 12 Mb/s\n"
        "          Manufacturer: Logitech\n"
        "\n"
        "        Business Keyboard:\n"
        "          Product ID: 0x0001\n"
        "          Vendor ID: 0x1234\n"
        "\n"
        "        Empty Device:\n"
        "\n"
        "        Card Reader:\n"
        "          Serial Number: 000000000820\n"
        "          Speed:\n");
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0], (ConnectedDeviceMetric{
                              ConnectedDeviceKind::usb, "USB Receiver",
                              "Manufacturer: Logitech, Product ID: 0xc52b, Speed: Up to 12 Mb/s, Vendor ID: 0x046d  (Logitech Inc.)",
                              std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(devices[1].name, "Card Reader");
    EXPECT_EQ(devices[1].detail, "Serial Number: 000000000820");
}

TEST(SystemReportParsersDevices, ThunderboltDevicesTakeTheirDeviceName) {
    const auto devices = parsers::parseThunderboltDevices(
        "Thunderbolt/USB4:\n"
        "    Thunderbolt/USB4 Bus 0:\n"
        "      Vendor Name: Apple Inc.\n"
        "      Device Name: MacBook Pro\n"
        "        Dock:\n"
        "          Vendor Name: CalDigit, Inc.\n"
        "          Device Name: TS3 Plus\n"
        "          Vendor ID: 0x3D\n"
        "          Firmware Version: 44.1\n"
        "        Display Controller:\n"
        "          Device Name: Monitor\n");
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].kind, ConnectedDeviceKind::thunderbolt);
    EXPECT_EQ(devices[0].name, "TS3 Plus");
    EXPECT_EQ(devices[0].detail, "Device Name: TS3 Plus, Firmware Version: 44.1, Vendor ID: 0x3D, Vendor Name: CalDigit, Inc.");
}

} // namespace
} // namespace corvane
