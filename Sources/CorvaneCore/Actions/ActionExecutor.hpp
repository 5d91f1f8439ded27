#pragma once

// The one engine that carries out reviewed findings on the user's machine. It orders a batch,
// honours pause and cancel between items, puts every candidate through a fixed guard chain and
// hands what passes to the operation its removal behaviour names: move to the Trash, permanent
// removal, quarantine (with a catalogue record), clearing a folder's contents when the folder
// itself cannot go, a provider's own removal command, or terminating a local AI process. It
// returns one result per candidate and, with an audit store, appends one audit event per result.
// It never throws: refusals are "skipped" results, system failures "failed" results with a
// sentence.
//
// Guard chain of execute() (first refusal wins; every refusal is recorded):
//  1. safety: never blocked; highRisk only with allowHighRisk;
//  2. for moveToTrash, removePermanently, quarantine, disable, update, providerCommand and
//     terminateProcess: a confirmation token that redeems for this candidate now (tokens are
//     single-use, so a token never authorises two actions);
//  3. terminateProcess and providerCommand run their plans (no path needed);
//  4. a path; 5. "~", "~/..." or absolute (relative paths are refused);
//  6. not a protected root (the home folder, any folder above it, "/", the users' and volumes'
//     folders); 7. not system critical; 8. not a symbolic link — each tested on the path as
//     written and with its folders resolved (ActionTargetPath);
//  9. not excluded: the user's excluded paths as they stand when the item runs (the home's
//     settings store, under this process's layout, read again for every item, so an exclusion
//     saved after the scan holds too), in any written form; the item may be neither an excluded
//     folder, nor lie below one, nor hold one (acting on it whole would take the excluded folder
//     with it). Each exclusion binds the folder as written and the one it leads to (links
//     followed, resolved again for every item); the item is tested at its written place and at
//     its real place (ExcludedPathMatcher);
// 10. dispatch by behaviour.
// File operations then walk the written path from "/" without following any link (the home
// folder, resolved once when the executor is made, is the start of the walk), refuse with the link
// sentence when a folder on the way is a link, check that the entry is still the confirmed item
// (the device and inode recorded in the candidate's metadata or in the token, and the size and
// modification time where the scan recorded them), that the copy kept in its place is still
// there with the same content (exact duplicates and similar images, KeptCopyCheck), and act on the
// entry by name inside the folder they opened (renameat2/unlinkat). Nothing swapped in after the
// confirmation or the guards can redirect them.
//
// Messages are shown to people: every message passes through the UTF-8 display form (a name that
// is not valid UTF-8 shows U+FFFD), and none carries a library's own exception text. When the
// audit event cannot be written, the result keeps its status and its message says so.
//
// Copies are interchangeable: the executor keeps no state between calls. All operations run on
// the caller's thread; the control token is the only object shared with other threads.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "CorvaneCore/Actions/ActionAuditStore.hpp"
#include "CorvaneCore/Actions/ActionFileMessages.hpp"
#include "CorvaneCore/Actions/ActionTargetPath.hpp"
#include "CorvaneCore/Actions/ProcessSignalling.hpp"
#include "CorvaneCore/Actions/ProcessTerminationPolicy.hpp"
#include "CorvaneCore/Actions/ProviderCommandPolicy.hpp"
#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Foundation/ScanCancellationToken.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Platform/TrashMoving.hpp"
#include "CorvaneCore/Protection/QuarantineCatalog.hpp"

namespace corvane {

// Confirmation tokens of a batch, by candidate id.
using ConfirmationTokenMap = std::map<std::string, ActionConfirmationToken>;

class ActionExecutor {
public:
    // The platform services the executor acts through. Empty members get the real ones: the
    // freedesktop Trash of the home folder, the process runner, the pidfd signaller.
    struct Services {
        std::shared_ptr<TrashMoving> trash;
        std::shared_ptr<const ProcessRunning> processRunner;
        std::shared_ptr<const ProcessSignalling> processSignaller;
    };

    static constexpr double providerCommandTimeoutSeconds = 300;

