// The executor's operations that change files: Trash, permanent removal, clearing a folder's
// contents, quarantine and moving into a folder. Each acts on the entry by name inside its
// resolved folder, opened without following links (the guards have passed before). Trash,
// removal and quarantine first check that the copy kept in the item's place is still there
// (KeptCopyCheck).

#include <algorithm>
#include <cerrno>
#include <variant>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/Actions/KeptCopyCheck.hpp"
#include "CorvaneCore/Foundation/FileOperationError.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"

namespace corvane {
namespace fs = std::filesystem;
namespace nofollow = NoFollowFileOperations;

namespace {

using Status = ActionExecutionStatus;

// Keeps the errno next to the sentence, because friendlyFileActionMessage chooses by the number:
// ENOENT and the permission codes get their own wording, and the sentence built here is shown for
// the rest.
FileActionFailure failureFor(const std::string& operation, const fs::path& path, int code) {
    return {code, FileOperationError(operation, path, code).what()};
}

// Why a layer that reports no errno (the Trash) most likely failed: a read-only volume or a
// folder this user may not change; 0 when neither applies.
int likelyCause(int folder) {
    struct statvfs volume {};
    // The volume is tested first and on its own: a write test on a read-only volume fails with
    // EROFS, which the permission test below does not accept, so it would end as 0.
    if (::fstatvfs(folder, &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0) return EROFS;
    // Taking an entry out of a folder needs both write and search permission on it. AT_EACCESS
    // asks for the effective user, the one the file operations run as, where the plain call would
    // ask for the real one.
    if (::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM)) return EACCES;
    return 0;
}

// The destination folder of a move, created when missing. `destinationMayBeLink`: a destination
// the user chose may itself be a link to a folder; the product's own quarantine folder may not.
std::variant<UniqueFileDescriptor, FileActionFailure> openDestinationFolder(const fs::path& destinationPath,
                                                                            bool destinationMayBeLink) {
    std::error_code created;
    fs::create_directories(destinationPath, created);
    if (created) return failureFor("create the folder", destinationPath, created.value());
    int error = 0;
    // The opening refuses links, so the ones that are allowed must be resolved beforehand. For the
    // user's folder that is the whole path; otherwise only the parents, so a link in the last
    // place is still met and refused.
    UniqueFileDescriptor destination = nofollow::openFolderWithoutLinks(
        destinationMayBeLink ? nofollow::fullyResolvedPath(destinationPath)
                             : nofollow::resolvingParentFolders(destinationPath),
        error);
    if (!destination.valid()) return failureFor("open the folder", destinationPath, error);
    return destination;
}

// The sentence for an exception from a layer below: our own errors are sentences written for
// people; anything else (a library's text) is replaced by `fallback`.
std::string sentenceFor(const std::exception& error, const std::string& fallback) {
    return dynamic_cast<const CorvaneError*>(&error) != nullptr ? std::string(error.what()) : fallback;
}

// The extension without its dot, for example "gz" for "a.tar.gz". It is empty for "notes", for
// "notes." and for ".profile", whose leading dot belongs to the stem.
std::string pathExtension(const std::string& name) {
    const std::string extension = fs::path(name).extension().string();
    return extension.empty() ? std::string() : extension.substr(1);
}

} // namespace

// The identity recorded with the candidate wins over the one in the token. When neither has one
// the result is empty, and ActionTargetPath::open then compares nothing beyond refusing links.
std::optional<ItemIdentity> ActionExecutor::expectedIdentity(const ScanCandidate& candidate, const Token& token) {
    if (auto recorded = recordedItemIdentity(candidate)) return recorded;
    return token ? token->itemIdentity : std::nullopt;
}

// An item that is gone counts as completed, since the wanted state is reached; alreadyAbsent lets
// callers tell it from an item that this run removed itself.
ActionExecutionResult ActionExecutor::alreadyCleaned(const ActionTarget& target, const ScanCandidate& candidate,
                                                     const Token& token) const {
    auto result = record(candidate, Status::completed, alreadyCleanedMessage(target.writtenPath), token);
    result.alreadyAbsent = true;
    return result;
}

// Turns a failed ActionTargetPath::open into the result to record. missingIsDone is true for Trash
// and removal, where a vanished item leaves nothing to do, and false for quarantine and moves,
// where nothing could arrive at the destination. Links and changed items are skipped, not failed,
// because no change was attempted.
ActionExecutionResult ActionExecutor::unreachable(const ActionItemFailure& failure, const ActionTarget& target,
                                                  const ScanCandidate& candidate, const Token& token,
                                                  bool missingIsDone) const {
    switch (failure.absence) {
    case ActionItemAbsence::missing:
        if (missingIsDone) return alreadyCleaned(target, candidate, token);
        // ENOENT selects the "no longer present" sentence, so the word "move" does not reach the
        // user.
        return record(candidate, Status::failed,
                      friendlyFileActionMessage(failureFor("move", target.writtenPath, ENOENT), target.writtenPath), token);
    case ActionItemAbsence::symbolicLink:
        return record(candidate, Status::skipped, std::string(ActionTargetPath::symbolicLinkRefusal), token);
    case ActionItemAbsence::changed:
        return record(candidate, Status::skipped, std::string(ActionTargetPath::changedRefusal(failure)), token);
    case ActionItemAbsence::error: break;
    }
    return record(candidate, Status::failed,
                  friendlyFileActionMessage(failureFor("read", target.writtenPath, failure.code), target.writtenPath),
                  token);
}

// Returns nothing on success. Since the Trash layer throws without an errno, a code is worked out
// afterwards, and ENOENT is the agreed sign to both callers that the entry itself has vanished.
std::optional<FileActionFailure> ActionExecutor::trashEntry(int folder, const fs::path& walkPath,
                                                            const std::string& name) const {
    try {
        services_.trash->moveEntryToTrash(folder, walkPath);
        return std::nullopt;
    } catch (const std::exception& error) {
        const std::string sentence = sentenceFor(error, "Could not move " + name + " to the Trash.");
        // Looked up before the likely cause: an entry that is gone must be reported as gone even
        // when the folder is also not writable.
        if (!nofollow::entryExists(folder, name)) return FileActionFailure{ENOENT, sentence};
        return FileActionFailure{likelyCause(folder), sentence};
    }
}

ActionExecutionResult ActionExecutor::moveToTrash(const ActionTarget& target, const ScanCandidate& candidate,
                                                  const Token& token) const {
    const auto opened = ActionTargetPath::open(target, expectedIdentity(candidate, token));
    if (const auto* failure = std::get_if<ActionItemFailure>(&opened)) return unreachable(*failure, target, candidate, token, true);
    const auto& item = std::get<OpenedActionItem>(opened);
    if (auto refused = KeptCopyCheck::refusal(candidate, target, item, homeDirectory_, resolvedHome_)) {
        return record(candidate, Status::skipped, std::move(*refused), token);
    }
    const auto failure = trashEntry(item.folder.get(), target.walkPath, target.name());
    if (!failure) return record(candidate, Status::completed, "Moved to Trash.", token);
    if (failure->code == ENOENT) return alreadyCleaned(target, candidate, token);
    if (item.isFolder()) {
        // This can succeed where the whole failed: with a parent folder closed to writing, the
        // folder itself must stay, but its contents may still be movable. An empty answer means it
        // could not be opened or listed, and the first failure is recorded.
        if (auto cleared = clearContents(item.folder.get(), target, candidate, token, false)) return *cleared;
    }
    return record(candidate, Status::failed, friendlyFileActionMessage(*failure, target.writtenPath), token);
}

ActionExecutionResult ActionExecutor::removePermanently(const ActionTarget& target, const ScanCandidate& candidate,
                                                        const Token& token) const {
    const auto opened = ActionTargetPath::open(target, expectedIdentity(candidate, token));
    if (const auto* failure = std::get_if<ActionItemFailure>(&opened)) return unreachable(*failure, target, candidate, token, true);
    const auto& item = std::get<OpenedActionItem>(opened);
    if (auto refused = KeptCopyCheck::refusal(candidate, target, item, homeDirectory_, resolvedHome_)) {
        return record(candidate, Status::skipped, std::move(*refused), token);
    }
    const int error = nofollow::removeEntry(item.folder.get(), target.name());
    if (error == 0) return record(candidate, Status::completed, "Removed permanently.", token);
    // ENOENT alone is not proof, as it could concern something below the item, so the entry is
    // looked up too. If it is still there, the code goes on to the folder fallback or the failure.
    if (error == ENOENT && !nofollow::entryExists(item.folder.get(), target.name())) {
        return alreadyCleaned(target, candidate, token);
    }
    if (item.isFolder()) {
        if (auto cleared = clearContents(item.folder.get(), target, candidate, token, true)) return *cleared;
    }
    return record(candidate, Status::failed,
                  friendlyFileActionMessage(failureFor("remove", target.writtenPath, error), target.writtenPath), token);
}

// Empties the folder but leaves it in place, and gives one result for the whole. An empty answer
// means no entry was touched, so the caller can still report its own failure. One entry's failure
// does not stop the others.
std::optional<ActionExecutionResult> ActionExecutor::clearContents(int parentFolder, const ActionTarget& target,
                                                                   const ScanCandidate& candidate, const Token& token,
                                                                   bool permanently) const {
    int error = 0;
    const auto folder = nofollow::openChildFolder(parentFolder, target.name(), error);
    if (!folder.valid()) return std::nullopt;
    std::vector<std::string> names;
    if (nofollow::entryNames(folder.get(), names) != 0) return std::nullopt;
    // Entries share the folder's path, so ordering the names orders the full paths.
    std::sort(names.begin(), names.end());

    DirectoryClearingCounts counts;
    counts.entries = names.size();
    std::string firstFailure;
    for (const auto& name : names) {
        struct stat info {};
        // A link is neither followed nor removed. When the lookup itself fails, the entry goes on
        // to the operation below, whose error decides between gone and failed.
        if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
            ++counts.linksLeftAlone;
            continue;
        }
        std::optional<FileActionFailure> failure;
        if (permanently) {
            if (const int removeError = nofollow::removeEntry(folder.get(), name); removeError != 0) {
                failure = failureFor("remove", target.writtenPath / name, removeError);
            }
        } else {
            failure = trashEntry(folder.get(), target.walkPath / name, name);
        }
        if (!failure) {
            ++counts.cleared;
        } else if (failure->code == ENOENT) {
            ++counts.alreadyGone;
        } else {
            ++counts.failed;
            // With the names sorted this is the failure of the first name in order, the only one
            // quoted in the summary.
            if (firstFailure.empty()) firstFailure = friendlyFileActionMessage(*failure, target.writtenPath / name);
        }
    }
    return record(candidate, counts.failed > 0 ? Status::failed : Status::completed,
                  directoryClearingMessage(counts, target.name(), firstFailure), token);
}

