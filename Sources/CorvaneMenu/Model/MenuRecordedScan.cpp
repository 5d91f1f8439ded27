/*
 * Turns events of the activity log back into a scan record. The search goes through the events in
 * the order given and stops at the first that passes every filter, so its answer is the newest
 * only if the caller passes them newest first. The helpers read an event's text metadata and treat
 * a malformed value as absent, so a bad entry costs one field or one event, not the search.
 */
#include "CorvaneMenu/Model/MenuRecordedScan.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "CorvaneCore/Foundation/ActivityStore.hpp"

namespace corvane::menu {

namespace {

// The whole text must be the number: "87" gives 87, while "87%", " 87" and a value beyond 64 bits
// give none.
std::optional<std::int64_t> recordedNumber(const ActivityEvent& event, std::string_view key) {
    const auto found = event.metadata.find(std::string(key));
    if (found == event.metadata.end()) return std::nullopt;
    std::int64_t value = 0;
    const auto* end = found->second.data() + found->second.size();
    const auto [rest, error] = std::from_chars(found->second.data(), end, value);
    if (error != std::errc() || rest != end) return std::nullopt;
    return value;
}

// The view points into the event's own metadata, so it must not outlive the event. A missing key
// and an empty value look the same to the caller.
std::string_view recordedText(const ActivityEvent& event, std::string_view key) {
    const auto found = event.metadata.find(std::string(key));
    return found == event.metadata.end() ? std::string_view() : std::string_view(found->second);
}

// Names that do not parse are dropped, and duplicates merge in the set.
std::set<CorvaneModule> recordedModules(std::string_view list) {
    std::set<CorvaneModule> modules;
    while (!list.empty()) {
        const auto comma = list.find(',');
        if (const auto module = parseCorvaneModule(list.substr(0, comma))) modules.insert(*module);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return modules;
}

} // namespace

std::optional<MenuRecordedScan> MenuRecordedScan::latest(const std::vector<ActivityEvent>& newestFirst,
                                                         std::optional<CorvaneModule> covering) {
    for (const auto& event : newestFirst) {
        if (event.type != ActivityEventType::scanCompleted || !event.module) continue;
        const auto by = recordedText(event, ScanRecordSource::scannedByKey);
        const bool onePass = event.module == CorvaneModule::vellScan;
        const bool moduleScan = covering && event.module == *covering && !by.empty();
        if (!onePass && !moduleScan) continue;
        if (recordedText(event, "scanStatus") == "cancelled") continue;
        const auto score = recordedNumber(event, "healthScore");
        // Without a readable score the search goes on to older events.
        if (onePass && !score) continue;
        MenuRecordedScan scan;
        scan.date = event.date;
        if (onePass) scan.healthScore = score;
        scan.threatCount = std::max<std::int64_t>(0, recordedNumber(event, "threatCount").value_or(0));
        scan.by = by == ScanRecordSource::app ? By::app : by == ScanRecordSource::menu ? By::menu : By::unknown;
        scan.modules = recordedModules(recordedText(event, ScanRecordSource::scannedModulesKey));
        if (!onePass) scan.modules.insert(*event.module);
        // This test has to follow the insert above, which makes a module's own scan cover its
        // module even when the event lists none.
        if (covering && !scan.covers(*covering)) continue;
        return scan;
    }
    return std::nullopt;
}

} // namespace corvane::menu
