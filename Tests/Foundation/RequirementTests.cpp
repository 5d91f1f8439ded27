/*
 * Checks how a requirement record is written to and read from JSON, and how its status is changed.
 * The tests share one constant and alter only copies of it, so they can run in any order. Reading
 * is strict: an unknown raw value, a wrong type or a missing key must throw CorvaneError.
 */
#include "CorvaneCore/Foundation/Requirement.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace corvane {
namespace {

const CorvaneRequirement kRequirement("DASH-001", CorvaneModule::dashboard, RequirementPriority::p1,
                                      "The dashboard shows the health score.", RequirementStatus::inProgress);

TEST(CorvaneRequirement, WritesUpperCasePrioritiesAndRoundTrips) {
    const Json json = kRequirement;
    EXPECT_EQ(json.at("priority"), "P1");
    EXPECT_EQ(json.at("status"), "inProgress");
    EXPECT_EQ(json.at("module"), "dashboard");
    EXPECT_EQ(json.get<CorvaneRequirement>(), kRequirement);
}

TEST(CorvaneRequirement, RefusesUnknownRawValuesAndMissingKeys) {
    const Json valid = kRequirement;
    // Each row spoils one field of a valid record, so a throw can only come from that field. "p1"
    // and "Dashboard" are wrong in case alone, and 5 has the wrong type.
    const std::pair<const char*, Json> changes[] = {
        {"priority", "p1"}, {"priority", "P3"}, {"status", "done"}, {"module", "Dashboard"}, {"title", 5},
    };
    for (const auto& [key, value] : changes) {
        auto json = valid;
        json[key] = value;
        EXPECT_THROW(json.get<CorvaneRequirement>(), CorvaneError) << key << " = " << value.dump();
    }
    for (const char* key : {"id", "module", "priority", "title", "status"}) {
        auto json = valid;
        json.erase(key);
        EXPECT_THROW(json.get<CorvaneRequirement>(), CorvaneError) << key;
    }
    EXPECT_EQ(parseRequirementPriority("P0"), RequirementPriority::p0);
    EXPECT_FALSE(parseRequirementPriority("p0"));
}

TEST(CorvaneRequirement, ChangingTheStatusKeepsEverythingElse) {
    auto changed = kRequirement;
    changed.setStatus(RequirementStatus::verified);
    EXPECT_EQ(changed.id(), kRequirement.id());
    EXPECT_EQ(changed.module(), kRequirement.module());
    EXPECT_EQ(changed.priority(), kRequirement.priority());
    EXPECT_EQ(changed.title(), kRequirement.title());
    EXPECT_EQ(changed.status(), RequirementStatus::verified);
    // Only the status differs by now, so this shows that equality takes the status into account.
    EXPECT_NE(changed, kRequirement);
}

} // namespace
} // namespace corvane
