/*
 * Turns user settings or a bare depth into the options of one scan, carries those options through
 * JSON, and computes the progress fractions that the scanner's file walk and inspection report.
 */
#include "CorvaneCore/Protection/GuardScanOptions.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneSettings.hpp"

namespace corvane {

MalwareScanOptions MalwareScanOptions::fromSettings(const CorvaneSettings& settings) {
    // The values are matched to the struct's fields by position, so the order must follow the
    // declaration: swapping two of the adjacent bools would still compile.
    return MalwareScanOptions{settings.malwareScanDepth, settings.malwareArchiveScanningEnabled,
                              settings.malwareDiskImageScanningEnabled, settings.mailAttachmentScanningEnabled,
                              settings.enabledMailClients};
}

MalwareScanOptions MalwareScanOptions::atDepth(MalwareScanDepth depth) {
    return MalwareScanOptions{depth, true, true, true, CorvaneSettings::defaultMailClients()};
}

void to_json(Json& json, const MalwareScanOptions& options) {
    json = Json::object();
    json["depth"] = options.depth;
    json["archiveScanningEnabled"] = options.archiveScanningEnabled;
    json["diskImageScanningEnabled"] = options.diskImageScanningEnabled;
    json["mailAttachmentScanningEnabled"] = options.mailAttachmentScanningEnabled;
    // Set before the loop so that an empty set is still written as an empty array; decoding
    // requires the key.
    json["enabledMailClients"] = Json::array();
    for (const auto& client : options.enabledMailClients) json["enabledMailClients"].push_back(client);
}

// Fields are assigned one by one, so when a key is missing, those read before it have already been
// overwritten.
void from_json(const Json& json, MalwareScanOptions& options) {
    options.depth = requireMember<MalwareScanDepth>(json, "depth");
    options.archiveScanningEnabled = requireMember<bool>(json, "archiveScanningEnabled");
    options.diskImageScanningEnabled = requireMember<bool>(json, "diskImageScanningEnabled");
    options.mailAttachmentScanningEnabled = requireMember<bool>(json, "mailAttachmentScanningEnabled");
    options.enabledMailClients = requireMember<std::set<std::string>>(json, "enabledMailClients");
}

std::string_view toString(GuardScanStage stage) { return kGuardScanStageNames.name(stage); }

std::optional<GuardScanStage> parseGuardScanStage(std::string_view rawValue) {
    return kGuardScanStageNames.parse(rawValue);
}

double guardEnumerationFraction(std::int64_t rootIndex, std::int64_t rootCount, std::int64_t filesSeen) {
    const double roots = static_cast<double>(std::max<std::int64_t>(rootCount, 1));
    const double walked = 0.22 * static_cast<double>(rootIndex) / roots;
    // Reaches its cap at 700 files. For example, root 1 of 4 after 500 files gives 0.04 + 0.055 +
    // 0.025 = 0.12.
    const double within = std::min(static_cast<double>(filesSeen) / 20'000.0, 0.035);
    return std::min(0.26, 0.04 + walked + within);
}

double guardInspectionFraction(std::int64_t position, std::int64_t total) {
    // With nothing to inspect, this avoids dividing by zero and stays at the stage's starting
    // value.
    if (total <= 0) return 0.28;
    // File 50 of 200 gives 0.28 + 0.11 = 0.39; the last file gives 0.72, just below the 0.74
    // reported for the privacy stores.
    return std::min(0.72, 0.28 + 0.44 * static_cast<double>(position) / static_cast<double>(total));
}

} // namespace corvane
