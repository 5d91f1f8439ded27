#include "CorvaneCore/Actions/ActionAuditStore.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "CorvaneCore/Foundation/StoreJournal.hpp"

namespace corvane {

namespace {

std::vector<ActionAuditEvent> decodeEvents(const Json& json) {
    if (!json.is_array()) throw CorvaneError("The action audit log must be a JSON array.");
    return json.get<std::vector<ActionAuditEvent>>();
}

StoreFile::Document<std::vector<ActionAuditEvent>> loadDocument(const std::filesystem::path& url) {
    auto document = StoreFile::load<std::vector<ActionAuditEvent>>(url, ActionAuditStore::maximumFileBytes, decodeEvents);
    if (document.value) {
        std::stable_sort(document.value->begin(), document.value->end(),
                         [](const ActionAuditEvent& a, const ActionAuditEvent& b) { return a.date > b.date; });
    }
    return document;
}

ActionAuditEvent decodeEvent(const Json& json) { return json.get<ActionAuditEvent>(); }

void sortNewestFirst(std::vector<ActionAuditEvent>& events) {
    std::stable_sort(events.begin(), events.end(),
                     [](const ActionAuditEvent& a, const ActionAuditEvent& b) { return a.date > b.date; });
}

} // namespace

ActionAuditStore::ActionAuditStore(std::filesystem::path url) : url_(std::move(url)) {}

std::vector<ActionAuditEvent> ActionAuditStore::load() const {
    // The journal first: a fold between the two reads then shows its events twice (told apart
    // by id), never not at all.
    const auto journal = StoreJournal::readEvents<ActionAuditEvent>(url_, decodeEvent);
    auto document = loadDocument(url_);
    auto events = document.value.value_or(std::vector<ActionAuditEvent>{});
    if (journal.events.empty()) return events;
    StoreJournal::mergeNewestFirst(events, journal.events);
    sortNewestFirst(events);
    if (events.size() > maximumEvents) events.resize(maximumEvents);
    return events;
}

void ActionAuditStore::appendToJournal(const ActionAuditEvent& event) const {
    std::string line;
    try {
        line = Json(event).dump();
    } catch (const Json::exception&) {
        throw CorvaneError("The audit event could not be encoded.");
    }
    StoreFileLock lock(url_);
    StoreJournal::appendLine(url_, line);
}

void ActionAuditStore::settle() const {
    if (!StoreJournal::readLines(url_).present) return;
    append(std::vector<ActionAuditEvent>{});
}

void ActionAuditStore::append(const ActionAuditEvent& event) const { append(std::vector<ActionAuditEvent>{event}); }

void ActionAuditStore::append(const std::vector<ActionAuditEvent>& newestFirst) const {
    StoreFileLock lock(url_);
    const auto journal = StoreJournal::readEvents<ActionAuditEvent>(url_, decodeEvent);
    if (newestFirst.empty() && !journal.present) return;
    auto document = loadDocument(url_);
    auto events = document.value.value_or(std::vector<ActionAuditEvent>{});
    // What the journal holds happened before these events.
    StoreJournal::mergeNewestFirst(events, journal.events);
    events.insert(events.begin(), newestFirst.begin(), newestFirst.end());
    if (events.size() > maximumEvents) events.resize(maximumEvents);
    auto bytes = StoreFile::encodeDocument(Json(events));
    if (document.state == StoreFile::State::unusable) StoreFile::moveAside(url_);
    StoreFile::writeAtomically(url_, bytes);
    if (journal.present) StoreJournal::finishFold(url_, journal.usable);
}

} // namespace corvane
