/*
 * Turns text reports about network interfaces, Bluetooth batteries and attached devices into
 * metric values. Each parser cuts the report into lines, gathers the lines that follow a heading,
 * and builds a metric from that group. Byte counts pass through a label search and then a digit
 * search, while device profiles go through a rule that says which headings to ignore and which
 * keys prove a device. Lines that fit no pattern are skipped without an error, so an unrecognised
 * report gives an empty list. Nothing is kept between calls; the two device rules are constants
 * shared by all callers.
 */
#include "CorvaneCore/Monitoring/SystemReportParsers.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"

namespace corvane::SystemReportParsers {

namespace {

// The first label serves lines that hold packets and bytes together ("RX packets 10 bytes 2048"),
// the second those where the count follows directly ("RX bytes:2048").
constexpr std::array<std::string_view, 2> kReceivedByteLabels{"RX packets", "RX bytes"};
constexpr std::array<std::string_view, 2> kSentByteLabels{"TX packets", "TX bytes"};
// Compared case-sensitively and anywhere in a line; a line ending in a colon that holds one of
// these is a section heading, not a device name.
constexpr std::array<std::string_view, 4> kBluetoothHeadingWords{"Bluetooth", "Devices", "Services", "Controller"};

// Lines split at line feeds, empty ones kept.
std::vector<std::string_view> reportParsersLines(std::string_view text) {
    // The views point into the caller's text, which must outlive them. Empty text gives one empty
    // line, and "a\n" gives "a" and an empty line, so callers must cope with empty ones.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// A plain range test does not depend on the locale and accepts negative char values, for which
// std::isdigit is undefined.
bool reportParsersIsDigit(char c) { return c >= '0' && c <= '9'; }
bool reportParsersIsBlank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string_view> reportParsersWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t index = 0;
    while (index < line.size()) {
        while (index < line.size() && reportParsersIsBlank(line[index])) ++index;
        const std::size_t start = index;
        while (index < line.size() && !reportParsersIsBlank(line[index])) ++index;
        // Trailing blanks leave start equal to index; the test keeps them from adding an empty
        // word.
        if (index > start) words.push_back(line.substr(start, index - start));
    }
    return words;
}

std::optional<std::uint64_t> reportParsersUnsigned(std::string_view digits) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole view must be one number: empty input, a stray character, or a value beyond 64 bits
    // gives nullopt instead of a partial or wrapped result.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// The digits of the first match of "bytes[: ]+([0-9]+)" in the text.
std::optional<std::string_view> reportParsersByteDigits(std::string_view text) {
    std::size_t from = 0;
    while (true) {
        const std::size_t found = text.find("bytes", from);
        if (found == std::string_view::npos) return std::nullopt;
        std::size_t index = found + 5;
        const std::size_t separatorStart = index;
        while (index < text.size() && (text[index] == ':' || text[index] == ' ')) ++index;
        const std::size_t digitsStart = index;
        while (index < text.size() && reportParsersIsDigit(text[index])) ++index;
        // Both a separator and a digit are required: "bytes 2048 (2.0 KB)" gives "2048", while
        // "bytes2048" is passed over and the search goes on after it.
        if (digitsStart > separatorStart && index > digitsStart) return text.substr(digitsStart, index - digitsStart);
        from = found + 1;
    }
}

bool reportParsersContainsAnyWord(std::string_view line, std::span<const std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return line.find(word) != std::string_view::npos; });
}

} // namespace

std::string networkDisplayName(std::string_view name) {
    if (name == "en0") return "Primary network";
    if (name == "en1") return "Secondary network";
    return std::string(name);
}

std::string networkConnectionType(std::string_view name) {
    struct Row {
        std::string_view prefix;
        std::string_view type;
    };
    // The first matching row wins, so a prefix that begins another one with a different type would
    // have to stand below it. "virbr" needs its own row because "br" is tested only at the start
    // of the name.
    static constexpr Row rows[] = {
        {"en", "ethernet-or-wifi"}, {"utun", "vpn"},    {"ipsec", "vpn"},    {"bridge", "bridge"},
        {"awdl", "apple-wireless-direct"},               {"llw", "apple-wireless-direct"},
        {"eth", "ethernet-or-wifi"}, {"wl", "ethernet-or-wifi"},
        {"tun", "vpn"},             {"tap", "vpn"},     {"wg", "vpn"},
        {"br", "bridge"},           {"virbr", "bridge"}, {"docker", "bridge"},
    };
    for (const auto& row : rows) {
        if (name.starts_with(row.prefix)) return std::string(row.type);
    }
    return "other";
}

// Lines are tried in order, and within a line the labels in order; the first readable number is
// returned. A label without one does not end the search. Nullopt means no count was found, which
// differs from a count of 0.
std::optional<std::uint64_t> parseInterfaceByteCount(std::string_view blockText,
                                                     std::span<const std::string_view> labels) {
    for (const auto line : reportParsersLines(blockText)) {
        if (line.empty()) continue;
        for (const auto label : labels) {
            const std::size_t at = line.find(label);
            if (at == std::string_view::npos) continue;
            // Searching from the label onwards picks the right half of a shared line: in "RX
            // bytes:100 TX bytes:200" the label "TX bytes" gives 200.
            const auto digits = reportParsersByteDigits(line.substr(at));
            if (!digits) continue;
            if (const auto value = reportParsersUnsigned(*digits)) return value;
        }
    }
    return std::nullopt;
}

