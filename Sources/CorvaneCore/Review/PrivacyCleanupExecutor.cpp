/*
 * Moves one confirmed privacy trace to the Trash after a chain of early returns has ruled out the
 * cases it must not touch. The path is judged in its written and its resolved form, each against
 * the matching form of the home folder. The item is then opened inside its folder, and that open
 * folder serves the existence test, the main move and the companion files. The token is checked
 * near the start but spent only just before the move, so a refusal along the way does not use it
 * up.
 */
#include "CorvaneCore/Review/PrivacyCleanupExecutor.hpp"

#include <chrono>
#include <system_error>
#include <utility>
#include <variant>

#include <fcntl.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Actions/ActionTargetPath.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"
#include "CorvaneCore/Platform/Trash.hpp"

namespace corvane {

namespace fs = std::filesystem;
namespace FSU = FileSystemUtilities;

void to_json(nlohmann::json& json, const PrivacyCleanupResult& result) {
    json = nlohmann::json{{"candidate", result.candidate}, {"status", result.status}, {"message", result.message}};
}

void from_json(const nlohmann::json& json, PrivacyCleanupResult& result) {
    result.candidate = requireMember<ScanCandidate>(json, "candidate");
    result.status = requireMember<ActionExecutionStatus>(json, "status");
    result.message = requireMember<std::string>(json, "message");
}

std::string PrivacyCleanupTexts::outsideHomeFor(HomeLayoutKind layout) {
    return "Privacy cleanup only supports " + std::string(PlatformTerms(layout)[PlatformTerm::userLibrary]) +
           " privacy traces in the current home directory.";
}

PrivacyCleanupExecutor::PrivacyCleanupExecutor(fs::path homeDirectory)
    : PrivacyCleanupExecutor(homeDirectory, std::make_shared<Trash>(homeDirectory), BrowserProcessDetector(),
                             HomeLayout::processKind()) {}

// The parameter feeds both home fields, so it is passed on by copy and not moved from. The
// resolved form is kept beside the standardized one because a home reached through a link has two
// valid spellings.
PrivacyCleanupExecutor::PrivacyCleanupExecutor(fs::path homeDirectory, std::shared_ptr<TrashMoving> trash,
                                               BrowserProcessDetector browserDetector, HomeLayoutKind layout)
    : homeDirectory_(FSU::standardizedPath(homeDirectory)),
      resolvedHome_(ActionTargetPath::resolvedHome(homeDirectory)),
      trash_(std::move(trash)),
      browserDetector_(std::move(browserDetector)),
      layout_(layout) {}

namespace {

// Strictly below the folder: the folder itself is a root and refused before this is asked.
bool privacyCleanupIsBelow(const fs::path& item, const fs::path& folder) {
    return item != folder && FSU::isContained(item, folder);
}

} // namespace

// Each return carries a copy of the candidate with its status and message. The order of the guards
// decides which message is seen when several apply.
PrivacyCleanupResult PrivacyCleanupExecutor::clear(const ScanCandidate& candidate,
                                                   const ActionConfirmationToken* confirmationToken,
                                                   bool dryRun) const {
    const auto result = [&](ActionExecutionStatus status, std::string_view message) {
        return PrivacyCleanupResult{candidate, status, std::string(message)};
    };
    const auto skipped = [&](std::string_view message) { return result(ActionExecutionStatus::skipped, message); };
    namespace T = PrivacyCleanupTexts;

    if (candidate.kind != CandidateKind::privacyItem) return skipped(T::notPrivacyItem);
    if (candidate.safety == SafetyClassification::highRisk || candidate.safety == SafetyClassification::blocked) {
        return skipped(T::highRisk);
    }
    // Read once, so that validating and redeeming the token judge its age against the same moment.
    const auto now = std::chrono::system_clock::now();
    // A dry run may pass a null token; further down, the pointer is used only where dryRun is
    // false.
    if (!dryRun && (confirmationToken == nullptr || !confirmationToken->validates(candidate, now))) {
        return skipped(T::tokenRequired);
    }
    if (!candidate.path) return skipped(T::pathRequired);

    const auto target = ActionTargetPath::resolve(*candidate.path, homeDirectory_, resolvedHome_);
    // A relative path would act on whatever folder the program runs in: it is not in the home.
    if (!target) return skipped(T::outsideHomeFor(layout_));
    // Three spellings of the item against two of the home make six tests, and one match is enough
    // to refuse.
    for (const auto& path : {target->writtenPath, target->resolvedPath, target->walkPath}) {
        if (FSU::isUnsafeFileActionRoot(path, homeDirectory_) || FSU::isUnsafeFileActionRoot(path, resolvedHome_)) {
            return skipped(T::protectedRoot);
        }
    }
    if (ActionTargetPath::isKeptFolder(*target, homeDirectory_)) return skipped(T::keptFolder);
    if (FSU::isInSystemCriticalPath(target->writtenPath, homeDirectory_) ||
        FSU::isInSystemCriticalPath(target->resolvedPath, resolvedHome_)) {
        return skipped(T::systemCritical);
    }
    // Both forms must lie below their home. With a written home of /home/u that resolves to
    // /data/u, /home/u/x passes as /data/u/x, but a folder link leading to /srv/x is refused
    // although its written form looks fine.
    if (!privacyCleanupIsBelow(target->writtenPath, homeDirectory_) ||
        !privacyCleanupIsBelow(target->resolvedPath, resolvedHome_)) {
        return skipped(T::outsideHomeFor(layout_));
    }

    // The item is looked at inside its folder opened without links; the move later works on this
    // same opened folder, so nothing swapped in between can redirect it.
    std::optional<ItemIdentity> expected = recordedItemIdentity(candidate);
    // The identity stored in the token, when there is one, takes precedence over the one recorded
    // in the candidate, as it belongs to what was confirmed.
    if (!dryRun && confirmationToken->itemIdentity) expected = confirmationToken->itemIdentity;
    // A dry run passes no expected identity, so the item is not compared with an earlier state.
    auto opened = ActionTargetPath::open(*target, dryRun ? std::nullopt : expected);
    // Points into opened, or is null when the item was opened. Only the symbolic link case is
    // answered at once; the other failures wait until the dry run has returned.
    const auto* failure = std::get_if<ActionItemFailure>(&opened);
    if (failure != nullptr && failure->absence == ActionItemAbsence::symbolicLink) return skipped(T::symbolicLink);

    if (hasMetadataValue(candidate, "requiresBrowserClosePrompt", "true")) {
        if (const std::string* browser = metadataValue(candidate, "browser")) {
            const BrowserClosePrompt prompt = browserDetector_.closePrompt(*browser);
            if (prompt.isRunning) return skipped(prompt.message);
        }
    }

    if (dryRun) {
        return result(ActionExecutionStatus::completed,
                      "Dry run: would move " + target->writtenPath.string() + " to Trash without touching downloaded files.");
    }
    // A missing or changed item is an ordinary skip; other failures are reported as failed with
    // the system's text for the error code.
    if (failure != nullptr) {
        switch (failure->absence) {
        case ActionItemAbsence::missing: return skipped(T::missing);
        case ActionItemAbsence::changed: return skipped(T::changed);
        default: return result(ActionExecutionStatus::failed, std::error_code(failure->code, std::generic_category()).message());
        }
    }
    auto& item = std::get<OpenedActionItem>(opened);
    // Comes after the last refusal and before the first change on disk. Once redeemed, the token
    // stays spent even if the move below fails.
    if (!confirmationToken->redeem(candidate, now)) return skipped(T::tokenRequired);

    try {
        trash_->moveEntryToTrash(item.folder.get(), target->walkPath);
        // SQLite keeps recent changes beside the store; left behind, they would keep the history.
        for (const auto suffix : kSQLiteCompanionSuffixes) {
            // An item named "History" is checked for "History-wal", "History-shm" and
            // "History-journal" in the same open folder.
            const std::string companion = target->name() + std::string(suffix);
            struct stat info {};
            // A companion that cannot be examined is passed over, since usually not all of them
            // exist. Links are not followed, so a link shows up as a link and fails the
            // regular-file test below.
            if (::fstatat(item.folder.get(), companion.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (!S_ISREG(info.st_mode)) continue;
            trash_->moveEntryToTrash(item.folder.get(), target->walkPath.parent_path() / companion);
        }
    } catch (const std::exception& error) {
        // A companion's move can also end here, after the main item has already gone, so a failed
        // status does not prove that the trace is still in place.
        return result(ActionExecutionStatus::failed, error.what());
    }
    return result(ActionExecutionStatus::completed, T::moved);
}

} // namespace corvane
