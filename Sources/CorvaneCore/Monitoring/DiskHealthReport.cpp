#include "CorvaneCore/Monitoring/DiskHealthReport.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/JsonIntegers.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"
#include "CorvaneCore/Platform/LinuxSystemReadings.hpp"

namespace corvane {

namespace {

constexpr std::int64_t kDiskInt64Max = std::numeric_limits<std::int64_t>::max();

std::int64_t diskUsedPercent(std::int64_t used, std::int64_t total) {
    if (total <= 0) return 0;
    return static_cast<std::int64_t>(std::round(static_cast<double>(used) / static_cast<double>(total) * 100.0));
}

std::string_view diskTrimmedBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool diskIsDigit(char c) { return c >= '0' && c <= '9'; }

// An optional sign and digits only; anything else, or an overflow, is 0.
std::int64_t diskMetadataInteger(const ScanCandidate& candidate, const char* key) {
    const std::string* text = metadataValue(candidate, key);
    if (text == nullptr) return 0;
    std::string_view digits = *text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), diskIsDigit)) return 0;
    std::int64_t value = 0;
    for (const char c : digits) {
        if (value > (kDiskInt64Max - (c - '0')) / 10) return 0;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

} // namespace

DiskCapacitySnapshot DiskCapacitySnapshot::make(std::int64_t totalBytes, std::int64_t freeBytes,
                                                std::int64_t availableBytes) {
    DiskCapacitySnapshot snapshot;
    snapshot.totalBytes = std::max<std::int64_t>(0, totalBytes);
    snapshot.freeBytes = std::clamp<std::int64_t>(std::max(freeBytes, availableBytes), 0, snapshot.totalBytes);
    snapshot.availableBytes = std::clamp<std::int64_t>(availableBytes, 0, snapshot.freeBytes);
    snapshot.usedBytes = snapshot.totalBytes - snapshot.freeBytes;
    snapshot.usedPercent = diskUsedPercent(snapshot.usedBytes, snapshot.usedBytes + snapshot.availableBytes);
    return snapshot;
}

DiskCapacitySnapshot DiskCapacitySnapshot::make(std::int64_t totalBytes, std::int64_t availableBytes) {
    return make(totalBytes, availableBytes, availableBytes);
}

std::optional<SwapWriteRiskSignal> SwapWriteRiskSignal::fromSwapCandidate(const std::optional<ScanCandidate>& candidate) {
    if (!candidate || candidate->kind != CandidateKind::ssdSwapWriteRisk) return std::nullopt;
    SwapWriteRiskSignal signal;
    const std::string* level = metadataValue(*candidate, "writeCycleSignal");
    signal.signal = level ? *level : "unknown";
    signal.swapUsedBytes = diskMetadataInteger(*candidate, "swapUsedBytes");
    signal.estimatedSwapWriteBytes = diskMetadataInteger(*candidate, "estimatedSwapWriteBytes");
    signal.swapWriteBytesPerHour = diskMetadataInteger(*candidate, "swapWriteBytesPerHour");
    const std::string* summary = metadataValue(*candidate, "trendSummary");
    signal.summary = summary ? *summary : candidate->reason;
    return signal;
}

const std::string& DiskHealthReport::notReportableExplanation(HomeLayoutKind layout) {
    static const std::string desktopText =
        "This disk does not report S.M.A.R.T. status here: smartctl is not installed or could not read the drive. "
        "Corvane will not guess a wear or lifetime percentage — the swap-write signal shown here is the honest "
        "SSD-load measure available on this computer.";
    if (layout == HomeLayoutKind::freedesktop) return desktopText;
    static const std::string text =
        "This disk does not expose S.M.A.R.T. status through macOS's public read-only interfaces. That is common and "
        "expected on Apple Silicon Macs, whose internal NVMe storage is managed directly by the system. Corvane will "
        "not guess a wear or lifetime percentage — the swap-write signal shown here is the honest SSD-load measure "
        "available on this Mac.";
    return text;
}

DiskSMARTHealth DiskHealthReport::evaluateSMARTStatus(const std::optional<std::string>& status, HomeLayoutKind layout) {
    if (status) {
        const std::string lower = asciiLowercased(trimmedWhitespaceAndNewlines(*status));
        if (lower == "verified") return DiskSMARTHealth::verified();
        if (lower == "failing") return DiskSMARTHealth::failing();
    }
    return DiskSMARTHealth::notReportable(notReportableExplanation(layout));
}

