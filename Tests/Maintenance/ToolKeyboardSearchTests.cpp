#include "CorvaneCore/Maintenance/ToolKeyboardSearch.hpp"

#include <limits>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using C = ToolKeyboardCommand;
using Controller = ToolKeyboardSearchController;

const Date kSearchNow = dateFromUnixSeconds(1'777'629'600);

ToolKeyboardActionResult handle(C command, const ToolKeyboardSearchState& state, const ScanReport* report = nullptr,
                                const ToolUsageStore* store = nullptr) {
    return Controller::handle(command, state, ToolCatalog::shared(), report, store, kSearchNow);
}

TEST(ToolKeyboardSearch, StateClampsTheFocus) {
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {7, 7}, {-3, 0}, {40, 20}, {20, 20}, {0, 0},
        {std::numeric_limits<std::int64_t>::min(), 0}, {std::numeric_limits<std::int64_t>::max(), 20}};
    for (const auto& [wanted, expected] : cases) {
        const auto state = Controller::state("", ToolCatalog::shared(), wanted, false);
        EXPECT_EQ(state.resultToolIDs.size(), 21u);
        EXPECT_EQ(state.focusedIndex, expected) << wanted;
        EXPECT_FALSE(state.searchFieldFocused);
    }
    EXPECT_EQ(Controller::state("", ToolCatalog::shared(), 2, false).selectedToolID(),
              CorvaneToolID::applicationPermissions);
}

TEST(ToolKeyboardSearch, EmptyResultsStayAtZeroAndLaunchNothing) {
    const auto state = Controller::state("zzz", ToolCatalog::shared(), 5, false);
    EXPECT_TRUE(state.resultToolIDs.empty());
    EXPECT_EQ(state.focusedIndex, 0);
    EXPECT_FALSE(state.selectedToolID());
    for (auto command : {C::moveUp, C::moveDown, C::focusSearch}) {
        EXPECT_EQ(handle(command, state).state.focusedIndex, 0) << toString(command);
    }
    const auto launched = handle(C::launchSelection, state);
    EXPECT_EQ(launched.state, state);
    EXPECT_FALSE(launched.launchedToolID);
    EXPECT_FALSE(launched.launch);
}

TEST(ToolKeyboardSearch, MovesWithoutWrappingAndKeepsFieldFocus) {
    const auto top = Controller::state("launch", ToolCatalog::shared(), 0, true);
    ASSERT_EQ(top.resultToolIDs.size(), 2u);
    EXPECT_EQ(handle(C::moveUp, top).state, top);
    const auto down = handle(C::moveDown, top).state;
    EXPECT_EQ(down.focusedIndex, 1);
    EXPECT_TRUE(down.searchFieldFocused);
    EXPECT_EQ(handle(C::moveDown, down).state.focusedIndex, 1);
    EXPECT_EQ(handle(C::moveUp, down).state.focusedIndex, 0);

    auto unfocused = down;
    unfocused.searchFieldFocused = false;
    EXPECT_FALSE(handle(C::moveUp, unfocused).state.searchFieldFocused);

    auto extreme = top;
    extreme.focusedIndex = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(handle(C::moveDown, extreme).state.focusedIndex, 1);
    extreme.focusedIndex = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(handle(C::moveUp, extreme).state.focusedIndex, 0);
}

