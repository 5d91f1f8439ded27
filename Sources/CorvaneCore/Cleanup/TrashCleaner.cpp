#include "CorvaneCore/Cleanup/TrashCleaner.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"

namespace corvane {

namespace fsu = FileSystemUtilities;
namespace nofollow = NoFollowFileOperations;

namespace {

constexpr const char* kTokenRefusal =
    "Skipped because emptying Trash requires a fresh permanent-delete confirmation token.";
constexpr std::size_t kReportedFailures = 3;

ActionExecutionResult resultFor(const ScanCandidate& candidate, ActionExecutionStatus status, std::string message) {
    ActionExecutionResult result;
    result.candidateID = candidate.id;
    result.displayName = candidate.displayName;
    result.status = status;
    result.message = std::move(message);
    return result;
}

// The written path and the path with its parent folder resolved: a guard that looks at path text
// must hold for both, so a link in the parent cannot lead a bin into a protected place.
bool isSystemCritical(const std::filesystem::path& path) {
    if (fsu::isInSystemCriticalPath(path)) return true;
    std::error_code error;
    auto parent = std::filesystem::canonical(path.parent_path(), error);
    return !error && fsu::isInSystemCriticalPath(parent / path.filename());
}

// Whether the current user can read the entry; a symbolic link can always be removed as a link.
bool isReadableEntry(int folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(info.st_mode)) return true;
    return ::faccessat(folder, name.c_str(), R_OK, 0) == 0;
}

} // namespace

TrashCleaner::TrashCleaner(std::filesystem::path homeDirectory)
    : homeDirectory(std::move(homeDirectory)) {}

bool TrashCleaner::isSupportedTrashRoot(const std::filesystem::path& folder) const {
    return supportedTrashBin(folder, homeDirectory, systemRoot, desktopTrashBins(trash.get(), homeDirectory), ::geteuid()).has_value();
}

std::vector<ActionExecutionResult> TrashCleaner::empty(
    const std::vector<ScanCandidate>& candidates,
    const std::map<std::string, ActionConfirmationToken>& confirmationTokens) const {
    std::vector<ActionExecutionResult> results;
    for (const auto& candidate : candidates) {
        if (candidate.kind != CandidateKind::trash) continue;
        std::optional<ActionConfirmationToken> token;
        if (auto it = confirmationTokens.find(candidate.id); it != confirmationTokens.end()) token = it->second;
        if (candidate.behavior == RemovalBehavior::removePermanently) {
            results.push_back(emptyTrashContents(candidate, token));
        } else if (actionExecutor) {
            results.push_back(actionExecutor(candidate, token));
        } else {
            results.push_back(resultFor(candidate, ActionExecutionStatus::skipped,
                                        "Skipped because no action executor is available for " +
                                            std::string(toString(candidate.behavior)) + "."));
        }
    }
    return results;
}

ActionExecutionResult TrashCleaner::emptyTrashContents(const ScanCandidate& candidate,
                                                       const std::optional<ActionConfirmationToken>& confirmationToken) const {
    auto result = emptyBin(candidate, confirmationToken);
    if (auditStore) {
        try {
            auditStore->append(ActionAuditEvent::record(candidate, result.status, result.message,
                                                        confirmationToken ? std::optional(confirmationToken->id)
                                                                          : std::nullopt));
        } catch (const std::exception&) {
            // A lost audit event never changes what happened to the bin.
        }
    }
    return result;
}

ActionExecutionResult TrashCleaner::emptyBin(const ScanCandidate& candidate,
                                             const std::optional<ActionConfirmationToken>& confirmationToken) const {
    const auto now = std::chrono::system_clock::now();
    if (!confirmationToken || !confirmationToken->validates(candidate, now)) {
        return resultFor(candidate, ActionExecutionStatus::skipped, kTokenRefusal);
    }
    if (!candidate.path) {
        return resultFor(candidate, ActionExecutionStatus::skipped, "Skipped because this Trash candidate has no path.");
    }
    auto folder = fsu::expandingHomeRelativePath(*candidate.path, homeDirectory);
    auto bin = folder.is_absolute()
                   ? supportedTrashBin(folder, homeDirectory, systemRoot, desktopTrashBins(trash.get(), homeDirectory), ::geteuid())
                   : std::nullopt;
    if (!bin) {
        return resultFor(candidate, ActionExecutionStatus::skipped,
                         "Skipped because this path is not a supported Trash location.");
    }
    if (isSystemCritical(bin->root) || isSystemCritical(bin->contents)) {
        return resultFor(candidate, ActionExecutionStatus::skipped, "Skipped because the Trash path is system critical.");
    }
    // The token is used up only now, immediately before the bin is touched.
    if (!confirmationToken->redeem(candidate, now)) {
        return resultFor(candidate, ActionExecutionStatus::skipped, kTokenRefusal);
    }

    int error = 0;
    const auto contents = nofollow::openFolderWithoutLinks(bin->contents, error);
    std::vector<std::string> names;
    if (contents.valid()) error = nofollow::entryNames(contents.get(), names);
    if (!contents.valid() || error != 0) {
        return resultFor(candidate, ActionExecutionStatus::failed,
                         "Trash contents could not be listed with current permissions.");
    }
    UniqueFileDescriptor information;
    if (bin->information) information = nofollow::openFolderWithoutLinks(*bin->information, error);

    std::size_t removed = 0;
    std::size_t preserved = 0;
    std::vector<std::string> failures;
    for (const auto& name : names) {
        if (!bin->includesHiddenItems && name.front() == '.') continue;
        if (name.find('/') != std::string::npos || fsu::isInSystemCriticalPath(bin->contents / name) ||
            !isReadableEntry(contents.get(), name)) {
            ++preserved;
            continue;
        }
        if (int failure = nofollow::removeEntry(contents.get(), name); failure != 0) {
            failures.push_back(name + ": " + std::strerror(failure));
            continue;
        }
        ++removed;
        if (information.valid()) {
            // The item's record goes with it; a missing record is not an error.
            ::unlinkat(information.get(), (name + ".trashinfo").c_str(), 0);
        }
    }

    if (failures.empty()) {
        return resultFor(candidate, ActionExecutionStatus::completed,
                         "Removed " + std::to_string(removed) + " item(s) from Trash. Preserved " +
                             std::to_string(preserved) + " permission-blocked item(s).");
    }
    std::string listed;
    for (std::size_t index = 0; index < failures.size() && index < kReportedFailures; ++index) {
        if (index > 0) listed += "; ";
        listed += failures[index];
    }
    return resultFor(candidate, ActionExecutionStatus::failed,
                     "Removed " + std::to_string(removed) + " item(s), preserved " + std::to_string(preserved) +
                         " permission-blocked item(s), and failed on " + std::to_string(failures.size()) +
                         " item(s): " + listed);
}

} // namespace corvane
