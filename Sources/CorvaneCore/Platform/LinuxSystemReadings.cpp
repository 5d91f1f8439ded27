#include "CorvaneCore/Platform/LinuxSystemReadings.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <sys/statvfs.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {

namespace {

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

std::uint64_t readingsSaturatingAddUnsigned(std::uint64_t a, std::uint64_t b) {
    std::uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::uint64_t>::max() : sum;
}

std::string_view readingsTrimmed(std::string_view text) {
    while (!text.empty() && isAsciiWhitespace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isAsciiWhitespace(text.back())) text.remove_suffix(1);
    return text;
}

// Splits at blanks and tabs, dropping empty words.
std::vector<std::string_view> readingsWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t index = 0;
    while (index < line.size()) {
        while (index < line.size() && (line[index] == ' ' || line[index] == '\t')) ++index;
        const std::size_t start = index;
        while (index < line.size() && line[index] != ' ' && line[index] != '\t') ++index;
        if (index > start) words.push_back(line.substr(start, index - start));
    }
    return words;
}

template <typename Visit>
void readingsForEachLine(std::string_view text, Visit&& visit) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        visit(text.substr(start, end - start));
        if (end == text.size()) break;
        start = end + 1;
    }
}

std::uint64_t readingsUnsigned(std::string_view word) {
    const auto value = parseSaturatingInteger(word);
    return value && *value > 0 ? static_cast<std::uint64_t>(*value) : 0;
}

// "\040" and the other octal escapes the kernel writes into mount paths.
std::string readingsDecodedMountPath(std::string_view text) {
    std::string decoded;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '\\' && index + 3 < text.size()) {
            const auto digits = text.substr(index + 1, 3);
            if (digits.size() == 3 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                decoded += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
                index += 3;
                continue;
            }
        }
        decoded += text[index];
    }
    return decoded;
}

