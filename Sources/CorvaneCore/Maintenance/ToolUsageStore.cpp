/*
 * Keeps the launch counts as one sorted list in a JSON file. Both reading and counting go through
 * readDocument, which loads, decodes and sorts; recordLaunch then changes a single record in
 * memory and writes the whole list back. Nothing is kept between calls, so the file is the only
 * state.
 */
#include "CorvaneCore/Maintenance/ToolUsageStore.hpp"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonIntegers.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"

namespace corvane {

namespace {

std::vector<ToolUsageRecord> decodeRecords(const Json& json) {
    // One record that fails to decode throws out of the conversion below, so the list is accepted
    // whole or not at all.
    if (!json.is_array()) throw CorvaneError("The tool usage file does not hold a list.");
    return json.get<std::vector<ToolUsageRecord>>();
}

void sortByUsage(std::vector<ToolUsageRecord>& records) {
    // Stable, so records equal in both count and date keep their file order. Counts 3, 5, 5 become
    // 5, 5, 3, with the later launched of the two fives first.
    std::stable_sort(records.begin(), records.end(), [](const ToolUsageRecord& a, const ToolUsageRecord& b) {
        if (a.launchCount != b.launchCount) return a.launchCount > b.launchCount;
        return a.lastLaunchedAt > b.lastLaunchedAt;
    });
}

StoreFile::Document<std::vector<ToolUsageRecord>> readDocument(const std::filesystem::path& url) {
    auto document = StoreFile::load<std::vector<ToolUsageRecord>>(url, ToolUsageStore::maximumFileBytes, decodeRecords);
    if (document.value) sortByUsage(*document.value);
    return document;
}

} // namespace

void to_json(Json& json, const ToolUsageRecord& record) {
    json = Json{{"toolID", record.toolID},
                {"displayName", record.displayName},
                {"launchCount", record.launchCount},
                {"lastLaunchedAt", dateJson(record.lastLaunchedAt)}};
}

void from_json(const Json& json, ToolUsageRecord& record) {
    // Decoded into a local first, so a missing or mistyped key leaves the caller's record
    // untouched.
    ToolUsageRecord decoded;
    decoded.toolID = requireMember<std::string>(json, "toolID");
    decoded.displayName = requireMember<std::string>(json, "displayName");
    decoded.launchCount = requireInt64(json, "launchCount");
    decoded.lastLaunchedAt = requireDate(json, "lastLaunchedAt");
    record = std::move(decoded);
}

std::vector<ToolUsageRecord> ToolUsageStore::load() const {
    return readDocument(url_).value.value_or(std::vector<ToolUsageRecord>{});
}

std::vector<ToolUsageRecord> ToolUsageStore::frequentTools(int limit) const {
    auto records = load();
    // A negative limit cast to size_t would become huge and return every record; as 0 it gives an
    // empty list.
    if (limit < 0) limit = 0;
    if (records.size() > static_cast<std::size_t>(limit)) records.resize(static_cast<std::size_t>(limit));
    return records;
}

void ToolUsageStore::recordLaunch(std::string_view toolID, std::string_view displayName, Date now) const {
    auto document = readDocument(url_);
    auto records = document.value.value_or(std::vector<ToolUsageRecord>{});
    // Stored dates have whole seconds; keep the record equal to what a later read returns.
    const Date launchedAt = dateFromUnixSeconds(unixSeconds(now));

    auto existing = std::find_if(records.begin(), records.end(),
                                 [&](const ToolUsageRecord& record) { return record.toolID == toolID; });
    if (existing != records.end()) {
        existing->displayName = std::string(displayName);
        // Stays at the largest value, because signed overflow is undefined.
        if (existing->launchCount < std::numeric_limits<std::int64_t>::max()) ++existing->launchCount;
        existing->lastLaunchedAt = launchedAt;
    } else {
        // Appended at the end whatever its rank; the next read sorts it into place.
        records.push_back(ToolUsageRecord{std::string(toolID), std::string(displayName), 1, launchedAt});
    }

    // Encoded before the file is moved or replaced, so a failure here leaves the old one in place.
    const auto bytes = encodePrettyJson(Json(records));
    if (document.state == StoreFile::State::unusable) StoreFile::moveAside(url_, now);
    StoreFile::writeAtomically(url_, bytes);
}

} // namespace corvane