ActionExecutionResult ActionExecutor::quarantine(const ActionTarget& target, const ScanCandidate& candidate,
                                                 const Token& token) const {
    // Without a catalogue the item would lie in the quarantine under a bare UUID, with nothing
    // saying where it came from and no way to restore it.
    if (!quarantineStore_) return record(candidate, Status::skipped, quarantineCatalogueRequiredMessage, token);
    const fs::path& original = target.writtenPath;
    // The addition is joined after the friendly wording, not put into the failure's description,
    // because that description is dropped for ENOENT and the permission codes.
    const auto fail = [&](const FileActionFailure& failure, const std::string& addition = {}) {
        return record(candidate, Status::failed, friendlyFileActionMessage(failure, original) + addition, token);
    };

    const auto reached = ActionTargetPath::open(target, expectedIdentity(candidate, token));
    if (const auto* failure = std::get_if<ActionItemFailure>(&reached)) return unreachable(*failure, target, candidate, token, false);
    const auto& item = std::get<OpenedActionItem>(reached);
    if (auto refused = KeptCopyCheck::refusal(candidate, target, item, homeDirectory_, resolvedHome_)) {
        return record(candidate, Status::skipped, std::move(*refused), token);
    }
    const auto& itemFolder = item.folder;
    const fs::path folderPath = FileSystemUtilities::standardizedPath(quarantineDirectory_);
    const auto opened = openDestinationFolder(folderPath, false);
    if (const auto* failure = std::get_if<FileActionFailure>(&opened)) return fail(*failure);
    const auto& quarantineFolder = std::get<UniqueFileDescriptor>(opened);

    const std::string extension = pathExtension(target.name());
    // A fresh UUID keeps items of the same name apart: two files called "a.zip" become two
    // different names ending in ".zip".
    const std::string quarantinedName = makeUUID() + (extension.empty() ? "" : "." + extension);
    const fs::path destination = folderPath / quarantinedName;
    const auto moved = nofollow::moveEntry(itemFolder.get(), target.name(), quarantineFolder.get(), quarantinedName);
    // Two outcomes go on from here: a complete move, and a copy that arrived while the original
    // could not be removed. The second needs a catalogue record as well, because an item now lies
    // in the quarantine.
    if (!moved.succeeded() && !moved.copyKeptAtTarget) return fail(failureFor("move", original, moved.error));

    const auto metadata = [&](const char* key) -> std::optional<std::string> {
        const auto entry = candidate.metadata.find(key);
        return entry == candidate.metadata.end() ? std::nullopt : std::optional<std::string>(entry->second);
    };
    QuarantineRecord entry;
    entry.id = makeUUID();
    entry.date = std::chrono::system_clock::now();
    // The path as the candidate gives it, which may differ in form from the written path. It is
    // read without a test, so a candidate without a path must not get this far.
    entry.originalPath = *candidate.path;
    entry.quarantinePath = destination.string();
    entry.displayName = candidate.displayName;
    entry.signatureID = metadata("signatureID");
    entry.threatClass = metadata("threatClass");
    entry.databaseVersion = metadata("databaseVersion");
    try {
        quarantineStore_->append(entry);
    } catch (const std::exception& catalogueError) {
        const auto* fileError = dynamic_cast<const FileOperationError*>(&catalogueError);
        // Code 0 makes the friendly message fall back to the sentence given here.
        const FileActionFailure failure{fileError ? fileError->code() : 0,
                                        sentenceFor(catalogueError, "The quarantine catalogue could not be written.")};
        // The move is undone so that no item stays without a record. This is tried only after a
        // complete move: with a copy kept, the original name may still be taken.
        if (!moved.copyKeptAtTarget &&
            nofollow::moveEntry(quarantineFolder.get(), quarantinedName, itemFolder.get(), target.name()).succeeded()) {
            return fail(failure, " " + target.name() + " was put back where it was.");
        }
        return fail(failure, " " + target.name() + " remains in the Corvane quarantine at " + destination.string() +
                                 " without a catalogue record.");
    }
    // The record stays in the catalogue, since the copy is really there, but the result is failed
    // because the original was not fully removed.
    if (moved.copyKeptAtTarget) {
        return fail(failureFor("remove", original, moved.error),
                    " A copy was placed in the Corvane quarantine at " + destination.string() +
                        ", but the original could not be removed completely.");
    }
    return record(candidate, Status::completed, "Moved to Corvane quarantine at " + destination.string() + ".", token);
}

