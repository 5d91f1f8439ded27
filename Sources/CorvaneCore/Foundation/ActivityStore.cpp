/*
 * Keeps the activity log as a JSON document with a line journal beside it, and builds the events
 * that scans, actions and recommendations add to it. Reading merges both sources without changing
 * either. Changes to the document go through one locked rewrite that also folds the journal in and
 * caps the number of events, while journaled actions only add a line for a later rewrite to fold.
 * Events are kept newest first, and the lookup of recommendation states depends on that order.
 */
#include "CorvaneCore/Foundation/ActivityStore.hpp"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <utility>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "CorvaneCore/Foundation/StoreJournal.hpp"
#include "CorvaneCore/Foundation/MetadataText.hpp"
#include "CorvaneCore/Foundation/SkippedBatchItems.hpp"

namespace corvane {

namespace {

using Events = std::vector<ActivityEvent>;

// All or nothing: one element that does not decode throws, and no partial list is returned.
Events decodeEvents(const Json& json) {
    if (!json.is_array()) throw CorvaneError("The activity log must be a JSON array.");
    Events events;
    events.reserve(json.size());
    for (const auto& element : json) events.push_back(decodeActivityEvent(element));
    // Dates are stored to the whole second, so ties are common; the stable sort keeps tied events
    // in file order, where later additions were put in front.
    std::stable_sort(events.begin(), events.end(),
                     [](const ActivityEvent& a, const ActivityEvent& b) { return a.date > b.date; });
    return events;
}

// The outcome a log entry records. An item that was already gone has its own value, so that no
// reader, older builds included (they total only "completed"), counts it as reclaimed space.
std::string statusText(const ActionExecutionResult& result) {
    if (result.status == ActionExecutionStatus::completed && result.alreadyAbsent) return std::string(ActivityStore::alreadyAbsentStatus);
    return std::string(toString(result.status));
}

// Builds the sentence shown to the user, such as "Cache: completed. Moved." for a name of "Cache"
// and a message of "Moved.". An absent item reads "already absent" here, while the metadata
// carries the constant from statusText().
std::string actionMessage(const ActionExecutionResult& result) {
    const std::string status = result.status == ActionExecutionStatus::completed && result.alreadyAbsent
                                   ? std::string("already absent")
                                   : statusText(result);
    return result.displayName + ": " + status + ". " + result.message;
}

} // namespace

// An empty clock falls back to the system clock, so newEvent() can call clock_ without checking
// it.
ActivityStore::ActivityStore(std::filesystem::path url, Clock clock)
    : url_(std::move(url)), clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })) {}

std::vector<ActivityEvent> ActivityStore::load() const {
    // The journal first: a fold between the two reads then shows its events twice (told apart by
    // id), never not at all.
    const auto journal = StoreJournal::readEvents<ActivityEvent>(url_, decodeActivityEvent);
    // No lock is held here, so a rewrite may run between the two reads.
    auto document = StoreFile::load<Events>(url_, maximumFileBytes, decodeEvents);
    // A document that gives no value counts as an empty log, and journal events are still
    // returned.
    auto events = document.value.value_or(Events{});
    if (journal.events.empty()) return events;
    StoreJournal::mergeNewestFirst(events, journal.events);
    // Merging can bring in journal events older than some in the document, so the list is sorted
    // again before it is cut; the cut then drops the oldest.
    std::stable_sort(events.begin(), events.end(),
                     [](const ActivityEvent& a, const ActivityEvent& b) { return a.date > b.date; });
    if (events.size() > maximumEvents) events.resize(maximumEvents);
    return events;
}