std::vector<std::string> readingsSortedNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    FileSystemUtilities::FolderListingOptions options;
    options.includeHidden = false;
    options.typeEveryEntry = false;
    if (const auto entries = FileSystemUtilities::folderEntries(folder, options)) {
        for (const auto& entry : *entries) names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool readingsExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace

std::optional<std::string> readKernelText(const std::filesystem::path& path, std::int64_t limit) {
    try {
        return BoundedDataReader::readPrefix(path, limit);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::int64_t> parseSaturatingInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        if (value > (kInt64Max - (c - '0')) / 10) {
            value = kInt64Max;
        } else if (value != kInt64Max) {
            value = value * 10 + (c - '0');
        }
    }
    return negative ? -value : value;
}

std::uint64_t ProcessorTimes::total() const {
    std::uint64_t sum = 0;
    for (const auto part : {user, nice, system, idle, iowait, irq, softirq, steal}) {
        sum = readingsSaturatingAddUnsigned(sum, part);
    }
    return sum;
}

std::uint64_t ProcessorTimes::idleTotal() const { return readingsSaturatingAddUnsigned(idle, iowait); }

const std::string* PowerSupply::attribute(const std::string& key) const {
    const auto found = attributes.find(key);
    return found == attributes.end() ? nullptr : &found->second;
}

std::optional<std::int64_t> PowerSupply::integerAttribute(const std::string& key) const {
    const std::string* text = attribute(key);
    return text ? parseSaturatingInteger(readingsTrimmed(*text)) : std::nullopt;
}

LinuxSystemReadings::LinuxSystemReadings(std::filesystem::path procRoot, std::filesystem::path sysRoot)
    : procRoot_(std::move(procRoot)), sysRoot_(std::move(sysRoot)) {}

std::map<std::string, std::int64_t> LinuxSystemReadings::parseMemoryInformation(std::string_view text) {
    std::map<std::string, std::int64_t> values;
    readingsForEachLine(text, [&](std::string_view line) {
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return;
        const auto words = readingsWords(line.substr(colon + 1));
        if (words.empty() || words.size() > 2) return;
        auto value = parseSaturatingInteger(words[0]);
        if (!value || *value < 0) return;
        if (words.size() == 2) {
            if (words[1] != "kB") return;
            std::int64_t bytes = 0;
            value = __builtin_mul_overflow(*value, std::int64_t{1024}, &bytes) ? kInt64Max : bytes;
        }
        values[std::string(line.substr(0, colon))] = *value;
    });
    return values;
}

std::map<std::string, std::int64_t> LinuxSystemReadings::parseVirtualMemoryCounters(std::string_view text) {
    std::map<std::string, std::int64_t> values;
    readingsForEachLine(text, [&](std::string_view line) {
        const auto words = readingsWords(line);
        if (words.size() != 2) return;
        if (const auto value = parseSaturatingInteger(words[1])) values[std::string(words[0])] = *value;
    });
    return values;
}

std::optional<ProcessorTimes> LinuxSystemReadings::parseProcessorTimes(std::string_view text) {
    std::optional<ProcessorTimes> times;
    readingsForEachLine(text, [&](std::string_view line) {
        if (times) return;
        const auto words = readingsWords(line);
        if (words.size() < 5 || words[0] != "cpu") return;
        ProcessorTimes reading;
        std::uint64_t* const fields[] = {&reading.user,   &reading.nice, &reading.system,  &reading.idle,
                                         &reading.iowait, &reading.irq,  &reading.softirq, &reading.steal};
        for (std::size_t index = 1; index < words.size() && index <= 8; ++index) {
            *fields[index - 1] = readingsUnsigned(words[index]);
        }
        times = reading;
    });
    return times;
}

std::optional<double> LinuxSystemReadings::parseUptime(std::string_view text) {
    const auto words = readingsWords(readingsTrimmed(text));
    if (words.empty()) return std::nullopt;
    double seconds = 0;
    const auto [end, error] = std::from_chars(words[0].data(), words[0].data() + words[0].size(), seconds);
    if (error != std::errc() || end != words[0].data() + words[0].size() || !std::isfinite(seconds) || seconds < 0) {
        return std::nullopt;
    }
    return seconds;
}

std::optional<LinuxSystemReadings::MountEntry> LinuxSystemReadings::parseMountInformation(std::string_view text,
                                                                                          std::string_view mountPoint) {
    std::optional<MountEntry> found;
    readingsForEachLine(text, [&](std::string_view line) {
        // id parent major:minor root mount-point options [optional fields...] - type source super-options
        const auto words = readingsWords(line);
        if (words.size() < 7 || readingsDecodedMountPath(words[4]) != mountPoint) return;
        const auto separator = std::find(words.begin() + 6, words.end(), std::string_view("-"));
        MountEntry entry;
        entry.deviceNumber = std::string(words[2]);
        if (separator != words.end() && words.end() - separator > 2) {
            entry.source = readingsDecodedMountPath(*(separator + 2));
        }
        found = entry;
    });
    return found;
}

std::optional<std::map<std::string, std::int64_t>> LinuxSystemReadings::memoryInformation() const {
    const auto text = readKernelText(procRoot_ / "meminfo");
    if (!text) return std::nullopt;
    return parseMemoryInformation(*text);
}

std::optional<std::map<std::string, std::int64_t>> LinuxSystemReadings::virtualMemoryCounters() const {
    const auto text = readKernelText(procRoot_ / "vmstat");
    if (!text) return std::nullopt;
    return parseVirtualMemoryCounters(*text);
}

std::optional<ProcessorTimes> LinuxSystemReadings::processorTimes() const {
    const auto text = readKernelText(procRoot_ / "stat", 1 << 20);
    return text ? parseProcessorTimes(*text) : std::nullopt;
}

std::optional<double> LinuxSystemReadings::uptimeSeconds() const {
    const auto text = readKernelText(procRoot_ / "uptime", 256);
    return text ? parseUptime(*text) : std::nullopt;
}

std::vector<ThermalZone> LinuxSystemReadings::thermalZones() const {
    std::vector<ThermalZone> zones;
    const auto folder = sysRoot_ / "class" / "thermal";
    for (const auto& name : readingsSortedNames(folder)) {
        if (!name.starts_with("thermal_zone")) continue;
        ThermalZone zone;
        zone.name = name;
        if (const auto type = readKernelText(folder / name / "type", 256)) zone.type = std::string(readingsTrimmed(*type));
        if (const auto temperature = readKernelText(folder / name / "temp", 256)) {
            if (const auto milli = parseSaturatingInteger(readingsTrimmed(*temperature))) {
                zone.temperatureCelsius = static_cast<double>(*milli) / 1000.0;
            }
        }
        zones.push_back(std::move(zone));
    }
    return zones;
}

const std::vector<std::string>& LinuxSystemReadings::powerSupplyAttributeNames() {
    static const std::vector<std::string> names = {
        "type",         "status",        "present",          "online",        "scope",
        "capacity",     "capacity_level", "cycle_count",     "charge_full",   "charge_full_design",
        "charge_now",   "energy_full",   "energy_full_design", "energy_now",  "voltage_min_design",
        "voltage_now",  "temp",          "health",           "time_to_empty_now", "manufacturer",
        "model_name",   "technology"};
    return names;
}

std::vector<PowerSupply> LinuxSystemReadings::powerSupplies() const {
    std::vector<PowerSupply> supplies;
    const auto folder = sysRoot_ / "class" / "power_supply";
    for (const auto& name : readingsSortedNames(folder)) {
        PowerSupply supply;
        supply.name = name;
        for (const auto& attribute : powerSupplyAttributeNames()) {
            if (const auto text = readKernelText(folder / name / attribute, 4096)) {
                std::string value = *text;
                while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
                supply.attributes[attribute] = std::move(value);
            }
        }
        supplies.push_back(std::move(supply));
    }
    return supplies;
}

std::vector<std::string> LinuxSystemReadings::deviceTreeCompatible() const {
    std::vector<std::string> names;
    const auto text = readKernelText(procRoot_ / "device-tree" / "compatible", 4096);
    if (!text) return names;
    std::size_t start = 0;
    while (start < text->size()) {
        auto end = text->find('\0', start);
        if (end == std::string::npos) end = text->size();
        if (end > start) names.push_back(text->substr(start, end - start));
        start = end + 1;
    }
    return names;
}

std::optional<std::string> LinuxSystemReadings::wholeDisk(const std::filesystem::path& blockDevice, int depth) const {
    if (depth > 8) return std::nullopt;
    std::error_code error;
    const auto resolved = std::filesystem::canonical(blockDevice, error);
    if (error) return std::nullopt;
    const std::string name = resolved.filename().string();
    if (readingsExists(resolved / "partition")) {
        const std::string parent = resolved.parent_path().filename().string();
        if (parent.empty() || parent == "block") return std::nullopt;
        return parent;
    }
    const auto slaves = readingsSortedNames(resolved / "slaves");
    if (!slaves.empty()) return wholeDisk(sysRoot_ / "class" / "block" / slaves.front(), depth + 1);
    return name;
}

std::optional<std::string> LinuxSystemReadings::diskBehindMount(const std::string& mountPoint) const {
    const auto text = readKernelText(procRoot_ / "self" / "mountinfo", 4 << 20);
    if (!text) return std::nullopt;
    const auto entry = parseMountInformation(*text, mountPoint);
    if (!entry) return std::nullopt;
    if (auto disk = wholeDisk(sysRoot_ / "dev" / "block" / entry->deviceNumber, 0)) return disk;
    // File systems on anonymous device numbers (btrfs) name their device only as the source.
    if (entry->source.starts_with("/dev/")) {
        const auto device = std::filesystem::path(entry->source).filename();
        if (!device.empty()) return wholeDisk(sysRoot_ / "class" / "block" / device, 0);
    }
    return std::nullopt;
}

std::vector<ThermalTripPoint> LinuxSystemReadings::thermalTripPoints(const std::string& zoneName) const {
    std::vector<ThermalTripPoint> trips;
    const auto folder = sysRoot_ / "class" / "thermal" / zoneName;
    for (int index = 0; index < 64; ++index) {
        const std::string prefix = "trip_point_" + std::to_string(index) + "_";
        const auto type = readKernelText(folder / (prefix + "type"), 256);
        const auto temperature = readKernelText(folder / (prefix + "temp"), 256);
        if (!type || !temperature) break;
        const auto milli = parseSaturatingInteger(readingsTrimmed(*temperature));
        if (!milli) continue;
        trips.push_back({std::string(readingsTrimmed(*type)), static_cast<double>(*milli) / 1000.0});
    }
    return trips;
}

std::vector<NetworkDeviceCounters> LinuxSystemReadings::parseNetworkDeviceCounters(std::string_view text) {
    std::vector<NetworkDeviceCounters> devices;
    readingsForEachLine(text, [&](std::string_view line) {
        // "  eth0: 6789012 12345 0 0 0 0 0 0 345678 2345 0 0 0 0 0 0"; the two heading lines hold "|".
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || line.find('|') != std::string_view::npos) return;
        const auto name = readingsTrimmed(line.substr(0, colon));
        const auto fields = readingsWords(line.substr(colon + 1));
        if (name.empty() || fields.size() < 9) return;
        const auto received = parseSaturatingInteger(fields[0]);
        const auto sent = parseSaturatingInteger(fields[8]);
        if (!received || !sent || *received < 0 || *sent < 0) return;
        devices.push_back({std::string(name), static_cast<std::uint64_t>(*received), static_cast<std::uint64_t>(*sent)});
    });
    return devices;
}

