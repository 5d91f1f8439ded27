#pragma once

// Pure text parsers behind the network and device parts of the system snapshot. They read the
// interface tool's report (macOS ifconfig and the net-tools ifconfig of Linux alike) and the plain
// system-profile reports of Bluetooth, USB and Thunderbolt devices, line by line with fixed
// vocabularies. None fails: text they do not understand gives fewer or no entries.
//
// The profile rule (a heading names a candidate, evidence lines fill it, a candidate without
// evidence or whose name holds an ignored fragment drops out) is public as ProfileDeviceRule, so
// the Linux readers that list /sys/bus/{usb,thunderbolt} close their devices by the same rule.
//
// Mended against the report text as found:
//  * "Battery Level: 66% (2 cells)" once read every digit of the line run together (662). The
//    level is the first run of digits; a value above 100 is dropped.
//  * A line holding both counts ("RX bytes:10 ... TX bytes:20") gives the sent count from the
//    text after the sent label, not the received count before it.
//  * Words on address lines are separated by tabs as well as blanks (macOS indents with tabs).

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/SystemSnapshot.hpp"

namespace corvane {

namespace SystemReportParsers {

// Interface report: one entry per block (a block opens with an unindented line holding ":"),
// in report order; "lo0" gives none.
std::vector<NetworkInterfaceMetric> parseNetworkInterfaces(std::string_view report);

// "Primary network" for "en0", "Secondary network" for "en1", else the name itself.
std::string networkDisplayName(std::string_view name);
// First matching prefix, case-sensitive: "en" ethernet-or-wifi; "utun"/"ipsec" vpn; "bridge"
// bridge; "awdl"/"llw" apple-wireless-direct; then the Linux names: "eth"/"wl"
// ethernet-or-wifi, "tun"/"tap"/"wg" vpn, "br"/"virbr"/"docker" bridge; else "other".
std::string networkConnectionType(std::string_view name);

// The first "bytes N" / "bytes: N" found on a line holding one of the labels (tried in order for
// each line), searched from the label onwards. A number beyond 64 bits does not count.
std::optional<std::uint64_t> parseInterfaceByteCount(std::string_view blockText,
                                                     std::span<const std::string_view> labels);

// Bluetooth report: one device per "Battery Level:" line under the latest device heading.
std::vector<ConnectedDeviceMetric> parseBluetoothBatteryDevices(std::string_view report);
std::vector<ConnectedDeviceMetric> parseUSBDevices(std::string_view report);
std::vector<ConnectedDeviceMetric> parseThunderboltDevices(std::string_view report);

struct ProfileDeviceRule {
    ConnectedDeviceKind kind;
    std::vector<std::string_view> rootLabels;
    std::vector<std::string_view> ignoredNameFragments;  // compared ignoring ASCII case
    std::vector<std::string_view> evidenceKeys;           // ascending text order

    static const ProfileDeviceRule& usb();
    static const ProfileDeviceRule& thunderbolt();

    bool isEvidenceKey(std::string_view key) const;
    // True when the heading name holds an ignored fragment: no candidate until the next heading.
    bool ignoresName(std::string_view name) const;
    // The device of a closed candidate: nothing without evidence; the name is the "Device Name"
    // evidence when present; the detail lists "key: value" pairs in ascending key order.
    std::optional<ConnectedDeviceMetric> device(std::string_view name,
                                                const std::map<std::string, std::string>& evidence) const;
};

std::vector<ConnectedDeviceMetric> parseProfileDevices(std::string_view report, const ProfileDeviceRule& rule);

} // namespace SystemReportParsers

} // namespace corvane
