#include "CorvaneCore/Actions/ActionExecutor.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/Utf8Decoding.hpp"
#include "CorvaneCore/Platform/Trash.hpp"

namespace corvane {
namespace fs = std::filesystem;

namespace {

bool needsConfirmationToken(RemovalBehavior behavior) {
    switch (behavior) {
    case RemovalBehavior::moveToTrash:
    case RemovalBehavior::removePermanently:
    case RemovalBehavior::quarantine:
    case RemovalBehavior::disable:
    case RemovalBehavior::update:
    case RemovalBehavior::providerCommand:
    case RemovalBehavior::terminateProcess: return true;
    case RemovalBehavior::revokePermission:
    case RemovalBehavior::revealOnly:
    case RemovalBehavior::unsupported: return false;
    }
    return true;
}

std::string safetyRefusal(SafetyClassification safety) {
    return "Skipped because safety classification is " + std::string(toString(safety)) + ".";
}

Date now() { return std::chrono::system_clock::now(); }

// A batch journals each item's audit event as it is decided (one appended line each, so a long
// batch stays linear) and folds the journal into the log, a rewrite of the whole log, once per
// this many items, so the journal stays short.
constexpr std::size_t kAuditFoldEvents = 512;

} // namespace

// The batch this thread is running and how many events it journalled since the last fold.
struct ActionExecutor::AuditBatch {
    const ActionExecutor* executor = nullptr;
    std::size_t journalled = 0;
};

namespace {
thread_local ActionExecutor::AuditBatch* activeAuditBatch = nullptr;
} // namespace

void ActionExecutor::foldAuditJournal(AuditBatch& batch) const {
    if (batch.journalled == 0 || !auditStore_) return;
    batch.journalled = 0;
    try {
        auditStore_->settle();
    } catch (...) {
        // The events stay in the journal, where every load finds them; the next write folds them.
    }
}

ActionExecutor::ActionExecutor(fs::path quarantineDirectory, fs::path homeDirectory,
                               std::optional<ActionAuditStore> auditStore, std::optional<QuarantineStore> quarantineStore,
                               LocalAIProviderCommandPolicy providerCommandPolicy,
                               MemoryPressureProcessTerminationPolicy processTerminationPolicy, Services services)
    : quarantineDirectory_(std::move(quarantineDirectory)),
      homeDirectory_(std::move(homeDirectory)),
      resolvedHome_(ActionTargetPath::resolvedHome(homeDirectory_)),
      auditStore_(std::move(auditStore)),
      quarantineStore_(std::move(quarantineStore)),
      providerCommandPolicy_(std::move(providerCommandPolicy)),
      processTerminationPolicy_(std::move(processTerminationPolicy)),
      services_(std::move(services)) {
    if (!services_.trash) services_.trash = std::make_shared<Trash>(homeDirectory_);
    if (!services_.processRunner) services_.processRunner = std::make_shared<ProcessRunner>();
    if (!services_.processSignaller) services_.processSignaller = std::make_shared<PidfdProcessSignaller>();
}

ActionConfirmationToken ActionExecutor::issueConfirmationToken(const ScanCandidate& candidate, double ttlSeconds,
                                                               Date now) const {
    std::optional<ItemIdentity> observed;
    if (candidate.path && !recordedItemIdentity(candidate)) {
        observed = ActionTargetPath::currentIdentity(*candidate.path, homeDirectory_, resolvedHome_);
    }
    return ActionConfirmationToken::issue(candidate, ttlSeconds, now, observed);
}

int ActionExecutor::actionRank(const ScanCandidate& candidate) {
    if (candidate.safety == SafetyClassification::highRisk || candidate.safety == SafetyClassification::blocked) return 900;
    switch (candidate.behavior) {
    case RemovalBehavior::quarantine: return 10;
    case RemovalBehavior::disable: return 20;
    case RemovalBehavior::revokePermission: return 30;
    case RemovalBehavior::update: return 40;
    case RemovalBehavior::providerCommand: return 45;
    case RemovalBehavior::terminateProcess: return 46;
    case RemovalBehavior::moveToTrash: return candidate.kind == CandidateKind::appBundle ? 60 : 50;
    case RemovalBehavior::removePermanently: return 70;
    case RemovalBehavior::revealOnly: return 800;
    case RemovalBehavior::unsupported: return 850;
    }
    return 850;
}

std::vector<std::size_t> ActionExecutor::executionOrder(const std::vector<const ScanCandidate*>& candidates) {
    const LocaleCollator collator(icu::Locale::getDefault(), LocaleCollator::Sensitivity::ignoreCase);
    struct Entry {
        int rank;
        std::string key;
        std::size_t position;
    };
    std::vector<Entry> entries;
    entries.reserve(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        entries.push_back({actionRank(*candidates[i]), collator.sortKey(candidates[i]->displayName), i});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.key < b.key;
    });
    std::vector<std::size_t> order;
    order.reserve(entries.size());
    for (const auto& entry : entries) order.push_back(entry.position);
    return order;
}