ActionExecutionResult ActionExecutor::moveIntoFolder(const ActionTarget& target, const fs::path& destinationFolder,
                                                     const ScanCandidate& candidate, const Token& token) const {
    const fs::path& original = target.writtenPath;
    const auto fail = [&](const FileActionFailure& failure) {
        return record(candidate, Status::failed, friendlyFileActionMessage(failure, original), token);
    };
    const auto reached = ActionTargetPath::open(target, expectedIdentity(candidate, token));
    if (const auto* failure = std::get_if<ActionItemFailure>(&reached)) return unreachable(*failure, target, candidate, token, false);
    const auto& itemFolder = std::get<OpenedActionItem>(reached).folder;
    const fs::path folderPath = FileSystemUtilities::standardizedPath(destinationFolder);
    const auto opened = openDestinationFolder(folderPath, true);
    if (const auto* failure = std::get_if<FileActionFailure>(&opened)) return fail(*failure);
    const auto& destination = std::get<UniqueFileDescriptor>(opened);

    // The preferred name, then "<base> 2.<ext>", "<base> 3.<ext>", ...; a name taken between the
    // test and the move (RENAME_NOREPLACE refuses it) moves on to the next number.
    const std::string preferred = target.name();
    // The loop has no upper limit and ends with a move or an error other than EEXIST. With "a.txt"
    // and "a 2.txt" taken, the first two rounds continue and the third moves the item to "a
    // 3.txt".
    for (long number = 1;; ++number) {
        const std::string name = FileSystemUtilities::numberedName(preferred, number);
        if (nofollow::entryExists(destination.get(), name)) continue;
        const auto moved = nofollow::moveEntry(itemFolder.get(), preferred, destination.get(), name);
        if (moved.error == EEXIST) continue;
        if (moved.succeeded()) {
            return record(candidate, Status::completed, "Moved to " + (folderPath / name).string() + ".", token);
        }
        // Counts as failed because the item now exists in both places, at least in part; the
        // message names the copy so it can be found.
        if (moved.copyKeptAtTarget) {
            return record(candidate, Status::failed,
                          friendlyFileActionMessage(failureFor("remove", original, moved.error), original) +
                              " A copy was placed at " + (folderPath / name).string() + ".",
                          token);
        }
        return fail(failureFor("move", original, moved.error));
    }
}

} // namespace corvane