std::vector<NetworkDeviceCounters> LinuxSystemReadings::networkDeviceCounters() const {
    const auto text = readKernelText(procRoot_ / "net" / "dev", 1 << 20);
    return text ? parseNetworkDeviceCounters(*text) : std::vector<NetworkDeviceCounters>{};
}

std::optional<std::string> LinuxSystemReadings::networkOperationalState(const std::string& name) const {
    const auto text = readKernelText(sysRoot_ / "class" / "net" / name / "operstate", 256);
    if (!text) return std::nullopt;
    return std::string(readingsTrimmed(*text));
}

std::optional<std::uint64_t> LinuxSystemReadings::networkInterfaceFlags(const std::string& name) const {
    const auto text = readKernelText(sysRoot_ / "class" / "net" / name / "flags", 256);
    if (!text) return std::nullopt;
    auto digits = readingsTrimmed(*text);
    if (digits.starts_with("0x") || digits.starts_with("0X")) digits.remove_prefix(2);
    std::uint64_t flags = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), flags, 16);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return flags;
}

std::vector<MountedFileSystem> LinuxSystemReadings::parseMountList(std::string_view text) {
    std::vector<MountedFileSystem> mounts;
    readingsForEachLine(text, [&](std::string_view line) {
        // id parent major:minor root mount-point options [optional fields...] - type source super-options
        const auto words = readingsWords(line);
        if (words.size() < 7) return;
        const auto separator = std::find(words.begin() + 6, words.end(), std::string_view("-"));
        if (words.end() - separator < 3) return;
        mounts.push_back({std::string(words[2]), readingsDecodedMountPath(words[4]), std::string(*(separator + 1)),
                          readingsDecodedMountPath(*(separator + 2))});
    });
    return mounts;
}