    static constexpr const char* cancelledMessage = "Skipped because action execution was cancelled before this item ran.";
    static constexpr const char* workflowRequiredMessage =
        "Skipped because this action requires a supported workflow, not file removal.";
    static constexpr const char* permanentDeleteRefusal = "Permanent delete requires explicit allowPermanentDelete confirmation.";
    static constexpr const char* interactiveWorkflowMessage =
        "This action requires an interactive system workflow that is not executed by the file executor.";
    static constexpr const char* quarantineCatalogueRequiredMessage =
        "Skipped because quarantine needs the quarantine catalogue to record where the item came from.";
    static constexpr const char* auditNotRecordedSentence = " The action could not be recorded in the audit log.";
    static constexpr const char* clearingBehaviourRefusal =
        "Skipped because clearing a folder's contents needs a confirmed moveToTrash or removePermanently action.";
    static constexpr const char* clearingOtherFolderRefusal =
        "Skipped because the folder to clear is not the confirmed item.";
    // Followed by the excluded path in its normal form and a full stop.
    static constexpr const char* excludedPathRefusal = "Skipped because this item is in an excluded path: ";
    static constexpr const char* holdsExcludedPathRefusal = "Skipped because this item holds an excluded path: ";

    // Stores the values; resolves the home folder's links once (a home reached through a link is
    // the start of every path walk). Validates and creates nothing.
    ActionExecutor(std::filesystem::path quarantineDirectory, std::filesystem::path homeDirectory,
                   std::optional<ActionAuditStore> auditStore = std::nullopt,
                   std::optional<QuarantineStore> quarantineStore = std::nullopt,
                   LocalAIProviderCommandPolicy providerCommandPolicy = {},
                   MemoryPressureProcessTerminationPolicy processTerminationPolicy = {}, Services services = {});

    const std::filesystem::path& quarantineDirectory() const { return quarantineDirectory_; }
    const std::filesystem::path& homeDirectory() const { return homeDirectory_; }
    const std::optional<ActionAuditStore>& auditStore() const { return auditStore_; }
    const std::optional<QuarantineStore>& quarantineStore() const { return quarantineStore_; }

    // The confirmation of the candidate as it stands now: ActionConfirmationToken::issue() with
    // the identity of the item at the candidate's path (device and inode, reached without
    // following links) when the candidate's metadata records none. Callers issue tokens here, at
    // the moment the user confirms, so the action can refuse another file put under the same name.
    ActionConfirmationToken issueConfirmationToken(const ScanCandidate& candidate, double ttlSeconds, Date now) const;

    // ---- Execution order (used by batches and by the one-pass selection planner) ----------

    // The rank that orders a candidate in a batch, lower first: highRisk or blocked 900 whatever
    // the behaviour; else by behaviour quarantine 10, disable 20, revokePermission 30, update 40,
    // providerCommand 45, terminateProcess 46, moveToTrash 50 (60 for kind appBundle, so
    // applications go after their support files), removePermanently 70, revealOnly 800,
    // unsupported 850.
    static int actionRank(const ScanCandidate& candidate);

    // The candidates in execution order: a stable sort by rank, then by display name under the
    // current locale's case-insensitive comparison; equal names keep their input order.
    // Reads nothing but the candidates.
    static std::vector<ScanCandidate> executionPlan(std::vector<ScanCandidate> candidates);
    // The same order as positions into `candidates`, for callers that keep their own list. Each
    // name is collated once (a sort key), so long lists sort in one pass of keys.
    static std::vector<std::size_t> executionOrder(const std::vector<const ScanCandidate*>& candidates);

    // ---- Running ---------------------------------------------------------------------------

    // Called on the executing thread as each item of a batch is decided, after its audit event
    // was written, so a caller records its own log item by item too.
    using ItemObserver = std::function<void(const ScanCandidate&, const ActionExecutionResult&)>;

    // Runs the candidates in execution order; before each item waits while the control token is
    // paused, and once it is cancelled gives every remaining item a skipped result (each
    // recorded). Returns exactly one result per candidate, in execution order.
    // Each item's audit event is written as the item is decided (the audit journal), so a batch
    // cut short by the program's end leaves every decided item recorded; the journal is folded
    // into the log every few hundred items, before waiting while paused, and at the end.
    std::vector<ActionExecutionResult> execute(const std::vector<ScanCandidate>& candidates,
                                               const ConfirmationTokenMap& confirmationTokens, bool allowPermanentDelete,
                                               bool allowHighRisk,
                                               const ScanCancellationToken* controlToken = nullptr,
                                               const ItemObserver& onItemDecided = {}) const;

    // One candidate through the guard chain and the dispatch.
    ActionExecutionResult execute(const ScanCandidate& candidate,
                                  const std::optional<ActionConfirmationToken>& confirmationToken,
                                  bool allowPermanentDelete, bool allowHighRisk) const;

