#include "CorvaneCore/Actions/ShredderExecutor.hpp"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CorvaneCore/Actions/UnfinishedShredStore.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"

namespace corvane {
namespace fs = std::filesystem;
namespace FSU = FileSystemUtilities;

namespace {

Date currentTime() { return std::chrono::system_clock::now(); }

constexpr std::string_view kSymbolicLinkRefusal =
    "Refused because symbolic links are never shredded or followed. Remove the link itself with a normal delete if "
    "you want it gone.";
constexpr std::string_view kProtectedRootRefusal =
    "Refused because a filesystem, volume, users, or home-directory root can never be shredded.";
constexpr std::string_view kOutsideRefusal =
    "Refused because the path is outside the user's writable space (home directory or temporary directory roots).";
constexpr std::string_view kNotFoundRefusal = "Refused because no file exists at this path.";
constexpr std::string_view kDirectoryRefusal =
    "Refused because directories are never shredded. The shredder handles one regular file per request; enumerate a "
    "folder's files and confirm each one individually.";
constexpr std::string_view kNotWritableRefusal = "Refused because the file is not writable by this user.";
constexpr std::string_view kMissingTokenRefusal =
    "Refused because a real shred requires an explicit per-file confirmation token.";
constexpr std::string_view kMismatchedTokenRefusal = "Refused because the confirmation token is bound to a different path.";
constexpr std::string_view kExpiredTokenRefusal =
    "Refused because the confirmation token expired. Confirm this file again.";
constexpr std::string_view kCancelledRefusal = "Refused because the shred batch was cancelled.";
constexpr std::string_view kCancelledBeforeRefusal = "Refused because the shred batch was cancelled before this file ran.";
constexpr std::string_view kInProgressRefusal = "Refused because another shred of this exact path is already in progress.";
constexpr std::string_view kUnrecordedStartFailure =
    "Not shredded: Corvane could not record that the shred began, so a shred cut short could not be found later. "
    "Nothing was overwritten.";

// The files being overwritten in this process at this moment, by resolved path, so that two
// names of one file (through a folder link and directly) are one entry.
class InFlightRegistry {
public:
    static InFlightRegistry& shared() {
        static InFlightRegistry registry;
        return registry;
    }
    bool insert(const std::string& path) {
        std::lock_guard lock(mutex_);
        return paths_.insert(path).second;
    }
    void remove(const std::string& path) {
        std::lock_guard lock(mutex_);
        paths_.erase(path);
    }

private:
    std::mutex mutex_;
    std::set<std::string> paths_;
};

// Removes its path from the registry when it goes away, whatever the outcome.
class InFlightEntry {
public:
    explicit InFlightEntry(std::string path) : path_(std::move(path)) {}
    ~InFlightEntry() { InFlightRegistry::shared().remove(path_); }
    InFlightEntry(const InFlightEntry&) = delete;
    InFlightEntry& operator=(const InFlightEntry&) = delete;

private:
    std::string path_;
};

// A root the user alone controls: owned by this user and writable by nobody else. Anyone can
// place files in any other root (the shared temporary folder above all), so there only the
// user's own files count as the user's writable space.
bool isPrivateRoot(const fs::path& resolvedRoot) {
    struct stat info {};
    return ::stat(resolvedRoot.c_str(), &info) == 0 && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string refusalSentence(ShredTokenValidation validation) {
    return std::string(validation == ShredTokenValidation::mismatched ? kMismatchedTokenRefusal : kExpiredTokenRefusal);
}

ShredRefusalReason refusalReason(ShredTokenValidation validation) {
    return validation == ShredTokenValidation::mismatched ? ShredRefusalReason::confirmationMismatch
                                                          : ShredRefusalReason::confirmationExpired;
}

} // namespace

std::vector<fs::path> ShredderExecutor::defaultAllowedRoots() {
    std::error_code error;
    fs::path temporary = fs::temp_directory_path(error);
    if (error || temporary.empty()) temporary = "/tmp";
    return {CorvanePaths::currentHomeDirectory(), temporary};
}

ShredderExecutor::ShredderExecutor(ShredPassPlan passPlan, std::optional<ActivityStore> activityStore,
                                   SafetyRuleEvaluator safetyEvaluator, std::optional<std::vector<fs::path>> allowedRoots,
                                   fs::path homeDirectory, Hooks hooks, std::int64_t chunkBytes)
    : passPlan_(passPlan.clamped()),
      activityStore_(std::move(activityStore)),
      safetyEvaluator_(std::move(safetyEvaluator)),
      allowedRoots_(allowedRoots ? std::move(*allowedRoots) : defaultAllowedRoots()),
      homeDirectory_(std::move(homeDirectory)),
      hooks_(std::move(hooks)),
      chunkBytes_(std::max(chunkBytes, minimumChunkBytes)) {}

// MARK: - Batch

ShredBatchResult ShredderExecutor::shred(const std::vector<ShredFileRequest>& files, bool dryRun,
                                         const ScanCancellationToken* controlToken,
                                         const ProgressHandler& progressHandler) const {
    const int totalFiles = std::max(1, static_cast<int>(files.size()));
    double lastOverallFraction = 0;
    ShredBatchResult batch;
    batch.passPlan = passPlan_;
    batch.dryRun = dryRun;
    batch.recoverabilityCaveat = std::string(recoverabilityCaveat);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& request = files[i];
        const std::string canonical = ShredConfirmationToken::canonicalizedPath(request.url);
        const int fileIndex = static_cast<int>(i);
        if (controlToken && controlToken->isCancelled()) {
            auto cancelled = refusal(canonical, 0, ShredRefusalReason::cancelled, std::string(kCancelledBeforeRefusal));
            if (!dryRun) record(cancelled, request);
            batch.results.push_back(std::move(cancelled));
            continue;
        }
        batch.results.push_back(shredSingle(request, canonical, dryRun, controlToken, fileIndex, totalFiles,
                                            lastOverallFraction, progressHandler));
        if (dryRun && progressHandler) {
            const double share = std::clamp(static_cast<double>(fileIndex + 1) / totalFiles, 0.0, 1.0);
            lastOverallFraction = std::max(lastOverallFraction, share);
            progressHandler(ShredProgress{canonical, fileIndex, totalFiles, passPlan_.passes, passPlan_.passes, 1.0,
                                          lastOverallFraction});
        }
    }
    batch.finishedAt = currentTime();
    return batch;
}

ShredFileResult ShredderExecutor::shred(const fs::path& file, const std::optional<ShredConfirmationToken>& token,
                                        bool dryRun, const ScanCancellationToken* controlToken) const {
    return shred({ShredFileRequest{file, token}}, dryRun, controlToken).results.front();
}

// MARK: - One file

ShredFileResult ShredderExecutor::shredSingle(const ShredFileRequest& request, const std::string& canonical,
                                              bool dryRun, const ScanCancellationToken* controlToken, int fileIndex,
                                              int totalFiles, double& lastOverallFraction,
                                              const ProgressHandler& progressHandler) const {
    auto checked = checkFile(request.url, canonical);
    if (auto* refused = std::get_if<Refusal>(&checked)) {
        auto outcome = refusal(canonical, 0, refused->reason, std::move(refused->message));
        if (!dryRun) record(outcome, request);
        return outcome;
    }
    const auto& file = std::get<CheckedFile>(checked);
    const auto& token = request.confirmationToken;
    const std::optional<ShredTokenValidation> validation =
        token ? std::optional(token->validate(request.url, currentTime())) : std::nullopt;

    if (dryRun) {
        const bool valid = validation == ShredTokenValidation::valid;
        std::string message =
            valid ? "Dry run: this file passed every safety check and would be shredded with " +
                        std::to_string(passPlan_.passes) + " pass(es). Nothing was modified."
                  : "Dry run: this file passed every safety check, but a valid per-file confirmation token is still "
                    "required before a real shred. Nothing was modified.";
        return result(canonical, file.size, 0, ShredOutcomeStatus::dryRun, std::nullopt, valid, std::move(message));
    }

    auto refuse = [&](ShredRefusalReason reason, std::string message) {
        auto outcome = refusal(canonical, file.size, reason, std::move(message));
        record(outcome, request);
        return outcome;
    };
    if (!token) return refuse(ShredRefusalReason::confirmationMissing, std::string(kMissingTokenRefusal));
    if (*validation != ShredTokenValidation::valid) return refuse(refusalReason(*validation), refusalSentence(*validation));
    if (controlToken && !controlToken->waitIfPaused()) {
        return refuse(ShredRefusalReason::cancelled, std::string(kCancelledRefusal));
    }
    const std::string inFlightKey = file.resolvedPath.string();
    if (!InFlightRegistry::shared().insert(inFlightKey)) {
        return refuse(ShredRefusalReason::alreadyInProgress, std::string(kInProgressRefusal));
    }
    const InFlightEntry entry(inFlightKey);
    // Judged again at the moment of acting (a pause may have outlasted it) and used up here, so
    // the confirmation authorises this one shred only.
    if (const auto redeemed = token->redeem(request.url, currentTime()); redeemed != ShredTokenValidation::valid) {
        return refuse(refusalReason(redeemed), refusalSentence(redeemed));
    }
    // The shred is on record before its first byte is written: a run cut short leaves a file with
    // its name and size and overwritten content, which the next start must be able to name.
    std::optional<UnfinishedShredStore> inProgress;
    const auto begun = UnfinishedShredStore::forThisProcess(file.canonicalPath, file.size, passPlan_.passes,
                                                            file.device, file.inode, currentTime());
    if (activityStore_) {
        inProgress = UnfinishedShredStore::besideActivityLog(activityStore_->url());
        try {
            inProgress->begin(begun);
        } catch (...) {
            auto outcome = result(canonical, file.size, 0, ShredOutcomeStatus::failed, std::nullopt, false,
                                  std::string(kUnrecordedStartFailure));
            record(outcome, request);
            return outcome;
        }
    }
    auto outcome = overwriteAndUnlink(file, controlToken, fileIndex, totalFiles, lastOverallFraction, progressHandler);
    record(outcome, request);
    if (inProgress) {
        try {
            inProgress->end(begun.id);
        } catch (...) {
            // Left behind, the record names a file whose outcome the activity log already holds.
        }
    }
    return outcome;
}

std::variant<ShredderExecutor::Refusal, ShredderExecutor::CheckedFile>
ShredderExecutor::checkFile(const fs::path& url, const std::string& canonical) const {
    // A path relative to whatever folder the program runs in never names the file the user chose.
    if (!url.is_absolute()) return Refusal{ShredRefusalReason::outsideWritableSpace, std::string(kOutsideRefusal)};
    const fs::path written(canonical);
    if (FSU::isSymbolicLink(written)) {
        return Refusal{ShredRefusalReason::symbolicLinkRefused, std::string(kSymbolicLinkRefusal)};
    }
    const fs::path resolved = NoFollowFileOperations::resolvingParentFolders(written);
    struct stat info {};
    const bool present = ::lstat(resolved.c_str(), &info) == 0;
    const std::int64_t size = present ? std::max<std::int64_t>(info.st_size, 0) : 0;

    ScanCandidate candidate;
    candidate.module = CorvaneModule::shredder;
    candidate.kind = CandidateKind::largeFile;
    candidate.displayName = written.filename().string();
    candidate.path = canonical;
    candidate.sizeBytes = size;
    candidate.safety = SafetyClassification::reviewRecommended;
    candidate.behavior = RemovalBehavior::removePermanently;
    candidate.reason = "User requested an explicit shred.";
    candidate.detectedAt = currentTime();
    const SafetyDecision decision = safetyEvaluator_.evaluate(candidate);

    const fs::path resolvedHome = NoFollowFileOperations::fullyResolvedPath(FSU::standardizedPath(homeDirectory_));
    const bool writtenCritical = FSU::isInSystemCriticalPath(written, homeDirectory_);
    if (writtenCritical || FSU::isInSystemCriticalPath(resolved, resolvedHome)) {
        // Reached through a folder link: the decision for the place the link leads to.
        std::string reason = decision.reason;
        if (!writtenCritical) {
            ScanCandidate target = candidate;
            target.path = resolved.string();
            reason = safetyEvaluator_.evaluate(target).reason;
        }
        return Refusal{ShredRefusalReason::systemCriticalPath,
                       "Refused because " + reason + " The path is inside a system-critical location."};
    }
    if (decision.classification == SafetyClassification::blocked || decision.behavior == RemovalBehavior::unsupported) {
        return Refusal{ShredRefusalReason::safetyRuleBlocked, "Refused by Corvane safety rules: " + decision.reason};
    }
    for (const auto& path : {written, resolved}) {
        if (FSU::isUnsafeFileActionRoot(path, homeDirectory_) || FSU::isUnsafeFileActionRoot(path, resolvedHome)) {
            return Refusal{ShredRefusalReason::outsideWritableSpace, std::string(kProtectedRootRefusal)};
        }
    }
    if (!isWithinAllowedRoots(written)) {
        return Refusal{ShredRefusalReason::outsideWritableSpace, std::string(kOutsideRefusal)};
    }
    if (!present) return Refusal{ShredRefusalReason::fileNotFound, std::string(kNotFoundRefusal)};
    if (S_ISDIR(info.st_mode)) return Refusal{ShredRefusalReason::directoryRefused, std::string(kDirectoryRefusal)};
    if (S_ISREG(info.st_mode) && info.st_nlink > 1) {
        return Refusal{ShredRefusalReason::hardLinkRefused, std::string(hardLinkRefusal)};
    }
    if (::faccessat(AT_FDCWD, resolved.c_str(), W_OK, AT_EACCESS) != 0) {
        return Refusal{ShredRefusalReason::notWritable, std::string(kNotWritableRefusal)};
    }
    return CheckedFile{canonical, resolved, info.st_dev, info.st_ino, S_ISREG(info.st_mode) != 0, size};
}

bool ShredderExecutor::isWithinAllowedRoots(const fs::path& url) const {
    if (!url.is_absolute()) return false;
    const fs::path resolved = NoFollowFileOperations::fullyResolvedPath(FSU::standardizedPath(url));
    struct stat info {};
    const bool present = ::lstat(resolved.c_str(), &info) == 0;
    for (const auto& root : allowedRoots_) {
        if (!root.is_absolute()) continue;
        const fs::path resolvedRoot = NoFollowFileOperations::fullyResolvedPath(FSU::standardizedPath(root));
        if (!FSU::isContained(resolved, resolvedRoot)) continue;
        // A missing file passes here; the existence check refuses it next.
        if (!present || info.st_uid == ::geteuid() || isPrivateRoot(resolvedRoot)) return true;
    }
    return false;
}

// MARK: - Results and the activity log

ShredFileResult ShredderExecutor::result(const std::string& path, std::int64_t bytes, int passesCompleted,
                                         ShredOutcomeStatus status, std::optional<ShredRefusalReason> reason,
                                         bool confirmationValid, std::string message) const {
    ShredFileResult outcome;
    outcome.path = path;
    outcome.bytes = bytes;
    outcome.passesRequested = passPlan_.passes;
    outcome.passesCompleted = passesCompleted;
    outcome.status = status;
    outcome.refusalReason = reason;
    outcome.confirmationValid = confirmationValid;
    outcome.message = std::move(message);
    outcome.finishedAt = currentTime();
    return outcome;
}

ShredFileResult ShredderExecutor::refusal(const std::string& path, std::int64_t bytes, ShredRefusalReason reason,
                                          std::string message) const {
    return result(path, bytes, 0, ShredOutcomeStatus::refused, reason, false, std::move(message));
}

void ShredderExecutor::record(const ShredFileResult& result, const ShredFileRequest& request) const {
    if (!activityStore_) return;
    ActivityEvent event;
    event.date = result.finishedAt;
    event.type = ActivityEventType::actionCompleted;
    event.module = CorvaneModule::shredder;
    event.message = "Shred " + std::string(toString(result.status)) + ": " + result.path + ". " + result.message;
    event.sizeBytes = result.status == ShredOutcomeStatus::shredded ? result.bytes : 0;
    event.candidateCount = 1;
    event.metadata = {
        {"shredPath", result.path},
        {"bytes", std::to_string(result.bytes)},
        {"passesRequested", std::to_string(result.passesRequested)},
        {"passesCompleted", std::to_string(result.passesCompleted)},
        {"outcome", std::string(toString(result.status))},
        {"refusalReason", result.refusalReason ? std::string(toString(*result.refusalReason)) : std::string()},
        {"dryRun", "false"},
        {"confirmationTokenID", request.confirmationToken ? request.confirmationToken->id : std::string()},
    };
    try {
        activityStore_->append(event);
    } catch (...) {
        // The log is a record of what happened, not a condition of it.
    }
}

} // namespace corvane
