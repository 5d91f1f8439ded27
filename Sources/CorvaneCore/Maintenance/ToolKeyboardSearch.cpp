/*
 * Turns keyboard commands into new states of the tool search. Focus, move and clear commands run
 * the catalogue search again and rebuild the state with the focused row clamped to the results,
 * while a launch resolves the focused row to a tool id and hands it to the catalogue. The
 * controller works only from its arguments, so the caller must keep the returned state and pass it
 * in with the next command.
 */
#include "CorvaneCore/Maintenance/ToolKeyboardSearch.hpp"

#include <limits>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonIntegers.hpp"

namespace corvane {

namespace {

// Uses the search form without a policy, so module titles are those of the current edition. Ids
// stay in catalogue order, and the focused index counts along that order.
std::vector<CorvaneToolID> resultIDs(const ToolCatalog& catalog, std::string_view query) {
    std::vector<CorvaneToolID> ids;
    for (const auto& tool : catalog.search(query)) ids.push_back(tool.id);
    return ids;
}

// One row up or down without overflowing at the ends of the integer range.
std::int64_t stepped(std::int64_t index, int step) {
    // A decoded state can hold any 64-bit index, and signed overflow is undefined behaviour, so
    // the index stays put at the limits. The checks suffice for steps of one row, which is what
    // handle passes.
    if (step < 0 && index == std::numeric_limits<std::int64_t>::min()) return index;
    if (step > 0 && index == std::numeric_limits<std::int64_t>::max()) return index;
    return index + step;
}

} // namespace

std::string_view toString(ToolKeyboardCommand command) { return kToolKeyboardCommandNames.name(command); }

std::optional<ToolKeyboardCommand> parseToolKeyboardCommand(std::string_view rawValue) {
    return kToolKeyboardCommandNames.parse(rawValue);
}

const std::array<ToolKeyboardCommand, 5>& allToolKeyboardCommands() {
    static constexpr auto cases = kToolKeyboardCommandNames.allCases();
    return cases;
}

std::optional<CorvaneToolID> ToolKeyboardSearchState::selectedToolID() const {
    // The index may lie outside the list, since decoding does not clamp it. With no results, index
    // 0 already fails the size test and nothing is selected.
    if (focusedIndex < 0 || static_cast<std::uint64_t>(focusedIndex) >= resultToolIDs.size()) return std::nullopt;
    return resultToolIDs[static_cast<std::size_t>(focusedIndex)];
}

void to_json(Json& json, const ToolKeyboardSearchState& state) {
    json = Json{{"query", state.query},
                {"focusedIndex", state.focusedIndex},
                {"resultToolIDs", state.resultToolIDs},
                {"searchFieldFocused", state.searchFieldFocused}};
}

void from_json(const Json& json, ToolKeyboardSearchState& state) {
    ToolKeyboardSearchState decoded;
    decoded.query = requireMember<std::string>(json, "query");
    // Stored as read, even when negative or past the last result. selectedToolID tolerates that,
    // and the next rebuild through state clamps it.
    decoded.focusedIndex = requireInt64(json, "focusedIndex");
    decoded.resultToolIDs = requireMember<std::vector<CorvaneToolID>>(json, "resultToolIDs");
    decoded.searchFieldFocused = requireMember<bool>(json, "searchFieldFocused");
    state = std::move(decoded);
}

void to_json(Json& json, const ToolKeyboardActionResult& result) {
    json = Json::object();
    json["state"] = result.state;
    // An absent value leaves its key out instead of writing null; from_json reads both keys as
    // optional.
    if (result.launchedToolID) json["launchedToolID"] = *result.launchedToolID;
    if (result.launch) json["launch"] = *result.launch;
}

void from_json(const Json& json, ToolKeyboardActionResult& result) {
    ToolKeyboardActionResult decoded;
    decoded.state = requireMember<ToolKeyboardSearchState>(json, "state");
    decoded.launchedToolID = optionalMember<CorvaneToolID>(json, "launchedToolID");
    decoded.launch = optionalMember<ToolLaunch>(json, "launch");
    result = std::move(decoded);
}

std::int64_t ToolKeyboardSearchController::clampedIndex(std::int64_t wanted, std::size_t resultCount) {
    // The empty case must be settled first, because resultCount - 1 would wrap around at zero.
    // With five results, 7 becomes 4 and -1 becomes 0.
    if (resultCount == 0 || wanted < 0) return 0;
    const auto last = static_cast<std::int64_t>(resultCount - 1);
    return wanted < last ? wanted : last;
}

ToolKeyboardSearchState ToolKeyboardSearchController::state(std::string_view query, const ToolCatalog& catalog,
                                                            std::int64_t focusedIndex, bool searchFieldFocused) {
    ToolKeyboardSearchState result;
    result.query = std::string(query);
    // The search has to run before clamping, which needs the new result count. If a query narrows
    // the list to 3 tools while row 10 is focused, the focus lands on row 2.
    result.resultToolIDs = resultIDs(catalog, query);
    result.focusedIndex = clampedIndex(focusedIndex, result.resultToolIDs.size());
    result.searchFieldFocused = searchFieldFocused;
    return result;
}

ToolKeyboardActionResult ToolKeyboardSearchController::handle(ToolKeyboardCommand command,
                                                              const ToolKeyboardSearchState& current,
                                                              const ToolCatalog& catalog, const ScanReport* report,
                                                              const ToolUsageStore* usageStore, Date now) {
    switch (command) {
    case ToolKeyboardCommand::focusSearch:
        return {state(current.query, catalog, current.focusedIndex, true), std::nullopt, std::nullopt};
    // Movement stops at the ends and does not wrap: up from row 0 gives -1, clamped back to 0, and
    // down from row 20 of 21 results gives 21, clamped to 20.
    case ToolKeyboardCommand::moveUp:
        return {state(current.query, catalog, stepped(current.focusedIndex, -1), current.searchFieldFocused),
                std::nullopt, std::nullopt};
    case ToolKeyboardCommand::moveDown:
        return {state(current.query, catalog, stepped(current.focusedIndex, +1), current.searchFieldFocused),
                std::nullopt, std::nullopt};
    case ToolKeyboardCommand::clearQuery:
        // The empty query lists the whole catalogue again, with the first row and the search field
        // focused.
        return {state("", catalog, 0, true), std::nullopt, std::nullopt};
    case ToolKeyboardCommand::launchSelection: {
        // Taken from the ids held in the current state, without a new search, so the tool launched
        // is the one that state has in focus.
        const auto selected = current.selectedToolID();
        if (!selected) return {current, std::nullopt, std::nullopt};
        auto launch = catalog.launch(*selected, report, usageStore, now);
        // The catalogue may lack an id held in the state; the result then looks the same as when
        // nothing is selected. An exception from the usage store passes through to the caller.
        if (!launch) return {current, std::nullopt, std::nullopt};
        return {current, selected, std::move(launch)};
    }
    }
    // Reached only if command holds a value outside the five enumerators; the state is returned
    // unchanged.
    return {current, std::nullopt, std::nullopt};
}

} // namespace corvane
