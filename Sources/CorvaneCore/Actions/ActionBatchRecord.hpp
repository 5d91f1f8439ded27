#pragma once

// A batch of actions on its way into the activity log, so that skipped work never crowds out
// what was done and a batch cut short is told at the next start.
//
// ActionBatchRecorder keeps a running batch's record: each item acted on (completed, failed,
// already gone) goes into the activity log the moment it is decided (journalled, with the batch's
// id as metadata "batchID"); the items skipped are counted for the batch's one summary event
// (SkippedBatchItems), written when the batch ends. The action audit keeps every item either way.
//
// ActionBatchProgressStore ("action-batches-in-progress.json" beside the activity log) holds a
// record of each batch begun and not yet ended: its id, what the app said it ran, its item count,
// when it began and the process running it (pid and start time, so a batch still running in
// another program is not taken for one cut short). Each decided item appends one line to the
// store's journal (StoreJournal: its status, and for a skipped item its module and refusal), so
// what a batch reached survives the program being killed, at a cost per item that does not grow
// with the batch. reportCutShort() is the start-up half: for each batch whose process is gone it
// writes, once, the summary of what it skipped and one event saying the batch stopped and how
// many of its items were not done, then forgets the record.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Foundation/SkippedBatchItems.hpp"

namespace corvane {

class ActivityStore;
class RunningProcessListing;

struct UnfinishedActionBatch {
    std::string id = makeUUID();
    std::string name;  // what the app said it ran ("clean cleanup action(s)")
    std::int64_t itemCount = 0;
    Date startedAt{};
    int processID = 0;
    std::uint64_t processStartTicks = 0;

    bool operator==(const UnfinishedActionBatch&) const = default;
};

void to_json(Json& json, const UnfinishedActionBatch& batch);
void from_json(const Json& json, UnfinishedActionBatch& batch);

class ActionBatchProgressStore {
public:
    static constexpr std::int64_t maximumFileBytes = 1024 * 1024;
    static constexpr const char* fileName = "action-batches-in-progress.json";
    // The "outcome" and "status" of the event that tells a batch cut short.
    static constexpr const char* interruptedStatus = "interrupted";

    explicit ActionBatchProgressStore(std::filesystem::path url);
    // The store of the support folder that holds `activityURL`.
    static ActionBatchProgressStore besideActivityLog(const std::filesystem::path& activityURL);

    const std::filesystem::path& url() const { return url_; }

    // Never throws: a missing or unreadable file gives no records.
    std::vector<UnfinishedActionBatch> load() const;
    // These throw FileOperationError or CorvaneError when they cannot write.
    void begin(const UnfinishedActionBatch& batch) const;
    void itemDecided(const std::string& batchID, const ScanCandidate& candidate, const ActionExecutionResult& result) const;
    // Forgets the batch and, once no batch is left, the journal's lines.
    void end(const std::string& batchID) const;

    // The records whose process is no longer running (its pid gone or now another process's).
    std::vector<UnfinishedActionBatch> cutShort(const RunningProcessListing& processes) const;
    // The start-up report (see above); returns the batches told. Throws what the writes throw;
    // a batch whose events could not be written stays recorded for the next start.
    std::vector<UnfinishedActionBatch> reportCutShort(const ActivityStore& activity,
                                                      const RunningProcessListing& processes) const;

    // A record for a batch this process is about to run.
    static UnfinishedActionBatch forThisProcess(std::string name, std::int64_t itemCount, Date now);

private:
    std::filesystem::path url_;
};

class ActionBatchRecorder {
public:
    // Begins the batch's record beside `activity`'s log. A record that cannot be written costs
    // only the start-up report; the batch runs and records its items all the same.
    ActionBatchRecorder(const ActivityStore& activity, std::string name, std::int64_t itemCount, Date now);

    const std::string& batchID() const { return batch_.id; }

    // Called as each item is decided. Throws what the activity journal's write throws.
    void itemDecided(const ScanCandidate& candidate, const ActionExecutionResult& result);
    // Writes the skipped items' summary into the activity journal and ends the record. Throws
    // what that write throws; the record is ended first, so a failed summary is not told again
    // as a batch cut short.
    void finish(Date now);

private:
    const ActivityStore& activity_;
    ActionBatchProgressStore progress_;
    UnfinishedActionBatch batch_;
    SkippedBatchItems skipped_;
    bool recorded_ = false;  // the record was begun
};

} // namespace corvane