std::optional<DiskCapacitySnapshot> DiskHealthReport::evaluateCapacity(std::int64_t totalBytes, std::int64_t availableBytes) {
    return evaluateCapacity(totalBytes, availableBytes, availableBytes);
}

std::optional<DiskCapacitySnapshot> DiskHealthReport::evaluateCapacity(std::int64_t totalBytes, std::int64_t freeBytes,
                                                                        std::int64_t availableBytes) {
    if (totalBytes <= 0) return std::nullopt;
    return DiskCapacitySnapshot::make(totalBytes, freeBytes, availableBytes);
}

std::optional<std::int64_t> DiskHealthCollector::parseByteToken(std::string_view value) {
    // "(<digits> Bytes)"
    for (std::size_t open = value.find('('); open != std::string_view::npos; open = value.find('(', open + 1)) {
        std::size_t end = open + 1;
        while (end < value.size() && diskIsDigit(value[end])) ++end;
        if (end > open + 1 && value.substr(end).starts_with(" Bytes)")) {
            return parseSaturatingInteger(value.substr(open + 1, end - open - 1));
        }
    }
    // The first run of digits, when it has at least four.
    std::size_t start = 0;
    while (start < value.size() && !diskIsDigit(value[start])) ++start;
    std::size_t end = start;
    while (end < value.size() && diskIsDigit(value[end])) ++end;
    if (end - start < 4) return std::nullopt;
    return parseSaturatingInteger(value.substr(start, end - start));
}

std::optional<DiskutilInfo> DiskHealthCollector::parseDiskutilInfo(std::string_view output) {
    std::map<std::string, std::string, std::less<>> pairs;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string_view::npos) end = output.size();
        const std::string_view line = output.substr(start, end - start);
        start = end + 1;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const auto key = diskTrimmedBlanks(line.substr(0, colon));
        const auto value = diskTrimmedBlanks(line.substr(colon + 1));
        if (!key.empty() && !value.empty()) pairs[std::string(key)] = std::string(value);
    }
    if (pairs.empty()) return std::nullopt;
    const auto firstByteValue = [&](std::initializer_list<std::string_view> keys) -> std::optional<std::int64_t> {
        for (const auto key : keys) {
            const auto found = pairs.find(key);
            if (found == pairs.end()) continue;
            if (const auto bytes = parseByteToken(found->second)) return bytes;
        }
        return std::nullopt;
    };
    DiskutilInfo info;
    if (const auto found = pairs.find("SMART Status"); found != pairs.end()) info.smartStatus = found->second;
    info.totalBytes = firstByteValue({"Container Total Space", "Disk Size", "Total Space", "Total Capacity"});
    info.availableBytes = firstByteValue({"Container Free Space", "Volume Free Space", "Available Space", "Free Space"});
    if (!info.smartStatus && !info.totalBytes && !info.availableBytes) return std::nullopt;
    return info;
}

std::optional<std::string> DiskHealthCollector::parseSmartctlStatus(std::string_view output) {
    const Json document = parseOutsideJson(output, false);
    if (!document.is_object()) return std::nullopt;
    const auto status = document.find("smart_status");
    if (status == document.end() || !status->is_object()) return std::nullopt;
    const auto passed = status->find("passed");
    if (passed == status->end() || !passed->is_boolean()) return std::nullopt;
    return passed->get<bool>() ? "Verified" : "Failing";
}

std::optional<std::string> DiskHealthCollector::installedSmartctlPath() {
    static const char* const path = "/usr/sbin/smartctl";
    if (::access(path, X_OK) == 0) return std::string(path);
    return std::nullopt;
}

DiskHealthCollector::RunProcess DiskHealthCollector::defaultRunProcess() {
    return [](const std::string& executable, const std::vector<std::string>& arguments) {
        return ProcessRunner().run(executable, arguments, processTimeoutSeconds);
    };
}

std::optional<std::string> DiskHealthCollector::smartctlStatus() const {
    if (!smartctlPath || !runProcess) return std::nullopt;
    const auto disk = LinuxSystemReadings(procRoot, sysRoot).diskBehindMount(volumePath);
    if (!disk) return std::nullopt;
    const ProcessOutput output = runProcess(*smartctlPath, {"-j", "-H", "/dev/" + *disk});
    return parseSmartctlStatus(output.standardOutput);
}