// The single path by which the document changes. The lock spans reading, changing and writing, so
// two writers cannot each start from the same list and lose the other's events. The change
// function receives the merged list, journal events included, and is expected to put new events at
// the front.
void ActivityStore::rewrite(const std::function<void(Events&)>& change) const {
    StoreFileLock lock(url_);
    const auto journal = StoreJournal::readEvents<ActivityEvent>(url_, decodeActivityEvent);
    auto document = StoreFile::load<Events>(url_, maximumFileBytes, decodeEvents);
    Events events = document.value ? std::move(*document.value) : Events{};
    StoreJournal::mergeNewestFirst(events, journal.events);
    change(events);
    // The cut comes after the change, so new events at the front stay and those at the tail go.
    if (events.size() > maximumEvents) events.resize(maximumEvents);
    // Encoding comes before anything on disk is touched: if it throws, the document and the
    // journal stay as they were.
    const std::string bytes = StoreFile::encodeDocument(Json(events));
    // A document that could not be used is moved out of the way first, so the write below does not
    // replace its content.
    if (document.state == StoreFile::State::unusable) StoreFile::moveAside(url_);
    StoreFile::writeAtomically(url_, bytes);
    // The journal is finished only once the document holds its events. Stopping between the two
    // steps leaves events in both places, which the merge by id resolves; the reverse order could
    // lose them.
    if (journal.present) StoreJournal::finishFold(url_, journal.usable);
}

void ActivityStore::append(const ActivityEvent& event) const {
    rewrite([&](Events& events) { events.insert(events.begin(), event); });
}

// Adds one event without reading or rewriting the document, so the cost does not grow with the
// log. The event shows up in load() at once and moves into the document at the next rewrite.
void ActivityStore::appendToJournal(const ActivityEvent& event) const {
    std::string line;
    try {
        // dump() without an indent gives a single line, with line breaks inside strings escaped,
        // as a journal of one event per line needs. It runs before the lock is taken, so an
        // encoding failure touches no file.
        line = Json(event).dump();
    } catch (const Json::exception&) {
        throw CorvaneError("The activity event could not be encoded.");
    }
    StoreFileLock lock(url_);
    StoreJournal::appendLine(url_, line);
}

// Folds a waiting journal into the document. Without a journal it returns early and leaves the
// document unwritten; otherwise the empty change is enough, since rewrite() does the folding
// itself.
void ActivityStore::settle() const {
    if (!StoreJournal::readLines(url_).present) return;
    rewrite([](Events&) {});
}

// The identifier comes from the event's own default member value, so each call yields a new one,
// and the date is the clock's time at the call rather than that of the action or scan.
ActivityEvent ActivityStore::newEvent(ActivityEventType type, std::optional<CorvaneModule> module, std::string message,
                                      std::int64_t sizeBytes, std::int64_t candidateCount, Metadata metadata) const {
    ActivityEvent event;
    event.date = clock_();
    event.type = type;
    event.module = module;
    event.message = std::move(message);
    event.sizeBytes = sizeBytes;
    event.candidateCount = candidateCount;
    event.metadata = std::move(metadata);
    return event;
}

// Flattens a snapshot into text entries whose keys start with the prefix, so two snapshots can
// share one event: "before" gives "beforeThermalState" and "after" gives "afterThermalState".
Metadata ActivityStore::resourceMetadata(std::string_view prefix, const SystemSnapshot& snapshot) {
    const std::string p(prefix);
    Metadata metadata;
    metadata[p + "GeneratedAt"] = formatISO8601(snapshot.generatedAt);
    metadata[p + "MemoryPhysicalBytes"] = std::to_string(snapshot.memory.physicalBytes);
    metadata[p + "ActiveProcessorCount"] = std::to_string(snapshot.memory.activeProcessorCount);
    // The largest double prints as 309 digits with "%.0f", so 400 characters hold any value with
    // its sign and terminator. The format rounds to whole seconds: 59.7 becomes "60".
    char uptime[400];
    std::snprintf(uptime, sizeof uptime, "%.0f", snapshot.memory.systemUptime);
    metadata[p + "SystemUptimeSeconds"] = uptime;
    metadata[p + "ThermalState"] = snapshot.memory.thermalState;
    metadata[p + "PowerSource"] = snapshot.battery.powerSource;
    metadata[p + "RealtimeMonitorEnabled"] = metadataFlag(snapshot.protection.realtimeMonitorEnabled);
    metadata[p + "RealtimeAvailability"] = std::string(toString(snapshot.protection.realtimeAvailability));
    metadata[p + "BackgroundScanEnabled"] = metadataFlag(snapshot.protection.backgroundScanEnabled);
    metadata[p + "ProtectionThreatCount"] = std::to_string(snapshot.protection.lastThreatCount);
    metadata[p + "NetworkInterfaceCount"] = std::to_string(snapshot.networkInterfaces.size());
    metadata[p + "ActiveNetworkInterfaceCount"] = std::to_string(
        std::count_if(snapshot.networkInterfaces.begin(), snapshot.networkInterfaces.end(),
                      [](const NetworkInterfaceMetric& i) { return i.isActive; }));
    metadata[p + "ConnectedDeviceCount"] = std::to_string(snapshot.connectedDevices.size());
    metadata[p + "ExternalVolumeCount"] = std::to_string(
        std::count_if(snapshot.connectedDevices.begin(), snapshot.connectedDevices.end(),
                      [](const ConnectedDeviceMetric& d) { return d.kind == ConnectedDeviceKind::externalVolume; }));
    // Battery values that were not measured leave their keys out, so a reader can tell unknown
    // from zero or false.
    if (snapshot.battery.percent) metadata[p + "BatteryPercent"] = std::to_string(*snapshot.battery.percent);
    if (snapshot.battery.isCharging) metadata[p + "BatteryCharging"] = metadataFlag(*snapshot.battery.isCharging);
    return metadata;
}