std::vector<MountedFileSystem> LinuxSystemReadings::mountedFileSystems() const {
    const auto text = readKernelText(procRoot_ / "self" / "mountinfo", 4 << 20);
    return text ? parseMountList(*text) : std::vector<MountedFileSystem>{};
}

bool LinuxSystemReadings::isRemovableOrUsbBlockDevice(const std::string& deviceNumber) const {
    // Major 0 numbers anonymous devices (tmpfs, proc, overlay, btrfs subvolumes): never a disk.
    if (deviceNumber.empty() || deviceNumber.starts_with("0:") || deviceNumber.find('/') != std::string::npos) return false;
    // One readlink of the entry ("../../devices/pci…/usb2/2-1/…/block/sdb/sdb1") instead of
    // resolving every component: the monitor asks this for every mount on every snapshot.
    const auto link = sysRoot_ / "dev" / "block" / deviceNumber;
    std::error_code error;
    const auto target = std::filesystem::read_symlink(link, error);
    if (error) return false;
    for (const auto& part : target) {
        if (part.string().starts_with("usb")) return true;
    }
    const auto device = link.parent_path() / target;
    const auto disk = readingsExists(device / "partition") ? device.parent_path() : device;
    const auto removable = readKernelText(disk / "removable", 16);
    return removable && readingsTrimmed(*removable) == "1";
}

