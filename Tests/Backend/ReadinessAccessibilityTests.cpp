/*
 * Tests the accessibility checklist from environment variables to finished report. Variables hold
 * the claims and the path of an audit artefact; the input is built from them, and the evaluator
 * turns it into twelve rows in a fixed order. A row passes only when its claim is set and the
 * signed artefact confirms the same point. The second test covers the JSON form of the input, the
 * artefact and the report.
 */
#include "CorvaneCore/Backend/Readiness/AccessibilityReadiness.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using testing::TempDir;

// "P" or "F" per row, in row order.
std::string accessibilityVerdicts(const AccessibilityReadinessReport& report) {
    std::string verdicts;
    // Anything other than passed counts as F, so one string shows the state of all rows and the
    // position of a letter is the row's index.
    for (const auto& row : report.requirements) verdicts += row.status == AccessibilityReadinessStatus::passed ? 'P' : 'F';
    return verdicts;
}

// Takes each variable name from the evaluator, so a new requirement is claimed here without
// further edits. No artefact path is set, so these claims alone pass no row.
Readiness::EnvironmentVariables accessibilityAllClaimed() {
    Readiness::EnvironmentVariables variables;
    for (const auto id : kAccessibilityReadinessRequirementIDNames.allCases()) {
        variables[std::string(AccessibilityReadinessEvaluator::variableName(id))] = "1";
    }
    return variables;
}