// Logs one scan as one event: the counts come from the report's candidates, the event size is the
// reclaimable total, and snapshots that are present add their entries under "before" and "after".
void ActivityStore::recordScan(const ScanReport& report, const HealthSummary& health,
                               const std::optional<SystemSnapshot>& beforeSnapshot,
                               const std::optional<SystemSnapshot>& afterSnapshot, const std::string& scanStatus,
                               std::optional<std::int64_t> completedModules,
                               std::optional<std::int64_t> totalModules, const ScanRecordSource& source) const {
    const auto& candidates = report.candidates;
    const auto threats = std::count_if(candidates.begin(), candidates.end(),
                                       [](const ScanCandidate& c) { return c.kind == CandidateKind::malwareThreat; });
    const auto updates = std::count_if(candidates.begin(), candidates.end(),
                                       [](const ScanCandidate& c) { return c.behavior == RemovalBehavior::update; });
    const auto tasks = std::count_if(candidates.begin(), candidates.end(),
                                     [](const ScanCandidate& c) { return c.kind == CandidateKind::maintenanceTask; });
    const auto reclaimable = report.totalReclaimableBytes();

    const bool cancelled = scanStatus == "cancelled";
    Metadata metadata{
        {"scanStatus", scanStatus},
        {"safeDefaultBytes", std::to_string(report.safeDefaultBytes())},
        {"totalReclaimableBytes", std::to_string(reclaimable)},
        {"issueCount", std::to_string(report.issues.size())},
        {"threatCount", std::to_string(threats)},
        {"updateCount", std::to_string(updates)},
        {"maintenanceTaskCount", std::to_string(tasks)},
    };
    // Health figures are recorded only for a full scan; a scan of a single module leaves both keys
    // out.
    if (!source.moduleScan) {
        metadata["healthScore"] = std::to_string(health.score);
        metadata["primaryHealthReason"] = health.reasons.empty() ? std::string() : health.reasons.front();
    }
    if (completedModules) metadata["completedModules"] = std::to_string(*completedModules);
    if (totalModules) metadata["totalModules"] = std::to_string(*totalModules);
    if (!source.scannedBy.empty()) metadata[std::string(ScanRecordSource::scannedByKey)] = source.scannedBy;
    if (!source.modules.empty()) {
        std::string modules;
        // The separator is chosen while the text is still empty for the first module, so two
        // modules give "a,b" with no leading comma.
        for (const auto module : source.modules) modules += (modules.empty() ? "" : ",") + std::string(toString(module));
        metadata[std::string(ScanRecordSource::scannedModulesKey)] = modules;
    }
    // The array holds pointers so that the snapshots are not copied.
    const std::pair<const char*, const std::optional<SystemSnapshot>*> snapshots[] = {{"before", &beforeSnapshot},
                                                                                       {"after", &afterSnapshot}};
    for (const auto& [prefix, snapshot] : snapshots) {
        if (!*snapshot) continue;
        if (const auto& storage = (*snapshot)->storage) {
            metadata[std::string(prefix) + "AvailableBytes"] = std::to_string(storage->availableBytes);
            metadata[std::string(prefix) + "FreeBytes"] = std::to_string(storage->freeBytes);
        }
        // merge() keeps entries that already exist, so a resource key can never replace one set
        // above.
        metadata.merge(resourceMetadata(prefix, **snapshot));
    }

    std::string message;
    if (source.moduleScan) {
        message = std::string(title(*source.moduleScan)) + (cancelled ? " scan cancelled." : " scan completed.");
    } else {
        // Counts that were not given read as 0 in this sentence although their metadata keys are
        // absent. With 2 and 5 it says "cancelled after 2 of 5 module(s).".
        message = cancelled ? "VellScan cancelled after " + std::to_string(completedModules.value_or(0)) + " of " +
                                  std::to_string(totalModules.value_or(0)) + " module(s)."
                            : "VellScan completed with health score " + std::to_string(health.score) + ".";
    }
    append(newEvent(ActivityEventType::scanCompleted, source.moduleScan.value_or(CorvaneModule::vellScan), message,
                    reclaimable, static_cast<std::int64_t>(candidates.size()), std::move(metadata)));
}