std::optional<DiskCapacitySnapshot> DiskHealthCollector::volumeCapacity() const {
    const auto capacity = LinuxSystemReadings::volumeCapacity(volumePath);
    if (!capacity) return std::nullopt;
    return DiskHealthReport::evaluateCapacity(capacity->totalBytes, capacity->freeBytes, capacity->availableBytes);
}

DiskHealthReport DiskHealthCollector::collect(const std::optional<ScanCandidate>& swapCandidate, Date now) const {
    DiskHealthReport report;
    report.smartHealth = DiskSMARTHealth::notReportable(DiskHealthReport::notReportableExplanation(layout));
    report.smartSource = DiskSMARTSource::unavailable;
    try {
        if (const auto status = smartctlStatus()) {
            report.smartHealth = DiskHealthReport::evaluateSMARTStatus(status, layout);
            report.smartSource = DiskSMARTSource::smartctl;
            report.rawSMARTStatus = status;
        } else if (runProcess) {
            const ProcessOutput output = runProcess(diskutilPath, {"info", volumePath});
            if (output.terminationStatus == 0) {
                const auto info = parseDiskutilInfo(output.standardOutput);
                if (info && info->smartStatus) {
                    report.smartHealth = DiskHealthReport::evaluateSMARTStatus(info->smartStatus, layout);
                    report.smartSource = DiskSMARTSource::diskutil;
                    report.rawSMARTStatus = info->smartStatus;
                }
            }
        }
    } catch (...) {
        // A failing process call leaves the verdict not reportable.
    }
    report.capacity = volumeCapacity();
    report.swapWriteRisk = SwapWriteRiskSignal::fromSwapCandidate(swapCandidate);
    report.collectedAt = now;
    return report;
}

void to_json(Json& json, const DiskCapacitySnapshot& capacity) {
    json = Json{{"totalBytes", capacity.totalBytes},
                {"availableBytes", capacity.availableBytes},
                {"usedBytes", capacity.usedBytes},
                {"usedPercent", capacity.usedPercent},
                {"freeBytes", capacity.freeBytes}};
}

void from_json(const Json& json, DiskCapacitySnapshot& capacity) {
    capacity.totalBytes = requireInt64(json, "totalBytes");
    capacity.availableBytes = requireInt64(json, "availableBytes");
    capacity.usedBytes = requireInt64(json, "usedBytes");
    capacity.usedPercent = requireInt64(json, "usedPercent");
    // Written before free space had a figure of its own: what was known then.
    capacity.freeBytes = json.contains("freeBytes") ? requireInt64(json, "freeBytes") : capacity.totalBytes - capacity.usedBytes;
}

void to_json(Json& json, const SwapWriteRiskSignal& signal) {
    json = Json{{"signal", signal.signal},
                {"swapUsedBytes", signal.swapUsedBytes},
                {"estimatedSwapWriteBytes", signal.estimatedSwapWriteBytes},
                {"swapWriteBytesPerHour", signal.swapWriteBytesPerHour},
                {"summary", signal.summary}};
}

void from_json(const Json& json, SwapWriteRiskSignal& signal) {
    signal.signal = requireMember<std::string>(json, "signal");
    signal.swapUsedBytes = requireInt64(json, "swapUsedBytes");
    signal.estimatedSwapWriteBytes = requireInt64(json, "estimatedSwapWriteBytes");
    signal.swapWriteBytesPerHour = requireInt64(json, "swapWriteBytesPerHour");
    signal.summary = requireMember<std::string>(json, "summary");
}

void to_json(Json& json, const DiskHealthReport& report) {
    Json health = Json::object();
    switch (report.smartHealth.kind) {
    case DiskSMARTHealth::Kind::notReportable:
        health["kind"] = "notReportable";
        health["explanation"] = report.smartHealth.explanation;
        break;
    case DiskSMARTHealth::Kind::verified: health["kind"] = "verified"; break;
    case DiskSMARTHealth::Kind::failing: health["kind"] = "failing"; break;
    }
    json = Json::object();
    json["smartHealth"] = std::move(health);
    json["smartSource"] = report.smartSource;
    if (report.rawSMARTStatus) json["rawSMARTStatus"] = *report.rawSMARTStatus;
    if (report.capacity) json["capacity"] = *report.capacity;
    if (report.swapWriteRisk) json["swapWriteRisk"] = *report.swapWriteRisk;
    json["collectedAt"] = dateJson(report.collectedAt);
}

} // namespace corvane