std::vector<NetworkInterfaceMetric> parseNetworkInterfaces(std::string_view report) {
    // One block per interface: its heading line first, then the lines up to the next heading.
    std::vector<std::vector<std::string_view>> blocks;
    std::vector<std::string_view> collecting;
    bool opened = false;
    for (const auto line : reportParsersLines(report)) {
        // A heading starts in the first column and holds a colon. Indented lines may hold colons
        // too, as IPv6 addresses do, so the colon alone would not do. Lines before the first
        // heading are dropped.
        const bool opens = !line.empty() && !isAsciiWhitespace(line.front()) && line.find(':') != std::string_view::npos;
        if (opens) {
            if (!collecting.empty()) blocks.push_back(std::move(collecting));
            // The vector was possibly moved from just above, so it is assigned anew before
            // anything is appended.
            collecting = {line};
            opened = true;
        } else if (opened) {
            collecting.push_back(line);
        }
    }
    // No heading follows the last block, so it is stored here.
    if (!collecting.empty()) blocks.push_back(std::move(collecting));

    std::vector<NetworkInterfaceMetric> interfaces;
    for (const auto& block : blocks) {
        const std::string_view first = block.front();
        std::string_view name = first.substr(0, first.find(':'));
        // The old net-tools form ("eth0      Link encap:Ethernet") puts words before the colon.
        if (const auto blank = name.find_first_of(" \t"); blank != std::string_view::npos) name = name.substr(0, blank);
        if (name.empty() || name == "lo0") continue;

        // The block is joined again because the status and byte searches take one text; the line
        // feeds keep the ends of two lines from forming a false match.
        std::string text;
        for (std::size_t index = 0; index < block.size(); ++index) {
            if (index > 0) text += '\n';
            text += block[index];
        }

        NetworkInterfaceMetric metric;
        metric.name = std::string(name);
        metric.displayName = networkDisplayName(name);
        metric.isActive = text.find("status: active") != std::string::npos || first.find("UP") != std::string_view::npos;
        for (const auto line : block) {
            const auto words = reportParsersWords(line);
            // Comparing the whole word keeps "inet6" lines out, and the break keeps the first
            // address when there are several.
            if (words.size() >= 2 && words[0] == "inet") {
                metric.ipv4Address = std::string(words[1]);
                break;
            }
        }
        metric.connectionType = networkConnectionType(name);
        metric.receivedBytes = parseInterfaceByteCount(text, kReceivedByteLabels);
        metric.sentBytes = parseInterfaceByteCount(text, kSentByteLabels);
        interfaces.push_back(std::move(metric));
    }
    return interfaces;
}

// The name is remembered from a heading until a later "Battery Level:" line uses it, so a level
// seen before any name is ignored and a device without a level is not listed.
std::vector<ConnectedDeviceMetric> parseBluetoothBatteryDevices(std::string_view report) {
    std::vector<ConnectedDeviceMetric> devices;
    std::optional<std::string> currentName;
    for (const auto raw : reportParsersLines(report)) {
        if (raw.empty()) continue;
        const std::string line = trimmedWhitespaceAndNewlines(raw);
        if (line.ends_with(':') && !reportParsersContainsAnyWord(line, kBluetoothHeadingWords)) {
            currentName = line.substr(0, line.size() - 1);
        }
        if (!line.starts_with("Battery Level:") || !currentName) continue;
        // Takes the first run of digits, so "Battery Level: 85%" gives 85.
        const auto digitsStart = std::find_if(line.begin(), line.end(), reportParsersIsDigit);
        const auto digitsEnd = std::find_if_not(digitsStart, line.end(), reportParsersIsDigit);
        // Without digits both iterators are at the end; leaving here also keeps the next line from
        // dereferencing the end iterator.
        if (digitsStart == digitsEnd) continue;
        const auto level = reportParsersUnsigned(std::string_view(&*digitsStart, static_cast<std::size_t>(digitsEnd - digitsStart)));
        // A level above 100 is rejected, not clamped, which also keeps the cast to int below
        // lossless.
        if (!level || *level > 100) continue;
        ConnectedDeviceMetric device;
        device.kind = ConnectedDeviceKind::bluetooth;
        device.name = *currentName;
        device.detail = "Bluetooth";
        device.batteryPercent = static_cast<int>(*level);
        devices.push_back(std::move(device));
    }
    return devices;
}