void ActivityStore::recordAction(const ScanCandidate& candidate, const ActionExecutionResult& result) const {
    append(actionEvent(candidate, result));
}

// Builds the same event as recordAction(), plus the batch id, but sends it to the journal instead
// of rewriting the document.
void ActivityStore::journalAction(const ScanCandidate& candidate, const ActionExecutionResult& result,
                                  std::string_view batchID) const {
    appendToJournal(actionEvent(candidate, result, batchID));
}

// Records a whole batch in one rewrite, so its events enter the document together. When the batch
// size calls for a summary, skipped items get no event of their own and are gathered into one. For
// example, A completed, B skipped and C failed are then stored as summary, C, A.
void ActivityStore::recordActions(const std::vector<std::pair<ScanCandidate, ActionExecutionResult>>& outcomes) const {
    if (outcomes.empty()) return;
    Events recorded;
    recorded.reserve(outcomes.size());
    const bool summarized = SkippedBatchItems::summarizes(static_cast<std::int64_t>(outcomes.size()));
    const auto ownEvent = [&](const ActionExecutionResult& result) {
        return !summarized || result.status != ActionExecutionStatus::skipped;
    };
    SkippedBatchItems skipped;
    for (const auto& [candidate, result] : outcomes) {
        if (!ownEvent(result)) skipped.add(candidate.module, result.message);
    }
    // Walking backwards puts the last outcome first, matching the newest-first order of the log.
    for (auto outcome = outcomes.rbegin(); outcome != outcomes.rend(); ++outcome) {
        if (ownEvent(outcome->second)) recorded.push_back(actionEvent(outcome->first, outcome->second));
    }
    if (auto summary = skipped.summaryEvent(clock_(), static_cast<std::int64_t>(outcomes.size()), {}, {})) {
        recorded.insert(recorded.begin(), std::move(*summary));
    }
    rewrite([&](Events& events) { events.insert(events.begin(), recorded.begin(), recorded.end()); });
}

ActivityEvent ActivityStore::actionEvent(const ScanCandidate& candidate, const ActionExecutionResult& result,
                                         std::string_view batchID) const {
    // Bytes count only for a completed action that really removed something: a 4096-byte
    // reclaimable item logs 4096 when completed, but 0 when failed, skipped or already absent.
    // Ending a process never counts.
    const bool countsBytes = result.status == ActionExecutionStatus::completed && !result.alreadyAbsent &&
                             candidate.behavior != RemovalBehavior::terminateProcess;
    Metadata metadata{
        {"candidateID", asciiUppercased(result.candidateID)},
        {"candidateStableKey", candidate.stableKey()},
        {"status", statusText(result)},
        {"kind", std::string(toString(candidate.kind))},
        {"behavior", std::string(toString(candidate.behavior))},
        {"safety", std::string(toString(candidate.safety))},
    };
    if (!batchID.empty()) metadata["batchID"] = std::string(batchID);
    // What acting freed: a name whose file keeps another name frees nothing.
    return newEvent(ActivityEventType::actionCompleted, candidate.module, actionMessage(result),
                    countsBytes ? reclaimableBytes(candidate) : 0, 1, std::move(metadata));
}

