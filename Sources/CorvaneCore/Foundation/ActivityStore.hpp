#pragma once

// The activity log: one JSON array of ActivityEvent, newest first, at most 1,000 events, shared
// by the app and the menu-bar agent (CorvanePaths::defaultActivityURL()).
//
// load() never fails: a missing, oversized (over 4 MiB) or undecodable file gives an empty list.
// Every write holds the log's StoreFileLock around re-read, change and atomic rewrite, so events
// appended at the same time by another process or thread are never lost; a present but
// undecodable or oversized log is moved aside ("activity.json.unreadable-<UTC stamp>") before it
// is replaced. Writes throw FileOperationError (lock, folder, move-aside, write) or CorvaneError
// (encoding); a failed write leaves the previous file intact.
//
// Work that records item by item (a batch of actions) writes each event at once through
// appendToJournal(): one line in the log's journal (StoreJournal), at a cost that does not grow
// with the log. load() merges the journal in; every write of the log, and settle(), folds it into
// the file, so a program killed mid-batch leaves each finished item in the log.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/ActivityEvent.hpp"
#include "CorvaneCore/Foundation/CorvaneRecommendation.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Foundation/SystemSnapshot.hpp"

namespace corvane {

enum class RecommendationLifecycleState { active, dismissed };

// Whose scan a scanCompleted event records, so that another program showing its figures can say
// so: the program ("scannedBy": "app" or "menu") and the modules it covered ("scannedModules",
// their raw values joined by ","). Either is left out when empty, as in logs of earlier builds.
//
// `moduleScan`: one module's own scan rather than the one-pass scan of the computer. Its event is
// that module's ("module": the module, "<Title> scan completed."), and it records no
// "healthScore", since one module's findings never score the computer; logs of earlier builds
// recorded such scans as the one-pass scan's.
struct ScanRecordSource {
    static constexpr std::string_view scannedByKey = "scannedBy";
    static constexpr std::string_view scannedModulesKey = "scannedModules";
    static constexpr std::string_view app = "app";
    static constexpr std::string_view menu = "menu";

    std::string scannedBy;
    std::vector<CorvaneModule> modules;
    std::optional<CorvaneModule> moduleScan;
};

class ActivityStore {
public:
    static constexpr std::int64_t maximumFileBytes = 4'194'304;
    static constexpr std::size_t maximumEvents = 1000;
    // Recommendations recorded per call of recordRecommendations / syncActiveRecommendations.
    static constexpr std::size_t maximumRecordedRecommendations = 20;

    // The "status" of an actionCompleted event whose item was already gone when the action ran
    // (bytes 0); other events hold the ActionExecutionStatus raw value. Readers total only
    // "completed", so older builds read it soundly too.
    static constexpr std::string_view alreadyAbsentStatus = "alreadyAbsent";
    // An item put back from the quarantine: an actionCompleted event with this "behavior" and,
    // when it was put back, this "status" (else "failed"), beside "originalPath".
    static constexpr std::string_view quarantineRestoreBehavior = "quarantineRestore";
    static constexpr std::string_view restoredStatus = "restored";

    using Clock = std::function<Date()>;

    // `clock` dates the events the record operations build (the system clock by default).
    explicit ActivityStore(std::filesystem::path url, Clock clock = {});

    const std::filesystem::path& url() const { return url_; }

    // Newest first by date; events with equal dates keep their order in the file.
    std::vector<ActivityEvent> load() const;

    // Puts the event first, whatever its date, and keeps the newest 1,000.
    void append(const ActivityEvent& event) const;
    // Writes the event at once as one journal line (see above).
    void appendToJournal(const ActivityEvent& event) const;
    // Folds the journal into the file; nothing when there is none.
    void settle() const;

    // One scanCompleted event for the vellScan module. Status "cancelled" (exactly) gives
    // "VellScan cancelled after <completed> of <total> module(s).", any other status
    // "VellScan completed with health score <score>.". For a module's own scan (source.moduleScan)
    // the event is that module's: "<Title> scan cancelled." or "<Title> scan completed.".
    void recordScan(const ScanReport& report, const HealthSummary& health,
                    const std::optional<SystemSnapshot>& beforeSnapshot,
                    const std::optional<SystemSnapshot>& afterSnapshot, const std::string& scanStatus,
                    std::optional<std::int64_t> completedModules = std::nullopt,
                    std::optional<std::int64_t> totalModules = std::nullopt,
                    const ScanRecordSource& source = {}) const;

    // One actionCompleted event: "<name>: <status>. <result message>" with the candidate's
    // module, bytes (completed only, 0 for terminateProcess and for an item already absent) and
    // identifying metadata.
    void recordAction(const ScanCandidate& candidate, const ActionExecutionResult& result) const;
    // The same event through the journal, for a batch that records each item as it completes;
    // with a batch id, the event carries it (metadata "batchID").
    void journalAction(const ScanCandidate& candidate, const ActionExecutionResult& result,
                       std::string_view batchID = {}) const;
    // A batch's outcomes in one locked write: the event of recordAction for each item acted on, in
    // result order (the last ends up first), and one summary for the items skipped
    // (SkippedBatchItems), newest.
    void recordActions(const std::vector<std::pair<ScanCandidate, ActionExecutionResult>>& outcomes) const;
    // One event per result in order, without module, bytes or count; stops at the first error.
    void recordActions(const std::vector<ActionExecutionResult>& results) const;

    // The first 20 recommendations as active, in order; stops at the first error.
    void recordRecommendations(const std::vector<CorvaneRecommendation>& recommendations) const;
    // Those of the first 20 whose id has no recorded state yet, as active.
    void syncActiveRecommendations(const std::vector<CorvaneRecommendation>& recommendations) const;
    void dismissRecommendation(const std::string& id, const std::optional<std::string>& title,
                               std::optional<CorvaneModule> module) const;
    void recordRecommendation(const CorvaneRecommendation& recommendation, RecommendationLifecycleState state) const;
    // The newest recorded state of each recommendation id ("dismissed" exactly, else active).
    std::map<std::string, RecommendationLifecycleState> latestRecommendationStates() const;

    // Replaces the log with an empty list.
    void clear() const;
    // The whole log, newest first, as pretty-printed JSON with sorted keys.
    std::string exportData() const;

    // The snapshot keys of a scan event: prefix + "GeneratedAt", "MemoryPhysicalBytes", ...
    static std::map<std::string, std::string> resourceMetadata(std::string_view prefix, const SystemSnapshot& snapshot);

private:
    // Read-change-write under the lock, with the journal folded in before the change.
    void rewrite(const std::function<void(std::vector<ActivityEvent>&)>& change) const;
    ActivityEvent actionEvent(const ScanCandidate& candidate, const ActionExecutionResult& result,
                              std::string_view batchID = {}) const;
    ActivityEvent newEvent(ActivityEventType type, std::optional<CorvaneModule> module, std::string message,
                           std::int64_t sizeBytes, std::int64_t candidateCount,
                           std::map<std::string, std::string> metadata) const;

    std::filesystem::path url_;
    Clock clock_;
};

} // namespace corvane
