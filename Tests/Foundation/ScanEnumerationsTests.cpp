/*
 * Pins the raw texts, titles and list ends of the enumerations that describe scan modules and
 * findings. Parsers accept exact raw texts only, and toString gives the same text back. Titles are
 * kept apart from raw texts, and a module's title also depends on a distribution policy, either
 * passed in or taken from the running edition. Two predicates tell which findings may be selected
 * automatically and which removals count as reclaimable space.
 */
#include "CorvaneCore/Foundation/CandidateKind.hpp"
#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/RemovalBehavior.hpp"
#include "CorvaneCore/Foundation/SafetyClassification.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace corvane {
namespace {

TEST(CorvaneModule, ParsesOnlyExactRawValues) {
    EXPECT_EQ(parseCorvaneModule("vellScan"), CorvaneModule::vellScan);
    EXPECT_EQ(title(CorvaneModule::vellScan, CorvaneDistributionPolicy()), "VellScan");
    // Titles, padding on either side and the empty string are all refused, because the parser
    // neither trims nor changes case.
    for (const char* text : {"VellScan", "Dashboard", " clean", "clean ", "", "guard"}) {
        EXPECT_FALSE(parseCorvaneModule(text)) << text;
    }
}

TEST(CorvaneModule, EveryCaseRoundTripsThroughItsRawValue) {
    const auto& modules = allCorvaneModules();
    // The test stops on a wrong count, as front() and back() are undefined on an empty list. A new
    // module means updating this number.
    ASSERT_EQ(modules.size(), 25u);
    EXPECT_EQ(modules.front(), CorvaneModule::dashboard);
    EXPECT_EQ(modules.back(), CorvaneModule::testing);
    for (auto module : modules) {
        EXPECT_EQ(parseCorvaneModule(toString(module)), module);
        EXPECT_EQ(Json(module).get<CorvaneModule>(), module);
        EXPECT_FALSE(title(module, CorvaneDistributionPolicy()).empty());
    }
    EXPECT_THROW(Json("Guard").get<CorvaneModule>(), CorvaneError);
}

TEST(CorvaneModule, GuardTitleFollowsTheEditionAndNothingElseDoes) {
    const CorvaneDistributionPolicy direct;
    const CorvaneDistributionPolicy store(std::string_view("mac-app-store-free"));
    EXPECT_EQ(title(CorvaneModule::guardModule, direct), "Guard");
    // In this edition guardModule shows the same title as the privacy module, so a title can't be
    // used to identify a module.
    EXPECT_EQ(title(CorvaneModule::guardModule, store), "Privacy");
    for (auto module : allCorvaneModules()) {
        if (module != CorvaneModule::guardModule) {
            EXPECT_EQ(title(module, direct), title(module, store));
        }
    }
    EXPECT_EQ(title(CorvaneModule::privacy, direct), "Privacy");
    EXPECT_EQ(title(CorvaneModule::dashboard, direct), "Ridev Edoz");
    EXPECT_EQ(title(CorvaneModule::storageMap, direct), "Storage Map");
}

TEST(CorvaneModule, GuardTitleAsksTheRunningEditionEachTime) {
    {
        // The braces end each override before the next one begins. A title remembered from the
        // first call would still be "Privacy" in the second block and fail there.
        ScopedDistributionChannel store("mac-app-store-free");
        EXPECT_EQ(title(CorvaneModule::guardModule), "Privacy");
    }
    {
        // With no channel given, the title is the same as for the "direct" channel.
        ScopedDistributionChannel missingKey(std::nullopt);
        EXPECT_EQ(title(CorvaneModule::guardModule), "Guard");
    }
    ScopedDistributionChannel direct("direct");
    EXPECT_EQ(title(CorvaneModule::guardModule), "Guard");
}

TEST(CandidateKind, ListsThirtySixKindsWithTheirTitles) {
    const auto& kinds = allCandidateKinds();
    ASSERT_EQ(kinds.size(), 36u);
    EXPECT_EQ(kinds.front(), CandidateKind::userCache);
    EXPECT_EQ(kinds.back(), CandidateKind::memoryPressure);
    for (auto kind : kinds) {
        EXPECT_EQ(parseCandidateKind(toString(kind)), kind);
        EXPECT_FALSE(title(kind).empty());
    }
    // These titles can't be built from the raw text by rule: appBundle becomes "Applications",
    // aiPromptHistory loses its first word, and some are plural while others are not.
    const std::pair<CandidateKind, const char*> irregular[] = {
        {CandidateKind::appBundle, "Applications"},
        {CandidateKind::storageNode, "Storage map nodes"},
        {CandidateKind::aiPromptHistory, "Prompt histories"},
        {CandidateKind::trash, "Trash"},
        {CandidateKind::ssdSwapWriteRisk, "SSD swap write risk"},
        {CandidateKind::memoryPressure, "Memory pressure"},
        {CandidateKind::iOSBackup, "iOS backups"},
        {CandidateKind::timeMachineSnapshot, "Time Machine snapshots"},
    };
    for (const auto& [kind, expected] : irregular) EXPECT_EQ(title(kind), expected);
    EXPECT_EQ(toString(CandidateKind::iOSBackup), "iOSBackup");
    EXPECT_FALSE(parseCandidateKind("UserCache"));
}

TEST(SafetyClassification, OnlySafeDefaultIsAutoSelectable) {
    const auto& classes = allSafetyClassifications();
    ASSERT_EQ(classes.size(), 5u);
    EXPECT_EQ(classes.front(), SafetyClassification::safeDefault);
    EXPECT_EQ(classes.back(), SafetyClassification::blocked);
    for (auto safety : classes) {
        // Comparing the two booleans checks both directions: safeDefault must be selectable, and
        // the other four classes must not be.
        EXPECT_EQ(isAutoSelectable(safety), safety == SafetyClassification::safeDefault) << toString(safety);
        EXPECT_EQ(parseSafetyClassification(toString(safety)), safety);
    }
}

TEST(RemovalBehavior, RawValuesAndReclaimableBehaviours) {
    // Four of the ten behaviours count as freeing space. Quarantine and providerCommand are among
    // them, while terminateProcess, disable and update are not.
    const std::pair<const char*, bool> table[] = {
        {"moveToTrash", true},       {"removePermanently", true}, {"quarantine", true},
        {"revokePermission", false}, {"disable", false},          {"update", false},
        {"providerCommand", true},   {"terminateProcess", false}, {"revealOnly", false},
        {"unsupported", false},
    };
    for (const auto& [raw, reclaimable] : table) {
        auto behavior = parseRemovalBehavior(raw);
        // An unknown text gives an empty optional, which must not be dereferenced below.
        ASSERT_TRUE(behavior) << raw;
        EXPECT_EQ(toString(*behavior), raw);
        EXPECT_EQ(countsTowardsReclaimableBytes(*behavior), reclaimable) << raw;
    }
    EXPECT_FALSE(parseRemovalBehavior("trash"));
}

} // namespace
} // namespace corvane