// Claim and artefact are varied separately, to show that neither is enough without the other.
TEST(ReadinessAccessibility, RowsFollowClaimsAndTheSignedArtefact) {
    TempDir temp;
    // The reviewer and date are what make the artefact count as signed. The loop then adds one
    // true flag per requirement, keyed by the requirement's own name.
    Json artefact = {{"reviewer", "A11y QA"}, {"reviewedAt", "2026-12-01"}, {"notes", Json::array()}};
    for (const auto id : kAccessibilityReadinessRequirementIDNames.allCases()) {
        artefact[std::string(kAccessibilityReadinessRequirementIDNames.name(id))] = true;
    }
    const std::string complete = temp.write("complete.json", artefact.dump()).string();
    // A copy with a single flag turned off, so exactly one row, index 4, should change.
    Json storageMapOff = artefact;
    storageMapOff["voiceOverStorageMap"] = false;
    const std::string noStorageMap = temp.write("no-storage-map.json", storageMapOff.dump()).string();

    // With nullopt the path variable stays absent altogether, rather than present but empty.
    const auto claimedWith = [](std::optional<std::string> path) {
        auto variables = accessibilityAllClaimed();
        if (path) variables["CORVANE_A11Y_AUDIT_ARTIFACT"] = *path;
        return variables;
    };
    auto highContrastUnclaimed = claimedWith(complete);
    highContrastUnclaimed.erase("CORVANE_A11Y_HIGH_CONTRAST_VERIFIED");
    // The variable's name is shorter than the field's: STORAGE_MAP_LIST against
    // storageMapListAlternativeVerified. A claim spelt after the field must not count, so row
    // index 6 fails.
    auto listAlternativeByFieldName = claimedWith(complete);
    listAlternativeByFieldName.erase("CORVANE_A11Y_STORAGE_MAP_LIST_VERIFIED");
    listAlternativeByFieldName["CORVANE_A11Y_STORAGE_MAP_LIST_ALTERNATIVE_VERIFIED"] = "1";

    struct AccessibilityCase {
        const char* name;
        Readiness::EnvironmentVariables variables;
        std::string verdicts;
    };
    // Each single change should cost one letter. Erasing the high contrast claim, for example,
    // turns only index 7 to F, though the artefact still confirms it.
    const std::vector<AccessibilityCase> cases = {
        {"nothing claimed", {}, "FFFFFFFFFFFF"},
        {"all claimed, no artefact", claimedWith(std::nullopt), "FFFFFFFFFFFF"},
        {"all claimed and confirmed", claimedWith(complete), "PPPPPPPPPPPP"},
        {"storage map not confirmed", claimedWith(noStorageMap), "PPPPFPPPPPPP"},
        {"confirmed but not claimed", highContrastUnclaimed, "PPPPPPPFPPPP"},
        {"list alternative claimed by the field's name", listAlternativeByFieldName, "PPPPPPFPPPPP"},
        {"artefact alone", {{"CORVANE_A11Y_AUDIT_ARTIFACT", complete}}, "FFFFFFFFFFFF"},
    };
    // The time is passed in rather than read from a clock, so generatedAt can be compared exactly.
    const Date now = dateFromUnixSeconds(1'800'000'000);
    for (const auto& accessibilityCase : cases) {
        const auto report = AccessibilityReadinessEvaluator{}.evaluate(
            AccessibilityReadinessInput::fromEnvironment(accessibilityCase.variables), now);
        EXPECT_EQ(accessibilityVerdicts(report), accessibilityCase.verdicts) << accessibilityCase.name;
        EXPECT_EQ(report.isReadyForPublicRelease(), accessibilityCase.verdicts == "PPPPPPPPPPPP") << accessibilityCase.name;
        EXPECT_EQ(report.generatedAt, now);
        // Stops here on a wrong count, because the loop below indexes twelve rows.
        ASSERT_EQ(report.requirements.size(), 12u);
        for (std::size_t i = 0; i < 12; ++i) {
            EXPECT_EQ(report.requirements[i].id, kAccessibilityReadinessRequirementIDNames.allCases()[i]);
        }
    }

    // Nothing claimed: the bare instructions, all twelve remaining in row order.
    const auto empty = AccessibilityReadinessEvaluator{}.evaluate(AccessibilityReadinessInput::fromEnvironment({}), now);
    EXPECT_FALSE(empty.auditArtifactPath);
    EXPECT_EQ(empty.remainingRequirements(), empty.requirements);
    EXPECT_EQ(empty.requirements[0].title, "Full keyboard navigation");
    EXPECT_EQ(empty.requirements[0].detail,
              "Verify complete keyboard traversal and activation for onboarding, scan, review, settings, tools, "
              "activity, menu, and destructive confirmation workflows.");
    // An unclaimed row gives only its instruction. Neither the hint to provide an artefact nor a
    // complaint about one may follow, as the claim is the first thing missing.
    for (const auto& row : empty.requirements) {
        EXPECT_TRUE(row.detail.starts_with("Verify ")) << row.detail;
        EXPECT_EQ(row.detail.find(" Provide "), std::string::npos) << row.detail;
        EXPECT_EQ(row.detail.find(" The claimed "), std::string::npos) << row.detail;
    }

    const auto storageMap = AccessibilityReadinessEvaluator{}.evaluate(
        AccessibilityReadinessInput::fromEnvironment(claimedWith(noStorageMap)), now);
    // A claimed but unconfirmed row keeps its instruction and adds a sentence with the artefact's
    // path and the exact flag name, so the reader knows which key to look for.
    EXPECT_EQ(storageMap.requirements[4].detail,
              "Verify VoiceOver support for storage map navigation, selection state, file/folder size, and review "
              "actions. The claimed accessibility audit artifact at " + noStorageMap +
                  " does not verify voiceOverStorageMap.");
    EXPECT_EQ(storageMap.remainingRequirements().size(), 1u);
    const auto confirmed = AccessibilityReadinessEvaluator{}.evaluate(
        AccessibilityReadinessInput::fromEnvironment(claimedWith(complete)), now);
    // A passed row swaps the instruction for a statement of what was verified.
    EXPECT_EQ(confirmed.requirements[7].detail,
              "High contrast mode is verified by the accessibility audit artifact across the app and menu.");
}

TEST(ReadinessAccessibility, RecordsRoundTripThroughJson) {
    auto input = AccessibilityReadinessInput::fromEnvironment(accessibilityAllClaimed());
    // The blanks around the path are deliberate: the input record and the report must both carry
    // the text unchanged, without trimming.
    input.auditArtifactPath = " /tmp/a11y.json\n";
    const Json inputJson = input;
    EXPECT_EQ(inputJson["storageMapListAlternativeVerified"], true);
    EXPECT_EQ(inputJson.get<AccessibilityReadinessInput>(), input);

    Json artefact = Json::parse(R"({"reviewer":"QA","reviewedAt":"now","notes":["ok"],"extra":1})");
    for (const auto id : kAccessibilityReadinessRequirementIDNames.allCases()) {
        // Only dynamicType is true, so the confirms check below depends on that flag alone.
        artefact[std::string(kAccessibilityReadinessRequirementIDNames.name(id))] = id == AccessibilityReadinessRequirementID::dynamicType;
    }
    const auto decoded = artefact.get<AccessibilityAuditArtifact>(); // no "testedBuild": fine
    EXPECT_TRUE(decoded.confirms(AccessibilityReadinessRequirementID::dynamicType));
    EXPECT_FALSE(decoded.testedBuild);
    EXPECT_EQ(Json(decoded).get<AccessibilityAuditArtifact>(), decoded);
    Json noFlag = artefact;
    // A missing flag is an error and is not read as false, unlike the optional testedBuild.
    noFlag.erase("highContrast");
    EXPECT_THROW((void)noFlag.get<AccessibilityAuditArtifact>(), CorvaneError);

    const auto report = AccessibilityReadinessEvaluator{}.evaluate(input, dateFromUnixSeconds(1'800'000'000));
    const Json reportJson = report;
    EXPECT_EQ(reportJson["auditArtifactPath"], " /tmp/a11y.json\n");
    EXPECT_EQ(reportJson.get<AccessibilityReadinessReport>(), report);
    Json reviewRequired = reportJson;
    reviewRequired["requirements"][0]["status"] = "reviewRequired"; // not a status of this family
    EXPECT_THROW((void)reviewRequired.get<AccessibilityReadinessReport>(), CorvaneError);
}

} // namespace
} // namespace corvane