TEST(ToolKeyboardSearch, FocusSearchAndClearQuery) {
    const auto state = Controller::state("trash", ToolCatalog::shared(), 0, false);
    const auto focused = handle(C::focusSearch, state).state;
    EXPECT_EQ(focused.query, "trash");
    EXPECT_EQ(focused.resultToolIDs, state.resultToolIDs);
    EXPECT_TRUE(focused.searchFieldFocused);

    // A stale result list is refreshed by any command other than a launch.
    auto stale = state;
    stale.resultToolIDs = {CorvaneToolID::uninstaller, CorvaneToolID::downloads};
    stale.focusedIndex = 1;
    EXPECT_EQ(handle(C::moveDown, stale).state.resultToolIDs, state.resultToolIDs);
    EXPECT_EQ(handle(C::moveDown, stale).state.focusedIndex, 0);

    const auto cleared = handle(C::clearQuery, stale).state;
    EXPECT_EQ(cleared.query, "");
    EXPECT_EQ(cleared.resultToolIDs.size(), 21u);
    EXPECT_EQ(cleared.resultToolIDs.front(), CorvaneToolID::appLeftovers);
    EXPECT_EQ(cleared.resultToolIDs.back(), CorvaneToolID::localAIVectors);
    EXPECT_EQ(cleared.focusedIndex, 0);
    EXPECT_TRUE(cleared.searchFieldFocused);
}

TEST(ToolKeyboardSearch, LaunchSelectionLaunchesTheFocusedToolAndCountsIt) {
    testing::TempDir home;
    const auto store = ToolUsageStore::forUser(CorvanePaths(home.path()));
    const auto state = Controller::state("", ToolCatalog::shared(), 2, true);
    ScanReport report;
    report.candidates = {ScanCandidate{.module = CorvaneModule::guardModule, .kind = CandidateKind::appPermission,
                                       .sizeBytes = 0, .behavior = RemovalBehavior::revokePermission}};

    const auto result = handle(C::launchSelection, state, &report, &store);
    EXPECT_EQ(result.state, state);
    EXPECT_EQ(result.launchedToolID, CorvaneToolID::applicationPermissions);
    ASSERT_TRUE(result.launch);
    EXPECT_EQ(result.launch->tool.displayName, "Application Permissions");
    EXPECT_EQ(result.launch->matchingCandidateCount, 1);
    EXPECT_EQ(store.load(), (std::vector<ToolUsageRecord>{{"application-permissions", "Application Permissions", 1, kSearchNow}}));

    const auto again = handle(C::launchSelection, state, nullptr, &store);
    EXPECT_EQ(again.launch->matchingCandidateCount, 0);
    EXPECT_EQ(again.launch->matchingBytes, 0);
    EXPECT_EQ(store.load()[0].launchCount, 2);

    // The launch uses the state's own ids, without searching again.
    auto custom = state;
    custom.resultToolIDs = {CorvaneToolID::trashBins};
    custom.focusedIndex = 0;
    EXPECT_EQ(handle(C::launchSelection, custom).launchedToolID, CorvaneToolID::trashBins);
    custom.focusedIndex = 1;
    EXPECT_FALSE(handle(C::launchSelection, custom).launch);

    // An id the catalogue lacks launches and records nothing.
    const ToolCatalog empty({});
    const auto none = Controller::handle(C::launchSelection, custom, empty, nullptr, &store, kSearchNow);
    EXPECT_FALSE(none.launchedToolID);
    EXPECT_EQ(store.load()[0].launchCount, 2);
}

TEST(ToolKeyboardSearch, JsonLeavesOutAbsentLaunches) {
    const auto state = Controller::state("trash", ToolCatalog::shared(), 0, true);
    const Json json = ToolKeyboardActionResult{state, std::nullopt, std::nullopt};
    EXPECT_FALSE(json.contains("launch"));
    EXPECT_FALSE(json.contains("launchedToolID"));
    EXPECT_EQ(json.at("state").at("resultToolIDs"), Json::array({"trash-bins"}));
    EXPECT_EQ(json.get<ToolKeyboardActionResult>().state, state);

    const auto launched = handle(C::launchSelection, state);
    EXPECT_EQ(Json(launched).get<ToolKeyboardActionResult>(), launched);

    auto missing = Json(state);
    missing.erase("searchFieldFocused");
    EXPECT_THROW(missing.get<ToolKeyboardSearchState>(), CorvaneError);
    EXPECT_EQ(Json(C::launchSelection), "launchSelection");
}

} // namespace
} // namespace corvane
