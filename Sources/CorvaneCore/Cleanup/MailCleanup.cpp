// Local mail data: attachment copies that mail clients keep (and can fetch again from the
// server), leaving out copies the user probably edited, and mailbox folders holding deleted mail.

#include "CorvaneCore/Cleanup/MailCleanup.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "CorvaneCore/Cleanup/CleanScanner.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/MailAttachmentFolders.hpp"
#include "CorvaneCore/Foundation/SaturatingArithmetic.hpp"
#include "CorvaneCore/Foundation/UnicodeText.hpp"

namespace corvane {

namespace fsu = FileSystemUtilities;

namespace {

constexpr const char* kMailTrashRoots[] = {
    "Library/Mail",
    "Library/Containers/com.microsoft.Outlook/Data/Library/Application Support/Microsoft/Office/Outlook",
};

constexpr std::int64_t kAttachmentListingLimit = 50000;
constexpr int kMailTrashFolderDepth = 5;
constexpr int kMailTrashMeasureDepth = 3;

} // namespace

bool MailAttachmentClassifier::isLikelyUserModified(const FileMetadata& file, Date now) const {
    return file.contentModificationDate && *file.contentModificationDate > now - std::chrono::seconds(86400);
}

MailClientStateDetector::MailClientStateDetector(std::optional<std::set<std::string>> runningClientNamesOverride,
                                                 ActiveProcessDetector processDetector)
    : runningClientNamesOverride(std::move(runningClientNamesOverride)), processDetector(std::move(processDetector)) {}

std::string MailClientStateDetector::processName(std::string_view clientName) {
    if (clientName == "Apple Mail") return "Mail";
    if (const auto process = desktopMailClientProcess(clientName)) return std::string(*process);
    return std::string(clientName);
}

bool MailClientStateDetector::isRunning(std::string_view clientName) const {
    auto process = processName(clientName);
    if (runningClientNamesOverride) {
        return runningClientNamesOverride->count(std::string(clientName)) > 0 ||
               runningClientNamesOverride->count(process) > 0;
    }
    return processDetector.isRunning(process);
}

std::vector<ScanCandidate> CleanScanner::scanMailAttachments(const ScanContext& context,
                                                             const CorvaneSettings& settings) const {
    std::vector<ScanCandidate> candidates;
    const MailAttachmentClassifier classifier;
    for (const auto& [clientName, folder] :
         mailAttachmentFolders(context.homeDirectory, context.homeLayout, settings.enabledMailClients)) {
        std::error_code error;
        if (!std::filesystem::exists(folder, error)) continue;

        auto listed = fsu::recursivelyEnumerateFiles(folder, context.maximumTraversalDepth,
                                                     context.cancellationToken.get(), kAttachmentListingLimit);
        std::vector<const FileMetadata*> removable;
        std::int64_t removableBytes = 0;
        std::int64_t excludedBytes = 0;
        std::int64_t excludedCount = 0;
        std::optional<Date> lastAccessed;
        for (const auto& file : listed) {
            if (file.isDirectory) continue;
            if (classifier.isLikelyUserModified(file, context.now)) {
                ++excludedCount;
                excludedBytes = saturatingAdd(excludedBytes, file.allocatedSize);
                continue;
            }
            removable.push_back(&file);
            removableBytes = saturatingAdd(removableBytes, file.allocatedSize);
            if (file.contentAccessDate && (!lastAccessed || *file.contentAccessDate > *lastAccessed)) {
                lastAccessed = file.contentAccessDate;
            }
        }
        if (removableBytes < 1) continue;

        const bool running = mailClientStateDetector.isRunning(clientName);
        auto hint = mailboxHint(folder, removable.empty() ? std::nullopt
                                                          : std::optional<std::filesystem::path>(removable.front()->url));

        ScanCandidate candidate;
        candidate.module = CorvaneModule::clean;
        candidate.kind = CandidateKind::mailAttachment;
        candidate.displayName = clientName + " attachment cache";
        candidate.path = fsu::pathRelativeToHome(folder, context.homeDirectory);
        candidate.sizeBytes = removableBytes;
        candidate.safety = running ? SafetyClassification::safeWithAppClosed : SafetyClassification::reviewRecommended;
        candidate.behavior = RemovalBehavior::moveToTrash;
        candidate.reason = running ? "Close " + clientName +
                                         " before cleaning attachment copies. User-modified files are excluded from "
                                         "the cleanup candidate."
                                   : "Local email attachment copies can usually be re-downloaded from mail. "
                                     "User-modified files are excluded from the cleanup candidate.";
        candidate.metadata = {
            {"mailClient", clientName},
            {"accountOrMailbox", hint.value_or("unknown")},
            {"lastAccessed", lastAccessed ? formatISO8601(*lastAccessed) : "unknown"},
            {"clientRunning", running ? "true" : "false"},
            {"closurePromptRequired", running ? "true" : "false"},
            {"promptAction", running ? "close-mail-client" : "none"},
            {"promptTitle", running ? "Close " + clientName : "No prompt required"},
            {"promptMessage", running ? "Close " + clientName + " before removing local attachment copies."
                                      : "Mail client is not running."},
            {"safeActionPrecondition", running ? "mail-client-closed" : "review"},
            {"cleanupScope", "local-attachment-copies"},
            {"redownloadSource", "email"},
            {"redownloadable", "true"},
            {"removableAttachmentCount", std::to_string(removable.size())},
            {"excludedModifiedCount", std::to_string(excludedCount)},
            {"excludedModifiedBytes", std::to_string(excludedBytes)},
        };
        candidate.detectedAt = std::chrono::system_clock::now();
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

std::vector<ScanCandidate> CleanScanner::scanLocalMailTrash(const ScanContext& context) const {
    std::vector<ScanCandidate> candidates;
    for (const auto* relative : kMailTrashRoots) {
        const auto root = context.homeDirectory / relative;
        for (const auto& folder : directoryURLs(root, kMailTrashFolderDepth, context.cancellationToken.get())) {
            auto name = folder.filename().string();
            auto lower = lowercased(name);
            if (lower.find("deleted") == std::string::npos && lower.find("trash") == std::string::npos) continue;
            auto size = fsu::directorySize(folder, kMailTrashMeasureDepth, context.cancellationToken.get());
            if (size <= 0) continue;

            ScanCandidate candidate;
            candidate.module = CorvaneModule::clean;
            candidate.kind = CandidateKind::trash;
            candidate.displayName = "Mail trash: " + name;
            candidate.path = fsu::pathRelativeToHome(folder, context.homeDirectory);
            candidate.sizeBytes = size;
            candidate.safety = SafetyClassification::reviewRecommended;
            candidate.behavior = RemovalBehavior::moveToTrash;
            candidate.reason =
                "Local mail trash can contain messages still needed for recovery. Review before cleanup.";
            candidate.metadata = {{"trashType", "mail"}};
            candidate.detectedAt = std::chrono::system_clock::now();
            candidates.push_back(std::move(candidate));
        }
    }
    return candidates;
}

} // namespace corvane