// Without candidates there is no module, kind or size to record, so those stay absent or 0. Each
// result is a separate rewrite, and the last one ends up in front.
void ActivityStore::recordActions(const std::vector<ActionExecutionResult>& results) const {
    for (const auto& result : results) {
        Metadata metadata{{"candidateID", asciiUppercased(result.candidateID)}, {"status", statusText(result)}};
        append(newEvent(ActivityEventType::actionCompleted, std::nullopt, actionMessage(result), 0, 0,
                        std::move(metadata)));
    }
}

// The "recommendationID" and "state" entries are what latestRecommendationStates() reads back, so
// their keys and values must stay in step with it. Any state other than dismissed is written as
// "active".
void ActivityStore::recordRecommendation(const CorvaneRecommendation& recommendation,
                                         RecommendationLifecycleState state) const {
    Metadata metadata{
        {"recommendationID", recommendation.id},
        {"title", recommendation.title},
        {"detail", recommendation.detail},
        {"actionTitle", recommendation.actionTitle},
        {"impact", std::to_string(rawValue(recommendation.impact))},
        {"effort", std::to_string(rawValue(recommendation.effort))},
        {"source", recommendation.source},
        {"state", state == RecommendationLifecycleState::dismissed ? "dismissed" : "active"},
    };
    append(newEvent(ActivityEventType::recommendation, recommendation.module, recommendation.title, 0, 0,
                    std::move(metadata)));
}

// Records the first entries up to the limit whether or not they were logged before, unlike
// syncActiveRecommendations().
void ActivityStore::recordRecommendations(const std::vector<CorvaneRecommendation>& recommendations) const {
    const auto count = std::min(recommendations.size(), maximumRecordedRecommendations);
    for (std::size_t i = 0; i < count; ++i) {
        recordRecommendation(recommendations[i], RecommendationLifecycleState::active);
    }
}

std::map<std::string, RecommendationLifecycleState> ActivityStore::latestRecommendationStates() const {
    std::map<std::string, RecommendationLifecycleState> states;
    for (const auto& event : load()) {
        if (event.type != ActivityEventType::recommendation) continue;
        const auto id = event.metadata.find("recommendationID");
        if (id == event.metadata.end()) continue;
        const auto state = event.metadata.find("state");
        const bool dismissed = state != event.metadata.end() && state->second == "dismissed";
        // emplace() keeps the first entry for an id, and load() returns newest first, so the
        // latest state wins: active at 9:00 and dismissed at 10:00 gives dismissed. An event
        // without a "state" entry counts as active.
        states.emplace(id->second,
                       dismissed ? RecommendationLifecycleState::dismissed : RecommendationLifecycleState::active);
    }
    return states;
}

// Logs only recommendations the log does not know yet. A dismissed one is known too, so it is not
// made active again while its event remains in the capped log. The limit applies to positions in
// the list, so known entries use up places as well.
void ActivityStore::syncActiveRecommendations(const std::vector<CorvaneRecommendation>& recommendations) const {
    const auto states = latestRecommendationStates();
    const auto count = std::min(recommendations.size(), maximumRecordedRecommendations);
    for (std::size_t i = 0; i < count; ++i) {
        if (states.count(recommendations[i].id)) continue;
        recordRecommendation(recommendations[i], RecommendationLifecycleState::active);
    }
}

// Without a title the id stands in for it: "r1" is stored with the title "r1" and the message
// "Dismissed recommendation r1".
void ActivityStore::dismissRecommendation(const std::string& id, const std::optional<std::string>& title,
                                          std::optional<CorvaneModule> module) const {
    Metadata metadata{{"recommendationID", id}, {"title", title.value_or(id)}, {"state", "dismissed"}};
    append(newEvent(ActivityEventType::recommendation, module, title ? *title : "Dismissed recommendation " + id, 0, 0,
                    std::move(metadata)));
}

// The change runs after the journal is merged in, so journaled events are dropped along with the
// document's and do not return on the next load.
void ActivityStore::clear() const {
    rewrite([](Events& events) { events.clear(); });
}

// Exports through load(), so events still waiting in the journal are included, in the same
// encoding the document uses.
std::string ActivityStore::exportData() const { return StoreFile::encodeDocument(Json(load())); }

} // namespace corvane
