/*
 * Turns signing-tool text into a CodesignAssessment, the assessment into three distribution gates,
 * and the gate report into a release checklist, checking the result at each stage. The first test
 * feeds a table of texts through parseCodesignOutput and evaluate; the second passes gate reports
 * to ReleaseChecklistBuilder and also covers the JSON forms. The texts are constants and the time
 * is fixed, so no signing tool is run.
 */
#include "CorvaneCore/Backend/Readiness/DistributionReadiness.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace corvane {
namespace {

// Text as `codesign -dv --verbose=4` and `spctl -a -vv` print it for a notarised build.
constexpr const char* kGatesCodesignText =
    "Executable=/Applications/Corvane.app/Contents/MacOS/Corvane\n"
    "Identifier=com.corvane.app\n"
    "Format=app bundle with Mach-O universal (x86_64 arm64)\n"
    "CodeDirectory v=20500 size=1234 flags=0x10000(runtime) hashes=27+7 location=embedded\n"
    "Authority=Developer ID Application: Corvane Ltd (ABCDE12345)\n"
    "Authority=Developer ID Certification Authority\n"
    "Authority=Apple Root CA\n"
    "TeamIdentifier=ABCDE12345\n";
// The notarized flag needs both the word "accepted" and the word "notarized" from this text; the
// table below removes one at a time.
constexpr const char* kGatesSpctlText =
    "/Applications/Corvane.app: accepted\nsource=Notarized Developer ID\n"
    "origin=Developer ID Application: Corvane Ltd (ABCDE12345)\n";

// Each row is checked twice: first the four parsed flags, then the gates that evaluate derives
// from them.
TEST(ReadinessGates, ToolTextBecomesTheAssessmentAndTheGates) {
    struct GatesCase {
        const char* name;
        std::string codesign;
        std::string spctl;
        CodesignAssessment expected; // signed, hardened runtime, Developer ID, notarized
    };
    // The first three flags come from the codesign text and the last from the spctl text, which is
    // why the row with the words swapped between the texts yields nothing. Matching ignores case.
    // Signed needs an authority line or "valid on disk", while Developer ID needs only its name,
    // so the two can differ: naming the certificate without a signature line gives {false, false,
    // true, false}.
    const std::vector<GatesCase> cases = {
        {"empty texts", "", "", {false, false, false, false}},
        {"notarised release", kGatesCodesignText, kGatesSpctlText, {true, true, true, true}},
        {"authority line in capitals", "AUTHORITY=DEVELOPER ID APPLICATION: X", "", {true, false, true, false}},
        {"valid on disk only", "/Applications/Corvane.app: valid on disk\n", "", {true, false, false, false}},
        {"Developer ID named without a signature line", "Developer ID Application: X", "", {false, false, true, false}},
        {"runtime anywhere", "Runtime Version=11.0.0", "", {false, true, false, false}},
        {"flags value alone", "CodeDirectory flags=0x10000 hashes=1", "", {false, true, false, false}},
        {"accepted but not notarised", "", "/Applications/Corvane.app: accepted\nsource=Developer ID\n",
         {false, false, false, false}},
        // "notarized" inside "Unnotarized" is not the word.
        {"accepted but unnotarised", "", "/Applications/Corvane.app: accepted\nsource=Unnotarized Developer ID\n",
         {false, false, false, false}},
        {"rejected", "", "/Applications/Corvane.app: rejected\nsource=Notarized Developer ID\n",
         {false, false, false, false}},
        {"\"unaccepted\" is not accepted", "", "status: unaccepted, source=Notarized Developer ID",
         {false, false, false, false}},
        {"words only in the wrong text", "accepted notarized", "Authority=Developer ID Application runtime",
         {false, false, false, false}},
        {"notarized in capitals", "", "ACCEPTED\nSOURCE=NOTARIZED DEVELOPER ID", {false, false, false, true}},
    };
    const Date now = dateFromUnixSeconds(1'800'000'000);
    for (const auto& gatesCase : cases) {
        const auto assessment = DistributionReadinessEvaluator::parseCodesignOutput(gatesCase.codesign, gatesCase.spctl);
        EXPECT_EQ(assessment, gatesCase.expected) << gatesCase.name;
        const auto report = DistributionReadinessEvaluator{}.evaluate(assessment, now);
        // A fatal assertion, because the lines below index the three results directly.
        ASSERT_EQ(report.results.size(), 3u);
        EXPECT_EQ(report.generatedAt, now);
        // The signing gate needs two flags together. "Valid on disk only" is signed without a
        // Developer ID and fails it, as does a Developer ID named without a signature.
        EXPECT_EQ(report.results[0].status == DistributionGateStatus::passed, assessment.signed_ && assessment.developerID);
        EXPECT_EQ(report.results[1].status == DistributionGateStatus::passed, assessment.hardenedRuntime);
        EXPECT_EQ(report.results[2].status == DistributionGateStatus::passed, assessment.notarized);
    }

    // Empty braces give an assessment with no flag set, so all three gates fail and their order
    // and messages are pinned together.
    const auto failing = DistributionReadinessEvaluator{}.evaluate({}, now);
    EXPECT_EQ(failing.results, (std::vector<DistributionGateResult>{
                                   {"Developer ID signing", DistributionGateStatus::failed, "Developer ID signature is missing."},
                                   {"Hardened runtime", DistributionGateStatus::failed,
                                    "Hardened runtime is required for direct distribution."},
                                   {"Notarization", DistributionGateStatus::failed,
                                    "Notarization must pass before public v1.0."}}));
    EXPECT_FALSE(failing.isReadyForDirectDownload());
    const auto passing = DistributionReadinessEvaluator{}.evaluate({true, true, true, true}, now);
    EXPECT_EQ(passing.results[2].message, "Notarization ticket is accepted.");
    EXPECT_TRUE(passing.isReadyForDirectDownload());
    // A report without results counts as ready, since it holds no gate that has not passed.
    EXPECT_TRUE(DistributionReadinessReport{}.isReadyForDirectDownload());
    // Readiness asks for passed, not merely for the absence of failed, so one unknown gate is
    // enough to block it.
    auto unknown = passing;
    unknown.results[1].status = DistributionGateStatus::unknown;
    EXPECT_FALSE(unknown.isReadyForDirectDownload());
}

TEST(ReadinessGates, GeneralAvailabilityItemsInTheirFixedOrder) {
    const Date now = dateFromUnixSeconds(1'800'000'000);
    const auto notReady = DistributionReadinessEvaluator{}.evaluate({}, now);
    // The four booleans follow the item order after distribution: backend, privileged helper,
    // localization, accessibility. With true, false, true, false and a failing report, the first,
    // third and fifth items remain.
    const auto checklist = ReleaseChecklistBuilder{}.build(notReady, true, false, true, false);
    std::vector<std::string> ids;
    for (const auto& item : checklist.items) {
        ids.push_back(item.id);
        EXPECT_TRUE(item.requiredForGA);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"distribution", "backend", "privileged-helper", "localization", "accessibility"}));
    EXPECT_EQ(checklist.items[1].title, "Account, update, malware/rule, diagnostics, and sample endpoints configured");
    // The remaining items keep the checklist's order, so the comparison is on sequence as well as
    // content.
    std::vector<std::string> remaining;
    for (const auto& item : checklist.remainingRequiredItems()) remaining.push_back(item.id);
    EXPECT_EQ(remaining, (std::vector<std::string>{"distribution", "privileged-helper", "accessibility"}));

    const auto ready = DistributionReadinessEvaluator{}.evaluate({true, true, true, true}, now);
    EXPECT_TRUE(ReleaseChecklistBuilder{}.build(ready, true, true, true, true).remainingRequiredItems().empty());

    // A decoded item not required for GA never remains, satisfied or not.
    Json decoded = checklist;
    // Item 0 is distribution, one of the three that remained, so dropping its requirement leaves
    // two.
    decoded["items"][0]["requiredForGA"] = false;
    EXPECT_EQ(decoded.get<ReleaseChecklist>().remainingRequiredItems().size(), 2u);
    EXPECT_EQ(Json(checklist).get<ReleaseChecklist>(), checklist);

    const Json report = ready;
    EXPECT_EQ(report.get<DistributionReadinessReport>(), ready);
    // The member is signed_ because signed is a C++ keyword, but the JSON key has no underscore.
    const Json assessment = CodesignAssessment{true, false, true, false};
    EXPECT_EQ(assessment, (Json{{"signed", true}, {"hardenedRuntime", false}, {"developerID", true}, {"notarized", false}}));
    Json capitalised = report;
    // Status names are matched exactly, so a capital letter makes decoding throw instead of
    // falling back to unknown.
    capitalised["results"][0]["status"] = "Passed";
    EXPECT_THROW((void)capitalised.get<DistributionReadinessReport>(), CorvaneError);
    Json unknownStatus = report;
    // "unknown" is a valid stored status: the report decodes, but it is no longer ready.
    unknownStatus["results"][0]["status"] = "unknown";
    EXPECT_FALSE(unknownStatus.get<DistributionReadinessReport>().isReadyForDirectDownload());
    Json noMessage = report;
    // A missing message is refused at decoding and not replaced by an empty one.
    noMessage["results"][0].erase("message");
    EXPECT_THROW((void)noMessage.get<DistributionReadinessReport>(), CorvaneError);
}

} // namespace
} // namespace corvane
