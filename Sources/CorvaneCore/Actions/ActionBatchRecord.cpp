#include "CorvaneCore/Actions/ActionBatchRecord.hpp"

#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <system_error>

#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "CorvaneCore/Foundation/StoreJournal.hpp"
#include "CorvaneCore/Platform/RunningProcesses.hpp"

namespace corvane {

using Batches = std::vector<UnfinishedActionBatch>;

void to_json(Json& json, const UnfinishedActionBatch& batch) {
    json = Json{{"id", batch.id},
                {"name", batch.name},
                {"itemCount", batch.itemCount},
                {"startedAt", dateJson(batch.startedAt)},
                {"processID", batch.processID},
                {"processStartTicks", batch.processStartTicks}};
}

void from_json(const Json& json, UnfinishedActionBatch& batch) {
    if (!json.is_object()) throw CorvaneError("A batch record must be a JSON object.");
    batch.id = requireUUID(json, "id");
    batch.name = requireMember<std::string>(json, "name");
    batch.itemCount = std::max<std::int64_t>(requireMember<std::int64_t>(json, "itemCount"), 0);
    batch.startedAt = requireDate(json, "startedAt");
    batch.processID = requireMember<int>(json, "processID");
    batch.processStartTicks = requireMember<std::uint64_t>(json, "processStartTicks");
}

namespace {

Batches decodeBatches(const Json& json) {
    if (!json.is_array()) throw CorvaneError("The batches in progress must be a JSON array.");
    return json.get<Batches>();
}

// What the journal holds of one batch: the items it reached and those of them it skipped.
struct Reached {
    std::int64_t decided = 0;
    SkippedBatchItems skipped;
};

Reached reachedBy(const std::string& batchID, const StoreJournal::Lines& lines) {
    Reached reached;
    for (const auto& line : lines.lines) {
        try {
            const auto item = parseOutsideJson<Json>(line);
            if (!item.is_object() || item.value("batchID", std::string()) != batchID) continue;
            ++reached.decided;
            if (item.value("status", std::string()) != toString(ActionExecutionStatus::skipped)) continue;
            std::optional<CorvaneModule> module;
            if (const auto found = item.find("module"); found != item.end() && found->is_string()) {
                module = parseCorvaneModule(found->get<std::string>());
            }
            reached.skipped.add(module, item.value("message", std::string()));
        } catch (...) {
            // A line that cannot be read counts for no batch.
        }
    }
    return reached;
}

std::string itemsText(std::int64_t count) { return std::to_string(count) + (count == 1 ? " item" : " items"); }

ActivityEvent stoppedEvent(const UnfinishedActionBatch& batch, std::int64_t decided, Date now) {
    const std::int64_t total = std::max(batch.itemCount, decided);
    const std::int64_t notDone = total - decided;
    const std::string name = batch.name.empty() ? std::string("action(s)") : batch.name;
    ActivityEvent event;
    event.date = now;
    event.type = ActivityEventType::actionCompleted;
    event.message = "A batch of " + std::to_string(total) + " " + name + " stopped before it finished: " +
                    std::to_string(notDone) + " of its " + itemsText(total) + (notDone == 1 ? " was" : " were") +
                    " not done." +
                    (decided > 0 ? " The " + std::to_string(decided) + " it reached " + (decided == 1 ? "is" : "are") +
                                       " recorded."
                                 : std::string());
    event.candidateCount = notDone;
    event.metadata = {{"status", ActionBatchProgressStore::interruptedStatus},
                      {"outcome", ActionBatchProgressStore::interruptedStatus},
                      {"batchID", batch.id},
                      {"batchItemCount", std::to_string(total)},
                      {"batchDecidedCount", std::to_string(decided)},
                      {"batchNotDoneCount", std::to_string(notDone)},
                      {"batchStartedAt", formatISO8601(batch.startedAt)}};
    return event;
}

} // namespace

ActionBatchProgressStore::ActionBatchProgressStore(std::filesystem::path url) : url_(std::move(url)) {}

ActionBatchProgressStore ActionBatchProgressStore::besideActivityLog(const std::filesystem::path& activityURL) {
    return ActionBatchProgressStore(activityURL.parent_path() / fileName);
}

std::vector<UnfinishedActionBatch> ActionBatchProgressStore::load() const {
    return StoreFile::load<Batches>(url_, maximumFileBytes, decodeBatches).value.value_or(Batches{});
}

void ActionBatchProgressStore::begin(const UnfinishedActionBatch& batch) const {
    StoreFile::update<Batches>(url_, maximumFileBytes, decodeBatches, [&](Batches& batches) {
        std::erase_if(batches, [&](const UnfinishedActionBatch& other) { return other.id == batch.id; });
        batches.push_back(batch);
    });
}

void ActionBatchProgressStore::itemDecided(const std::string& batchID, const ScanCandidate& candidate,
                                           const ActionExecutionResult& result) const {
    Json line{{"batchID", batchID}, {"status", toString(result.status)}};
    if (result.status == ActionExecutionStatus::skipped) {
        line["module"] = toString(candidate.module);
        line["message"] = result.message;
    }
    std::string text;
    try {
        text = line.dump();
    } catch (const Json::exception&) {
        throw CorvaneError("The batch's progress could not be encoded.");
    }
    StoreFileLock lock(url_);
    StoreJournal::appendLine(url_, text);
}

void ActionBatchProgressStore::end(const std::string& batchID) const {
    StoreFile::update<Batches>(url_, maximumFileBytes, decodeBatches, [&](Batches& batches) {
        std::erase_if(batches, [&](const UnfinishedActionBatch& batch) { return batch.id == batchID; });
    });
    StoreFileLock lock(url_);
    if (!load().empty()) return;  // another batch still writes its lines
    std::error_code ignored;
    std::filesystem::remove(StoreJournal::pathFor(url_), ignored);
}

std::vector<UnfinishedActionBatch> ActionBatchProgressStore::cutShort(const RunningProcessListing& processes) const {
    Batches batches = load();
    std::erase_if(batches, [&](const UnfinishedActionBatch& batch) {
        const auto process = processes.process(batch.processID);
        return process && process->startTimeTicks == batch.processStartTicks;
    });
    return batches;
}

std::vector<UnfinishedActionBatch> ActionBatchProgressStore::reportCutShort(const ActivityStore& activity,
                                                                            const RunningProcessListing& processes) const {
    const auto cut = cutShort(processes);
    if (cut.empty()) return {};
    const auto lines = StoreJournal::readLines(url_);
    for (const auto& batch : cut) {
        const auto reached = reachedBy(batch.id, lines);
        const Date now = std::chrono::system_clock::now();
        if (auto summary = reached.skipped.summaryEvent(now, std::max(batch.itemCount, reached.decided), batch.name, batch.id)) {
            activity.append(*summary);
        }
        activity.append(stoppedEvent(batch, reached.decided, now));
        end(batch.id);
    }
    return cut;
}

UnfinishedActionBatch ActionBatchProgressStore::forThisProcess(std::string name, std::int64_t itemCount, Date now) {
    UnfinishedActionBatch batch;
    batch.name = std::move(name);
    batch.itemCount = itemCount;
    batch.startedAt = now;
    batch.processID = static_cast<int>(::getpid());
    if (const auto self = ProcRunningProcesses().process(batch.processID)) batch.processStartTicks = self->startTimeTicks;
    return batch;
}

ActionBatchRecorder::ActionBatchRecorder(const ActivityStore& activity, std::string name, std::int64_t itemCount, Date now)
    : activity_(activity),
      progress_(ActionBatchProgressStore::besideActivityLog(activity.url())),
      batch_(ActionBatchProgressStore::forThisProcess(std::move(name), itemCount, now)) {
    try {
        progress_.begin(batch_);
        recorded_ = true;
    } catch (const std::exception&) {
    }
}

void ActionBatchRecorder::itemDecided(const ScanCandidate& candidate, const ActionExecutionResult& result) {
    if (recorded_) {
        try {
            progress_.itemDecided(batch_.id, candidate, result);
        } catch (const std::exception&) {
            // Only the count a cut-short report would give is off by this item.
        }
    }
    if (result.status == ActionExecutionStatus::skipped && SkippedBatchItems::summarizes(batch_.itemCount)) {
        skipped_.add(candidate.module, result.message);
        return;
    }
    activity_.journalAction(candidate, result, batch_.id);
}

void ActionBatchRecorder::finish(Date now) {
    if (recorded_) {
        try {
            progress_.end(batch_.id);
        } catch (const std::exception&) {
        }
        recorded_ = false;
    }
    if (auto summary = skipped_.summaryEvent(now, batch_.itemCount, batch_.name, batch_.id)) activity_.appendToJournal(*summary);
}

} // namespace corvane