std::vector<ScanCandidate> ActionExecutor::executionPlan(std::vector<ScanCandidate> candidates) {
    std::vector<const ScanCandidate*> pointers;
    pointers.reserve(candidates.size());
    for (const auto& candidate : candidates) pointers.push_back(&candidate);
    std::vector<ScanCandidate> plan;
    plan.reserve(candidates.size());
    for (const std::size_t position : executionOrder(pointers)) plan.push_back(std::move(candidates[position]));
    return plan;
}

ActionExecutionResult ActionExecutor::record(const ScanCandidate& candidate, ActionExecutionStatus status,
                                             std::string message, const Token& token) const {
    ActionExecutionResult result;
    result.id = makeUUID();
    result.candidateID = candidate.id;
    result.displayName = candidate.displayName;
    result.status = status;
    // Paths and names in messages may hold bytes that are not UTF-8; people see U+FFFD there.
    result.message = decodeUtf8Replacing(message);
    if (auditStore_) {
        auto event = ActionAuditEvent::record(candidate, status, result.message,
                                              token ? std::optional<std::string>(token->id) : std::nullopt);
        const bool inBatch = activeAuditBatch != nullptr && activeAuditBatch->executor == this;
        try {
            if (inBatch) {
                auditStore_->appendToJournal(event);
                ++activeAuditBatch->journalled;
            } else {
                auditStore_->append(event);
            }
        } catch (...) {
            // A failing audit log never stops a batch or changes what happened, but the result
            // must not read as if it had been recorded.
            result.message += auditNotRecordedSentence;
        }
    }
    return result;
}

std::vector<ActionExecutionResult> ActionExecutor::execute(const std::vector<ScanCandidate>& candidates,
                                                           const ConfirmationTokenMap& confirmationTokens,
                                                           bool allowPermanentDelete, bool allowHighRisk,
                                                           const ScanCancellationToken* controlToken,
                                                           const ItemObserver& onItemDecided) const {
    std::vector<ActionExecutionResult> results;
    results.reserve(candidates.size());
    AuditBatch batch;
    batch.executor = this;
    struct ActiveBatch { // this thread's batch for the run, also when an item throws
        AuditBatch* previous;
        explicit ActiveBatch(AuditBatch* batch) : previous(std::exchange(activeAuditBatch, batch)) {}
        ~ActiveBatch() { activeAuditBatch = previous; }
    } active(&batch);
    for (const auto& candidate : executionPlan(candidates)) {
        Token token;
        if (const auto entry = confirmationTokens.find(candidate.id); entry != confirmationTokens.end()) token = entry->second;
        if (controlToken != nullptr && controlToken->isPaused()) foldAuditJournal(batch);
        if (controlToken != nullptr && !controlToken->waitIfPaused()) {
            results.push_back(record(candidate, ActionExecutionStatus::skipped, cancelledMessage, token));
        } else {
            results.push_back(execute(candidate, token, allowPermanentDelete, allowHighRisk));
        }
        if (onItemDecided) {
            try {
                onItemDecided(candidate, results.back());
            } catch (...) {
                // The observer's own record; the batch goes on as the executor never throws.
            }
        }
        if (batch.journalled >= kAuditFoldEvents) foldAuditJournal(batch);
    }
    foldAuditJournal(batch);
    return results;
}

