#pragma once

// Keyboard navigation over the tool search: a query, the result ids and a focused row that
// commands move and launch. The controller is stateless: every call maps a state and a command
// to a new state (plus, for a launch, the launched tool); the caller keeps the state. The focus
// never wraps around and results are never re-ranked.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Maintenance/ToolCatalog.hpp"

namespace corvane {

enum class ToolKeyboardCommand { focusSearch, moveUp, moveDown, launchSelection, clearQuery };

inline constexpr EnumTable<ToolKeyboardCommand, 5> kToolKeyboardCommandNames{{{
    {ToolKeyboardCommand::focusSearch, "focusSearch"},
    {ToolKeyboardCommand::moveUp, "moveUp"},
    {ToolKeyboardCommand::moveDown, "moveDown"},
    {ToolKeyboardCommand::launchSelection, "launchSelection"},
    {ToolKeyboardCommand::clearQuery, "clearQuery"},
}}};

std::string_view toString(ToolKeyboardCommand command);
std::optional<ToolKeyboardCommand> parseToolKeyboardCommand(std::string_view rawValue);
const std::array<ToolKeyboardCommand, 5>& allToolKeyboardCommands();

CORVANE_JSON_ENUM(ToolKeyboardCommand, kToolKeyboardCommandNames)

struct ToolKeyboardSearchState {
    std::string query{};
    std::int64_t focusedIndex = 0; // index into resultToolIDs
    std::vector<CorvaneToolID> resultToolIDs{};
    bool searchFieldFocused = false;

    // The focused id when focusedIndex lies within the results.
    std::optional<CorvaneToolID> selectedToolID() const;

    bool operator==(const ToolKeyboardSearchState&) const = default;
};

// All four keys required.
void to_json(Json& json, const ToolKeyboardSearchState& state);
void from_json(const Json& json, ToolKeyboardSearchState& state);

struct ToolKeyboardActionResult {
    ToolKeyboardSearchState state{};
    std::optional<CorvaneToolID> launchedToolID{};
    std::optional<ToolLaunch> launch{};

    bool operator==(const ToolKeyboardActionResult&) const = default;
};

// "launchedToolID" and "launch" are left out when absent and may be missing when decoding.
void to_json(Json& json, const ToolKeyboardActionResult& result);
void from_json(const Json& json, ToolKeyboardActionResult& result);

struct ToolKeyboardSearchController {
    // With n results and a wanted index i: 0 when n is 0 or i is negative, else min(i, n - 1).
    static std::int64_t clampedIndex(std::int64_t wanted, std::size_t resultCount);

    // The state for a query: its results in catalogue order and the clamped focus.
    static ToolKeyboardSearchState state(std::string_view query, const ToolCatalog& catalog, std::int64_t focusedIndex,
                                         bool searchFieldFocused);

    // Applies one command. Every command but launchSelection searches again for the state's query;
    // launchSelection acts on the state's own results and, when the focus is on a known tool,
    // counts the launch in the store (if given; its FileOperationError propagates and the caller
    // keeps its previous state) and returns the launch. An out-of-range focus launches nothing.
    static ToolKeyboardActionResult handle(ToolKeyboardCommand command, const ToolKeyboardSearchState& state,
                                           const ToolCatalog& catalog, const ScanReport* report,
                                           const ToolUsageStore* usageStore, Date now);
};

} // namespace corvane