    // Moves the candidate's item into `destinationFolder` (created when missing) under its own
    // name, or "<base> <n>.<ext>" (n = 2, 3, ...) when the name is taken. Its own guard chain:
    // not highRisk/blocked, a token redeemed for the candidate, a path, then the path guards.
    ActionExecutionResult moveToFolder(const ScanCandidate& candidate, const std::filesystem::path& destinationFolder,
                                       const std::optional<ActionConfirmationToken>& confirmationToken) const;

    // Moves each direct entry of `folder` to the Trash (or deletes it when `permanently`),
    // leaving symbolic links alone, and returns the counted summary. The same guards as every
    // other action come first, each refusal a recorded skipped result: not highRisk/blocked; a
    // token redeemed for the candidate, whose behaviour is removePermanently when `permanently`
    // and moveToTrash otherwise; `folder` is the candidate's own path; the path guards; the folder
    // is still the confirmed item. Nothing, and nothing recorded, when the folder is missing or its
    // entries cannot be listed.
    std::optional<ActionExecutionResult> clearDirectoryContents(const std::filesystem::path& folder,
                                                                const ScanCandidate& candidate,
                                                                const std::optional<ActionConfirmationToken>& token,
                                                                bool permanently) const;

    struct AuditBatch;

private:
    using Token = std::optional<ActionConfirmationToken>;

    // Folds the batch's journalled audit events into the log; when that fails they stay in the
    // journal, which every reader merges in, so nothing is lost.
    void foldAuditJournal(AuditBatch& batch) const;

    // Builds the result (its message in display form) and appends its audit event; when the event
    // cannot be written the message says so and the status is kept.
    ActionExecutionResult record(const ScanCandidate& candidate, ActionExecutionStatus status, std::string message,
                                 const Token& token) const;

    // The completed result for an item that was gone before this run reached it ("Already cleaned"),
    // marked so that nothing of it is counted as reclaimed.
    ActionExecutionResult alreadyCleaned(const ActionTarget& target, const ScanCandidate& candidate,
                                         const Token& token) const;
    ActionExecutionResult moveToTrash(const ActionTarget& target, const ScanCandidate& candidate, const Token& token) const;
    ActionExecutionResult removePermanently(const ActionTarget& target, const ScanCandidate& candidate,
                                            const Token& token) const;
    ActionExecutionResult quarantine(const ActionTarget& target, const ScanCandidate& candidate, const Token& token) const;
    // Clears the folder named target.name() inside the open `parentFolder`.
    std::optional<ActionExecutionResult> clearContents(int parentFolder, const ActionTarget& target,
                                                       const ScanCandidate& candidate, const Token& token,
                                                       bool permanently) const;
    ActionExecutionResult moveIntoFolder(const ActionTarget& target, const std::filesystem::path& destinationFolder,
                                         const ScanCandidate& candidate, const Token& token) const;
    ActionExecutionResult executeProviderCommand(const ScanCandidate& candidate, const Token& token) const;
    ActionExecutionResult terminateProcess(const ScanCandidate& candidate, const Token& token) const;

    // The refusal of an item the user's exclusions cover (ActionExclusionGuard.cpp), else nothing.
    std::optional<std::string> exclusionRefusal(const ActionTarget& target) const;

    // Moves one entry of an open folder to the Trash; nothing on success, else why not.
    std::optional<FileActionFailure> trashEntry(int folder, const std::filesystem::path& walkPath,
                                                const std::string& name) const;
    // The identity the action must find: the candidate's recorded one, else the token's.
    static std::optional<ItemIdentity> expectedIdentity(const ScanCandidate& candidate, const Token& token);
    // The recorded result for an item the action could not reach: missing ("Already cleaned" when
    // `missingIsDone`, else a failed move), a link on the way, changed, or a system error.
    ActionExecutionResult unreachable(const ActionItemFailure& failure, const ActionTarget& target,
                                      const ScanCandidate& candidate, const Token& token, bool missingIsDone) const;

    std::filesystem::path quarantineDirectory_;
    std::filesystem::path homeDirectory_;
    std::filesystem::path resolvedHome_;
    std::optional<ActionAuditStore> auditStore_;
    std::optional<QuarantineStore> quarantineStore_;
    LocalAIProviderCommandPolicy providerCommandPolicy_;
    MemoryPressureProcessTerminationPolicy processTerminationPolicy_;
    Services services_;
};

} // namespace corvane
