/*
 * Guards the built-in table of requirements: its size and order, the form of its ids and titles,
 * the module of several areas, exact lookup by id, and the status totals. The tests read static
 * data and need no setup. Adding or removing a record means changing the total of 195 in two tests
 * here and in the support diagnostics test that expects "implemented=195".
 */
#include <gtest/gtest.h>

#include <set>

#include "CorvaneCore/Insights/RequirementRegistry.hpp"

namespace corvane {
namespace {

TEST(RequirementRegistry, HoldsEveryRecordOnceInAreaOrder) {
    const auto& all = RequirementRegistry::all();
    // Stops here if the size is wrong, so front() and back() are not called on an empty list.
    ASSERT_EQ(all.size(), 195U);
    EXPECT_EQ(all.front().id(), "DASH-001");
    EXPECT_EQ(all.back().id(), "SET-011");
    std::set<std::string> ids;
    int secondPriority = 0;
    for (const auto& record : all) {
        // Insert reports false for an id already in the set, which is how a duplicate is found.
        EXPECT_TRUE(ids.insert(record.id()).second) << record.id();
        // The size check rejects a title that is nothing but the full stop.
        EXPECT_TRUE(record.title().size() > 1 && record.title().ends_with('.')) << record.id();
        EXPECT_NE(record.priority(), RequirementPriority::p2);
        if (record.priority() == RequirementPriority::p1) ++secondPriority;
    }
    EXPECT_EQ(secondPriority, 35);

    struct Area {
        const std::vector<CorvaneRequirement>& list;
        std::size_t size;
        CorvaneModule module;
    };
    // The lists need not match a module of the same name: the menu records belong to the dashboard
    // module.
    const Area areas[] = {
        {RequirementRegistry::clean(), 22, CorvaneModule::clean},
        {RequirementRegistry::guardRequirements(), 23, CorvaneModule::guardModule},
        {RequirementRegistry::menu(), 8, CorvaneModule::dashboard},
        {RequirementRegistry::settings(), 10, CorvaneModule::settings},
    };
    for (const auto& area : areas) {
        EXPECT_EQ(area.list.size(), area.size);
        for (const auto& record : area.list) EXPECT_EQ(record.module(), area.module) << record.id();
    }
}

TEST(RequirementRegistry, LookupIsExact) {
    const auto menu = RequirementRegistry::requirement("MENU-003");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->module(), CorvaneModule::dashboard);
    // Lookup is case-sensitive: DASH-001 exists, but its lower-case form finds nothing.
    EXPECT_FALSE(RequirementRegistry::requirement("dash-001"));
    EXPECT_FALSE(RequirementRegistry::requirement(""));
    // Ids may have gaps. The settings area has 10 records although its last id is SET-011, so a
    // number cannot be worked out from a position.
    EXPECT_FALSE(RequirementRegistry::requirement("SET-009"));
    const auto dash = RequirementRegistry::requirement("DASH-004");
    ASSERT_TRUE(dash);
    EXPECT_EQ(dash->title(), "Provide primary Scan button.");
    EXPECT_EQ(dash->priority(), RequirementPriority::p0);
    EXPECT_EQ(RequirementRegistry::requirement("DASH-007")->priority(), RequirementPriority::p1);
}

TEST(RequirementRegistry, CompletionCountsOnlyStatusesPresent) {
    // Compares the full map, so a status that no record has must be absent and not listed with a
    // count of 0.
    EXPECT_EQ(RequirementRegistry::completionCounts(), (std::map<RequirementStatus, int>{{RequirementStatus::implemented, 195}}));
}

} // namespace
} // namespace corvane
