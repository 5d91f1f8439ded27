#include "CorvaneCore/Actions/ActionAuditStore.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/StoreFile.hpp"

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

} // namespace

ActionAuditStore::ActionAuditStore(std::filesystem::path url) : url_(std::move(url)) {}

std::vector<ActionAuditEvent> ActionAuditStore::load() const {
    auto document = loadDocument(url_);
    return document.value.value_or(std::vector<ActionAuditEvent>{});
}

void ActionAuditStore::append(const ActionAuditEvent& event) const { append(std::vector<ActionAuditEvent>{event}); }

void ActionAuditStore::append(const std::vector<ActionAuditEvent>& newestFirst) const {
    if (newestFirst.empty()) return;
    StoreFileLock lock(url_);
    auto document = loadDocument(url_);
    auto events = document.value.value_or(std::vector<ActionAuditEvent>{});
    events.insert(events.begin(), newestFirst.begin(), newestFirst.end());
    if (events.size() > maximumEvents) events.resize(maximumEvents);
    auto bytes = StoreFile::encodeDocument(Json(events));
    if (document.state == StoreFile::State::unusable) StoreFile::moveAside(url_);
    StoreFile::writeAtomically(url_, bytes);
}

} // namespace corvane