ActionExecutionResult ActionExecutor::execute(const ScanCandidate& candidate, const Token& token,
                                              bool allowPermanentDelete, bool allowHighRisk) const {
    const auto skip = [&](std::string message) {
        return record(candidate, ActionExecutionStatus::skipped, std::move(message), token);
    };

    if (candidate.safety == SafetyClassification::blocked ||
        (candidate.safety == SafetyClassification::highRisk && !allowHighRisk)) {
        return skip(safetyRefusal(candidate.safety));
    }
    if (needsConfirmationToken(candidate.behavior) && !(token && token->redeem(candidate, now()))) {
        return skip("Skipped because a fresh confirmation token is required for " +
                    std::string(toString(candidate.behavior)) + ".");
    }
    if (candidate.behavior == RemovalBehavior::terminateProcess) return terminateProcess(candidate, token);
    if (candidate.behavior == RemovalBehavior::providerCommand) return executeProviderCommand(candidate, token);
    if (!candidate.path) return skip(workflowRequiredMessage);

    const auto target = ActionTargetPath::resolve(*candidate.path, homeDirectory_, resolvedHome_);
    if (!target) return skip(std::string(ActionTargetPath::relativePathRefusal));
    if (auto refusal = ActionTargetPath::refusal(*target, homeDirectory_, resolvedHome_)) return skip(std::move(*refusal));
    if (auto refusal = exclusionRefusal(*target)) return skip(std::move(*refusal));

    switch (candidate.behavior) {
    case RemovalBehavior::moveToTrash: return moveToTrash(*target, candidate, token);
    case RemovalBehavior::removePermanently:
        if (!allowPermanentDelete) return skip(permanentDeleteRefusal);
        return removePermanently(*target, candidate, token);
    case RemovalBehavior::quarantine: return quarantine(*target, candidate, token);
    default: return skip(interactiveWorkflowMessage);
    }
}

ActionExecutionResult ActionExecutor::moveToFolder(const ScanCandidate& candidate, const fs::path& destinationFolder,
                                                   const Token& token) const {
    const auto skip = [&](std::string message) {
        return record(candidate, ActionExecutionStatus::skipped, std::move(message), token);
    };
    if (candidate.safety == SafetyClassification::highRisk || candidate.safety == SafetyClassification::blocked) {
        return skip(safetyRefusal(candidate.safety));
    }
    if (!(token && token->redeem(candidate, now()))) {
        return skip("Skipped because moving files requires a fresh confirmation token.");
    }
    if (!candidate.path) return skip("Skipped because this action requires a file path.");
    const auto target = ActionTargetPath::resolve(*candidate.path, homeDirectory_, resolvedHome_);
    if (!target) return skip(std::string(ActionTargetPath::relativePathRefusal));
    if (auto refusal = ActionTargetPath::refusal(*target, homeDirectory_, resolvedHome_)) return skip(std::move(*refusal));
    if (auto refusal = exclusionRefusal(*target)) return skip(std::move(*refusal));
    return moveIntoFolder(*target, destinationFolder, candidate, token);
}

std::optional<ActionExecutionResult> ActionExecutor::clearDirectoryContents(const fs::path& folder,
                                                                            const ScanCandidate& candidate,
                                                                            const Token& token, bool permanently) const {
    const auto skip = [&](std::string message) {
        return record(candidate, ActionExecutionStatus::skipped, std::move(message), token);
    };
    if (candidate.safety == SafetyClassification::highRisk || candidate.safety == SafetyClassification::blocked) {
        return skip(safetyRefusal(candidate.safety));
    }
    if (!(token && token->redeem(candidate, now()))) {
        return skip("Skipped because a fresh confirmation token is required for " +
                    std::string(toString(candidate.behavior)) + ".");
    }
    const auto confirmedBehaviour = permanently ? RemovalBehavior::removePermanently : RemovalBehavior::moveToTrash;
    if (candidate.behavior != confirmedBehaviour) return skip(clearingBehaviourRefusal);
    if (!candidate.path) return skip(workflowRequiredMessage);
    const auto target = ActionTargetPath::resolve(folder.string(), homeDirectory_, resolvedHome_);
    if (!target) return skip(std::string(ActionTargetPath::relativePathRefusal));
    const auto confirmed = ActionTargetPath::resolve(*candidate.path, homeDirectory_, resolvedHome_);
    if (!confirmed || confirmed->walkPath != target->walkPath) return skip(clearingOtherFolderRefusal);
    if (auto refusal = ActionTargetPath::refusal(*target, homeDirectory_, resolvedHome_)) return skip(std::move(*refusal));
    if (auto refusal = exclusionRefusal(*target)) return skip(std::move(*refusal));

    auto opened = ActionTargetPath::open(*target, expectedIdentity(candidate, token));
    if (const auto* failure = std::get_if<ActionItemFailure>(&opened)) {
        if (failure->absence == ActionItemAbsence::missing) return std::nullopt;
        if (failure->absence == ActionItemAbsence::symbolicLink) return skip(std::string(ActionTargetPath::symbolicLinkRefusal));
        if (failure->absence == ActionItemAbsence::changed) return skip(std::string(ActionTargetPath::changedRefusal(*failure)));
        return std::nullopt;
    }
    return clearContents(std::get<OpenedActionItem>(opened).folder.get(), *target, candidate, token, permanently);
}

} // namespace corvane