std::optional<int> LinuxSystemReadings::parseProcessorList(std::string_view text) {
    text = readingsTrimmed(text);
    if (text.empty()) return std::nullopt;
    long long count = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        const auto range = text.substr(start, end - start);
        const auto dash = range.find('-');
        const auto first = parseSaturatingInteger(range.substr(0, dash));
        const auto last = dash == std::string_view::npos ? first : parseSaturatingInteger(range.substr(dash + 1));
        if (!first || !last || *first < 0 || *last < *first || *last > 1'000'000) return std::nullopt;
        count += *last - *first + 1;
        if (count > 1'000'000) return std::nullopt;
        if (end == text.size()) break;
        start = end + 1;
    }
    return static_cast<int>(count);
}

std::optional<int> LinuxSystemReadings::onlineProcessorCount() const {
    const auto text = readKernelText(sysRoot_ / "devices" / "system" / "cpu" / "online", 4096);
    return text ? parseProcessorList(*text) : std::nullopt;
}

std::optional<MemoryUsage> LinuxSystemReadings::memoryUsageFrom(const std::map<std::string, std::int64_t>& memoryInformation) {
    const auto value = [&](const char* key) -> std::optional<std::int64_t> {
        const auto found = memoryInformation.find(key);
        return found == memoryInformation.end() ? std::nullopt : std::optional(found->second);
    };
    const auto total = value("MemTotal");
    const auto available = value("MemAvailable");
    if (!total || !available) return std::nullopt;
    MemoryUsage usage;
    usage.totalBytes = *total;
    usage.usedBytes = std::max<std::int64_t>(0, *total - *available);
    const auto swapTotal = value("SwapTotal").value_or(0);
    usage.swapTotalBytes = swapTotal;
    usage.swapUsedBytes = std::max<std::int64_t>(0, swapTotal - value("SwapFree").value_or(swapTotal));
    return usage;
}

std::optional<MemoryUsage> LinuxSystemReadings::memoryUsage() const {
    const auto information = memoryInformation();
    return information ? memoryUsageFrom(*information) : std::nullopt;
}

std::vector<BusDevice> LinuxSystemReadings::busDevices(const std::string& bus, const std::vector<std::string>& attributeNames) const {
    std::vector<BusDevice> devices;
    if (bus.empty() || bus.find('/') != std::string::npos) return devices;
    const auto folder = sysRoot_ / "bus" / bus / "devices";
    for (const auto& name : readingsSortedNames(folder)) {
        BusDevice device;
        device.name = name;
        for (const auto& attribute : attributeNames) {
            if (const auto text = readKernelText(folder / name / attribute, 4096)) {
                std::string value = *text;
                while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
                device.attributes[attribute] = std::move(value);
            }
        }
        devices.push_back(std::move(device));
    }
    return devices;
}

std::optional<std::string> LinuxSystemReadings::powerSupplyFile(const std::string& supplyName,
                                                                const std::string& relativePath) const {
    if (supplyName.empty() || supplyName.find('/') != std::string::npos) return std::nullopt;
    return readKernelText(sysRoot_ / "class" / "power_supply" / supplyName / relativePath, 65536);
}

std::optional<VolumeCapacity> LinuxSystemReadings::volumeCapacity(const std::filesystem::path& folder) {
    struct statvfs volume {};
    if (::statvfs(folder.c_str(), &volume) != 0) return std::nullopt;
    const auto bytes = [&](unsigned long long blocks) -> std::int64_t {
        unsigned long long product = 0;
        if (__builtin_mul_overflow(blocks, static_cast<unsigned long long>(volume.f_frsize), &product) ||
            product > static_cast<unsigned long long>(kInt64Max)) {
            return kInt64Max;
        }
        return static_cast<std::int64_t>(product);
    };
    return VolumeCapacity{bytes(volume.f_blocks), bytes(volume.f_bavail), bytes(volume.f_bfree)};
}

std::int64_t LinuxSystemReadings::pageSize() {
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? size : 4096;
}

} // namespace corvane
