// The launch-item finder of the tune scanner: launch agents and daemons read from their
// property lists, sorted so broken and risky items survive the per-folder review budget.

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <system_error>

#include <unicode/locid.h>

#include "CorvaneCore/Cleanup/CleanScanner.hpp"
#include "CorvaneCore/Cleanup/StartupItemAttributes.hpp"
#include "CorvaneCore/Cleanup/StartupItemRisk.hpp"
#include "CorvaneCore/Cleanup/TuneScanner.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"

namespace corvane {

namespace fsu = FileSystemUtilities;
namespace attributes = StartupItemAttributes;

namespace {

constexpr std::int64_t kLaunchPlistMaximumBytes = 1'048'576;

constexpr const char* kUserReason =
    "Launch items can start apps or helpers automatically. Disable only after reviewing the owning app and purpose.";
constexpr const char* kSystemReason =
    "System-level launch services are blocked from direct disable in Corvane and require supported administrator "
    "workflows.";

struct LaunchFolder {
    std::filesystem::path url;
    bool isUserFolder;
};

// The platform's plain description of a property-list value: numbers as digits, booleans as 1/0.
std::string describe(const PropertyListValue& value) {
    if (const auto* flag = value.boolean()) return *flag ? "1" : "0";
    if (const auto* integer = value.integer()) return std::to_string(*integer);
    if (const auto* text = value.string()) return *text;
    return value.toJson().dump();
}

bool isFlagged(const ScanCandidate& candidate) {
    if (candidate.kind == CandidateKind::brokenLoginItem) return true;
    return hasMetadataValue(candidate, "guardEscalation", "true");
}

} // namespace

int TuneScanner::launchItemReviewBudget(int maximumTraversalDepth) {
    if (maximumTraversalDepth <= 4) return 80;
    if (maximumTraversalDepth <= 8) return 200;
    return 500;
}

std::vector<ScanCandidate> TuneScanner::launchItemCandidates(const ScanContext& context,
                                                             std::vector<ScanIssue>& issues) const {
    const auto running = runningProcessNames();
    std::vector<LaunchFolder> folders{{context.homeDirectory / "Library" / "LaunchAgents", true}};
    if (context.includeSystemPaths) {
        folders.push_back({context.systemRoot / "Library" / "LaunchAgents", false});
        folders.push_back({context.systemRoot / "Library" / "LaunchDaemons", false});
    }
    const auto budget = static_cast<std::size_t>(launchItemReviewBudget(context.maximumTraversalDepth));
    const LocaleCollator collator(icu::Locale::getDefault(), LocaleCollator::Sensitivity::ignoreCase);

    std::vector<ScanCandidate> result;
    for (const auto& folder : folders) {
        std::vector<ScanCandidate> found;
        for (const auto& file : fsu::recursivelyEnumerateFiles(folder.url, 1, context.cancellationToken.get())) {
            if (attributes::pathExtension(file.url) != "plist") continue;
            const bool userOwned = folder.isUserFolder && attributes::isBelowHome(file.url, context.homeDirectory);
            ScanCandidate candidate;
            candidate.module = CorvaneModule::tune;
            candidate.metadata = launchPlistMetadata(file.url, context.homeDirectory, running);
            candidate.kind = hasMetadataValue(candidate, "missingExecutable", "true")
                                 ? CandidateKind::brokenLoginItem
                                 : CandidateKind::loginItem;
            candidate.displayName = file.url.filename().string();
            candidate.path = userOwned ? fsu::pathRelativeToHome(file.url, context.homeDirectory) : file.url.string();
            candidate.sizeBytes = file.allocatedSize;
            candidate.safety = userOwned ? SafetyClassification::reviewRecommended : SafetyClassification::blocked;
            candidate.behavior = RemovalBehavior::disable;
            candidate.reason = userOwned ? kUserReason : kSystemReason;
            candidate.detectedAt = std::chrono::system_clock::now();
            found.push_back(std::move(candidate));
        }

        std::stable_sort(found.begin(), found.end(), [&](const ScanCandidate& a, const ScanCandidate& b) {
            const bool aFlagged = isFlagged(a);
            const bool bFlagged = isFlagged(b);
            if (aFlagged != bFlagged) return aFlagged;
            return collator.compare(a.displayName, b.displayName) < 0;
        });
        if (found.size() > budget) {
            found.resize(budget);
            issues.push_back({makeUUID(), CorvaneModule::tune,
                              "Startup item scan reached the " + folder.url.filename().string() +
                                  " review budget after surfacing " + std::to_string(budget) + " item(s).",
                              "Corvane capped this startup source to avoid hundreds of manual disable rows. Use "
                              "Balanced or Deep Scan for a larger budget, or narrow the workflow from Performance "
                              "tools."});
        }
        for (auto& candidate : found) result.push_back(std::move(candidate));
    }
    return result;
}

Metadata TuneScanner::launchPlistMetadata(const std::filesystem::path& plist, const std::filesystem::path& home,
                                          const std::set<std::string>& runningProcessNames) const {
    const auto parsed = PropertyListReader::read(plist, kLaunchPlistMaximumBytes);
    const auto* launchItem = parsed ? parsed->dictionary() : nullptr;
    if (!launchItem) return {{"parseStatus", "unreadable"}};

    const auto itemType = plist.parent_path().filename() == "LaunchDaemons" ? "launch-daemon" : "launch-agent";
    std::optional<std::string> label;
    if (auto it = launchItem->find("Label"); it != launchItem->end() && it->second.string()) label = *it->second.string();
    const auto program = CleanScanner::executablePath(*launchItem);
    std::optional<std::filesystem::path> executable;
    if (program) executable = fsu::expandingHomeRelativePath(*program, home);

    std::string owner;
    if (auto name = attributes::appName(executable)) {
        owner = *name;
    } else if (auto plistOwner = attributes::appName(plist)) {
        owner = *plistOwner;
    } else if (label && label->starts_with("com.apple.")) {
        owner = "Apple";
    } else {
        owner = attributes::inferredOwner(plist);
    }
    const auto signature = executable ? codeSignStatus(*executable) : std::string("unknown");
    const auto name = attributes::itemName(plist);

    Metadata metadata{
        {"itemType", itemType},
        {"name", name},
        {"ownerApp", owner},
        {"publisher", attributes::publisher(executable.value_or(plist), owner, signature)},
        {"codeSignStatus", signature},
        {"launchFrequency", attributes::launchFrequency(*launchItem)},
        {"currentRunningState", attributes::runningState(name, owner, executable, runningProcessNames)},
        {"path", attributes::pathForCandidate(plist, home)},
        {"parseStatus", "ok"},
        {"source", "launch-service-plist"},
        {"backgroundInventory", "true"},
        {"impact", "Starts automatically and may keep helpers running in the background."},
        {"persistenceRelatedToApp", label ? "true" : "false"},
        {"relatedBundleIdentifier", label.value_or("")},
        {"missingExecutable", "false"},
    };
    if (label) metadata["label"] = *label;
    if (executable) metadata["executablePath"] = attributes::pathForCandidate(*executable, home);
    if (program) {
        std::error_code error;
        metadata["program"] = *program;
        metadata["missingExecutable"] = std::filesystem::exists(*executable, error) ? "false" : "true";
        metadata["relatedAppPath"] = attributes::relatedAppPath(*executable, home);
    }
    if (auto it = launchItem->find("RunAtLoad"); it != launchItem->end() && it->second.boolean()) {
        metadata["runAtLoad"] = *it->second.boolean() ? "true" : "false";
    }
    if (auto it = launchItem->find("KeepAlive"); it != launchItem->end()) metadata["keepAlive"] = describe(it->second);

    for (auto& [key, value] : StartupItemRisk::riskMetadata(metadata, attributes::isBelowHome(plist, home),
                                                            metadata["missingExecutable"] != "true")) {
        metadata[key] = std::move(value);
    }
    return metadata;
}

} // namespace corvane