const ProfileDeviceRule& ProfileDeviceRule::usb() {
    // Built once on the first call, which C++ makes thread-safe for a local static, and alive
    // until the program ends, so the returned reference may be kept.
    static const ProfileDeviceRule rule{
        ConnectedDeviceKind::usb,
        {"USB:", "USB4:", "USB 3.1 Bus:", "USB 3.0 Bus:", "USB 2.0 Bus:", "USB Bus:"},
        {"Bus", "Host Controller", "USB Root Hub"},
        {"Current Required (mA)", "Extra Operating Current (mA)", "Manufacturer", "Media", "Product ID",
         "Serial Number", "Speed", "Vendor ID"}};
    return rule;
}

const ProfileDeviceRule& ProfileDeviceRule::thunderbolt() {
    // "Device Name" counts as evidence here and also replaces the heading as the device's name, so
    // it shows up in both name and detail.
    static const ProfileDeviceRule rule{
        ConnectedDeviceKind::thunderbolt,
        {"Thunderbolt/USB4:", "Thunderbolt:", "Thunderbolt/USB4 Bus:", "Thunderbolt Bus:"},
        {"Bus", "Controller"},
        {"Current Link Width", "Device ID", "Device Name", "Firmware Version", "Upstream Speed", "Vendor ID",
         "Vendor Name"}};
    return rule;
}

bool ProfileDeviceRule::isEvidenceKey(std::string_view key) const {
    return std::find(evidenceKeys.begin(), evidenceKeys.end(), key) != evidenceKeys.end();
}

// Both sides are lowercased and a fragment may match anywhere, so "USB 3.0 Bus" is ignored because
// of "Bus".
bool ProfileDeviceRule::ignoresName(std::string_view name) const {
    const std::string folded = asciiLowercased(name);
    return std::any_of(ignoredNameFragments.begin(), ignoredNameFragments.end(), [&](std::string_view fragment) {
        return folded.find(asciiLowercased(fragment)) != std::string::npos;
    });
}

std::optional<ConnectedDeviceMetric> ProfileDeviceRule::device(std::string_view name,
                                                               const std::map<std::string, std::string>& evidence) const {
    // A heading with no evidence below it is taken for a mere grouping and yields no device.
    if (evidence.empty()) return std::nullopt;
    ConnectedDeviceMetric device;
    device.kind = kind;
    const auto deviceName = evidence.find("Device Name");
    device.name = deviceName != evidence.end() ? deviceName->second : std::string(name);
    // std::map keeps its keys in ascending byte order, the order the detail lists them in.
    for (const auto& [key, value] : evidence) {
        // Entries outside the rule's keys are left out of the detail. Speed "480 Mb/s" and Vendor
        // ID "0x1" give "Speed: 480 Mb/s, Vendor ID: 0x1".
        if (!isEvidenceKey(key)) continue;
        if (!device.detail.empty()) device.detail += ", ";
        device.detail += key;
        device.detail += ": ";
        device.detail += value;
    }
    return device;
}

// Indentation is trimmed away, so nesting plays no part: a key belongs to the nearest heading
// above it, and each new heading ends the device before it.
std::vector<ConnectedDeviceMetric> parseProfileDevices(std::string_view report, const ProfileDeviceRule& rule) {
    std::vector<ConnectedDeviceMetric> devices;
    std::optional<std::string> candidateName;
    std::map<std::string, std::string> evidence;
    // Has to run before a new name is stored and once after the loop. Clearing the evidence keeps
    // one device's values from reaching the next.
    const auto closeCandidate = [&] {
        if (candidateName) {
            if (auto device = rule.device(*candidateName, evidence)) devices.push_back(std::move(*device));
        }
        candidateName.reset();
        evidence.clear();
    };
    for (const auto raw : reportParsersLines(report)) {
        const std::string line = trimmedWhitespaceAndNewlines(raw);
        // Root labels end in a colon as well, so they must be skipped before the heading test or
        // they would become candidates.
        if (line.empty() || std::find(rule.rootLabels.begin(), rule.rootLabels.end(), line) != rule.rootLabels.end()) {
            continue;
        }
        if (line.ends_with(':') && line.find(": ") == std::string::npos) {
            closeCandidate();
            std::string name = line.substr(0, line.size() - 1);
            // An ignored heading leaves no candidate, so the keys below a hub are dropped instead
            // of being added to the device listed before it.
            if (!rule.ignoresName(name)) candidateName = std::move(name);
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || !candidateName) continue;
        // Splitting at the first colon lets the value hold further colons.
        std::string key = trimmedWhitespaceAndNewlines(std::string_view(line).substr(0, colon));
        std::string value = trimmedWhitespaceAndNewlines(std::string_view(line).substr(colon + 1));
        // If a key repeats under one heading, the last value stays.
        if (rule.isEvidenceKey(key) && !value.empty()) evidence[std::move(key)] = std::move(value);
    }
    // The last device has no heading after it to close it.
    closeCandidate();
    return devices;
}

std::vector<ConnectedDeviceMetric> parseUSBDevices(std::string_view report) {
    return parseProfileDevices(report, ProfileDeviceRule::usb());
}

std::vector<ConnectedDeviceMetric> parseThunderboltDevices(std::string_view report) {
    return parseProfileDevices(report, ProfileDeviceRule::thunderbolt());
}

} // namespace corvane::SystemReportParsers
