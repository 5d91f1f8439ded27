#include "CorvaneCore/Protection/GuardScanOptions.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"

namespace corvane {
namespace {

TEST(GuardScanOptions, DepthRawValuesAreExactAndTitlesAreNotRawValues) {
    EXPECT_EQ(parseMalwareScanDepth("quick"), MalwareScanDepth::quick);
    EXPECT_EQ(parseMalwareScanDepth("standard"), MalwareScanDepth::standard);
    EXPECT_EQ(parseMalwareScanDepth("deep"), MalwareScanDepth::deep);
    for (const char* text : {"Quick", "Standard", "DEEP", "balanced", ""}) {
        EXPECT_FALSE(parseMalwareScanDepth(text).has_value()) << text;
    }
    EXPECT_EQ(title(MalwareScanDepth::quick), "Quick");
    EXPECT_THROW(Json("Quick").get<MalwareScanDepth>(), CorvaneError);
}

TEST(GuardScanOptions, JsonRoundTripAndEveryKeyIsRequired) {
    const MalwareScanOptions options{MalwareScanDepth::standard, false, true, true, {"Spark", "Apple Mail"}};
    const Json json = options;
    EXPECT_EQ(json.size(), 5u);
    EXPECT_EQ(json.at("depth"), "standard");
    EXPECT_EQ(json.get<MalwareScanOptions>(), options);

    for (const char* key : {"depth", "archiveScanningEnabled", "diskImageScanningEnabled",
                            "mailAttachmentScanningEnabled", "enabledMailClients"}) {
        Json missing = json;
        missing.erase(key);
        EXPECT_THROW(missing.get<MalwareScanOptions>(), CorvaneError) << key;
    }
    Json wrongType = json;
    wrongType["archiveScanningEnabled"] = "yes";
    EXPECT_THROW(wrongType.get<MalwareScanOptions>(), CorvaneError);
    Json unknownDepth = json;
    unknownDepth["depth"] = "Deep";
    EXPECT_THROW(unknownDepth.get<MalwareScanOptions>(), CorvaneError);
}

TEST(GuardScanOptions, SettingsMapFieldForFieldAndTheDepthEntryTurnsEverythingOn) {
    CorvaneSettings settings;
    settings.malwareScanDepth = MalwareScanDepth::deep;
    settings.malwareArchiveScanningEnabled = false;
    settings.malwareDiskImageScanningEnabled = true;
    settings.mailAttachmentScanningEnabled = false;
    settings.enabledMailClients = {"Spark"};
    EXPECT_EQ(MalwareScanOptions::fromSettings(settings),
              (MalwareScanOptions{MalwareScanDepth::deep, false, true, false, {"Spark"}}));
    EXPECT_EQ(MalwareScanOptions::atDepth(MalwareScanDepth::quick),
              (MalwareScanOptions{MalwareScanDepth::quick, true, true, true, {"Apple Mail", "Microsoft Outlook", "Spark"}}));
}

TEST(GuardScanOptions, StagesParseOnlyTheirCaseNames) {
    for (const auto stage : kGuardScanStageNames.allCases()) {
        EXPECT_EQ(parseGuardScanStage(toString(stage)), stage);
    }
    EXPECT_FALSE(parseGuardScanStage("Preparing").has_value());
    EXPECT_FALSE(parseGuardScanStage("scanning").has_value());
}

TEST(GuardScanOptions, FractionsFollowTheStageFormulas) {
    struct Row {
        std::int64_t position;
        double expected;
    };
    for (const Row row : {Row{1, 0.39}, Row{2, 0.50}, Row{3, 0.61}, Row{4, 0.72}}) {
        EXPECT_NEAR(guardInspectionFraction(row.position, 4), row.expected, 1e-12) << row.position;
    }
    EXPECT_DOUBLE_EQ(guardInspectionFraction(9, 4), 0.72); // never past the inspection's share

    EXPECT_NEAR(guardEnumerationFraction(0, 2, 700), 0.075, 1e-12);
    EXPECT_NEAR(guardEnumerationFraction(1, 2, 1), 0.04 + 0.11 + 0.00005, 1e-12);
    EXPECT_DOUBLE_EQ(guardEnumerationFraction(1, 2, 1'000'000), 0.185);
    EXPECT_DOUBLE_EQ(guardEnumerationFraction(5, 2, 1'000'000), 0.26);
    EXPECT_NEAR(guardEnumerationFraction(0, 0, 0), 0.04, 1e-12); // no roots: divided by one
}

} // namespace
} // namespace corvane
