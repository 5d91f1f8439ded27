// The rules every checklist family shares, run once through each family's own evaluator: the
// claim flag, and what a claimed point says about a blank, missing, oversized, undecodable or
// unsigned artefact.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Backend/Readiness/AccessibilityReadiness.hpp"
#include "CorvaneCore/Backend/Readiness/BackendReadiness.hpp"
#include "CorvaneCore/Backend/Readiness/LocalizationReadiness.hpp"
#include "CorvaneCore/Backend/Readiness/ReleaseArtifactReadiness.hpp"
#include "CorvaneCore/Helper/PrivilegedHelperInstallPlanner.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using testing::TempDir;

// A fixed instant keeps the results independent of the clock. The four environment-driven families
// pass it to evaluate, while the helper family's plan call takes no time.
const Date kFamiliesNow = dateFromUnixSeconds(1'800'000'000);

// A value counts as a claim when, with surrounding whitespace dropped and case ignored, it is yes,
// true, on or 1. For example " Yes\n" reduces to yes and is true, while "2" is false, so a number
// other than 1 claims nothing.
TEST(ReadinessFamiliesEvidence, FlagRuleReadsTheFourWords) {
    struct FlagCase {
        std::optional<std::string> value;
        bool expected;
    };
    const std::vector<FlagCase> cases = {
        {" Yes\n", true}, {"TRUE", true}, {"On", true}, {"1", true},     {"\ton ", true},
        {"y", false},     {"enabled", false}, {"2", false}, {"", false},  {"0", false},
        {"no", false},    {"off", false},  {"false", false}, {std::nullopt, false},
    };
    for (const auto& flagCase : cases) {
        Readiness::EnvironmentVariables variables;
        // For the nullopt case the map stays empty, which tests an absent variable apart from one
        // that is set to an empty value.
        if (flagCase.value) variables["CORVANE_A11Y_HIGH_CONTRAST_VERIFIED"] = *flagCase.value;
        EXPECT_EQ(Readiness::environmentFlag(variables, "CORVANE_A11Y_HIGH_CONTRAST_VERIFIED"), flagCase.expected)
            << "[" << flagCase.value.value_or("<unset>") << "]";
        // Names are exact: another spelling of the name claims nothing.
        EXPECT_FALSE(Readiness::environmentFlag(variables, "corvane_a11y_high_contrast_verified"));
    }
}

// One family as the shared table sees it: the environment that claims one point and names the
// artefact, and that point's status and detail.
struct ReadinessFamily {
    // Labels failures and prefixes artefact file names, so families that share one temporary
    // directory don't write over each other's files.
    const char* name;
    std::string familyWord;
    // Follows the base text when no usable path was given. The two are joined without a separator,
    // so any blank between them has to be part of this sentence.
    std::string closingSentence;
    std::string base;      // the claimed point's text before any evidence sentence
    std::string flagKey;   // the artefact flag of that point
    std::string fieldName; // how the point's evidence is named in "does not verify ..."
    Json allFlags;         // every evidence flag of the family's artefact, true
    // Each family has its own report type and status enum. Reducing a row to this shape lets one
    // loop compare them all.
    struct Outcome {
        bool passed;
        std::string detail;
        std::optional<std::string> reportPath;
    };
    // The point's claim is made on each call, so the artefact alone decides the outcome. A nullopt
    // path means no artefact is named, which is different from naming a blank one.
    std::function<Outcome(const std::optional<std::string>& artifactPath)> evaluateClaimed;
};

// Starting from an explicit object makes an empty key list give {} instead of null.
Json readinessFlagsJson(const std::vector<std::string>& keys) {
    Json flags = Json::object();
    for (const auto& key : keys) flags[key] = true;
    return flags;
}

// Each lambda picks its row by position, so the index has to follow the evaluator's row order. If
// rows are inserted or reordered, the base text and flag key here would describe a different point
// than the row being checked. Using at() turns a report that is too short into an exception
// instead of an out-of-range read.
std::vector<ReadinessFamily> readinessFamilies() {
    std::vector<ReadinessFamily> families;
    {
        std::vector<std::string> keys;
        // Taking the keys from the evaluator's own name table means a new requirement ID gets its
        // flag here without an edit. The release, localization and helper families list their keys
        // by hand and have to be kept in step.
        for (const auto id : kAccessibilityReadinessRequirementIDNames.allCases()) {
            keys.emplace_back(kAccessibilityReadinessRequirementIDNames.name(id));
        }
        // The braces fill ReadinessFamily in member order: name, family word, closing sentence,
        // base text, flag key, field name, flags, evaluator. Several neighbours are strings, so
        // swapping two would still compile.
        families.push_back(
            {"accessibility", "accessibility", std::string(AccessibilityReadinessEvaluator::wording.closingSentence),
             "Verify reduced-motion behavior for scans, map transitions, progress indicators, and menu alerts.",
             "reducedMotion", "reducedMotion", readinessFlagsJson(keys), [](const std::optional<std::string>& path) {
                 Readiness::EnvironmentVariables variables{{"CORVANE_A11Y_REDUCED_MOTION_VERIFIED", "1"}};
                 if (path) variables["CORVANE_A11Y_AUDIT_ARTIFACT"] = *path;
                 const auto report = AccessibilityReadinessEvaluator{}.evaluate(
                     AccessibilityReadinessInput::fromEnvironment(variables), kFamiliesNow);
                 // Index 8 is the ninth row, the reduced-motion point claimed above.
                 const auto& row = report.requirements.at(8);
                 return ReadinessFamily::Outcome{row.status == AccessibilityReadinessStatus::passed, row.detail,
                                                 report.auditArtifactPath};
             }});
    }
    {
        std::vector<std::string> keys;
        for (const auto id : kBackendReadinessRequirementIDNames.allCases()) {
            keys.emplace_back(kBackendReadinessRequirementIDNames.name(id));
        }
        families.push_back(
            {"backend", "backend", std::string(BackendReadinessEvaluator::wording.closingSentence),
             "Telemetry endpoint is enabled and sanitizer strips forbidden file/path fields.", "telemetryPrivacy",
             "telemetryPrivacy", readinessFlagsJson(keys), [](const std::optional<std::string>& path) {
                 Readiness::EnvironmentVariables variables{{"CORVANE_TELEMETRY_ENDPOINT_ENABLED", "1"}};
                 if (path) variables["CORVANE_BACKEND_AUDIT_ARTIFACT"] = *path;
                 // Unlike the other evaluators, this one is constructed with a request factory.
                 const auto report = BackendReadinessEvaluator(BackendRequestFactory{"v1"})
                                         .evaluate(BackendReadinessInput::fromEnvironment(variables), kFamiliesNow);
                 // Index 4 is the fifth row, the telemetry point whose text is given as base.
                 const auto& row = report.requirements.at(4);
                 return ReadinessFamily::Outcome{row.status == BackendReadinessStatus::passed, row.detail,
                                                 report.auditArtifactPath};
             }});
    }
    // The artefact carries six flags although the checked row is the tenth, so the report has rows
    // without a flag of their own in this list.
    families.push_back(
        {"release", "release", std::string(ReleaseArtifactReadinessEvaluator::wording.closingSentence),
         "Signed app update manifest verification evidence is present.", "signedUpdateManifest", "signedUpdateManifest",
         readinessFlagsJson({"developerIDSignature", "hardenedRuntime", "notarization", "dragToApplicationsDMG",
                             "signedUpdateManifest", "updatePackageChecksum"}),
         [](const std::optional<std::string>& path) {
             // The claim is spelled "yes" here and "on" for localization, so other accepted words
             // pass through fromEnvironment as well.
             Readiness::EnvironmentVariables variables{{"CORVANE_RELEASE_UPDATE_MANIFEST_VERIFIED", "yes"}};
             if (path) variables["CORVANE_RELEASE_AUDIT_ARTIFACT"] = *path;
             const auto report = ReleaseArtifactReadinessEvaluator{}.evaluate(
                 ReleaseArtifactReadinessInput::fromEnvironment(variables), kFamiliesNow);
             const auto& row = report.requirements.at(9);
             return ReadinessFamily::Outcome{row.status == ReleaseArtifactReadinessStatus::passed, row.detail,
                                             report.auditArtifactPath};
         }});
    families.push_back(
        {"localization", "localization", std::string(LocalizationReadinessEvaluator::wording.closingSentence),
         "Attach native-speaker review evidence for launch-language malware, cleanup, safety copy.",
         "nativeSpeakerReviewed", "nativeSpeakerReviewed",
         readinessFlagsJson({"userFacingStringsExternalized", "malwareCleanupPlainLanguageReviewed", "nativeSpeakerReviewed"}),
         [](const std::optional<std::string>& path) {
             Readiness::EnvironmentVariables variables{{"CORVANE_L10N_NATIVE_SPEAKER_REVIEWED", "on"}};
             if (path) variables["CORVANE_L10N_AUDIT_ARTIFACT"] = *path;
             const auto report = LocalizationReadinessEvaluator{}.evaluate(
                 LocalizationReadinessInput::fromEnvironment(variables), kFamiliesNow);
             // Index 6 is the seventh and last row of the localization report.
             const auto& row = report.requirements.at(6);
             return ReadinessFamily::Outcome{row.status == LocalizationReadinessStatus::passed, row.detail,
                                             report.auditArtifactPath};
         }});
    families.push_back(
        {"helper", "helper", std::string(PrivilegedHelperInstallPlanner::auditClosingSentence),
         "Production XPC transport is marked configured for this release candidate.", "xpcTransport", "xpcTransport",
         readinessFlagsJson({"developerIDTeamSignature", "xpcTransport", "smJobBlessAuthorizationReview", "helperCodeAudit"}),
         [](const std::optional<std::string>& path) {
             // No environment map is involved for this family: the claim and the artefact path go
             // to the planner directly as arguments.
             const auto plan = PrivilegedHelperInstallPlanner::standard().plan(std::nullopt, std::nullopt, std::nullopt,
                                                                              std::nullopt, true, false, path);
             const auto& row = plan.requirements.at(7);
             return ReadinessFamily::Outcome{row.status == PrivilegedHelperInstallRequirementStatus::passed, row.detail,
                                             plan.auditArtifactPath};
         }});
    return families;
}

// For each family, one good artefact is varied one property at a time and evaluated by path. Only
// the file exactly at the size cap passes; each other case must give the exact sentence for its
// own reason.
TEST(ReadinessFamiliesEvidence, EveryFamilySaysWhyItsArtefactDoesNotCount) {
    TempDir temp;
    for (const auto& family : readinessFamilies()) {
        // Case names repeat for each family, so the trace is what tells a failure in one family
        // from the same case in another.
        SCOPED_TRACE(family.name);
        // Padding adds trailing blanks, which JSON allows after a document, so the size changes
        // but the content doesn't. padTo is the total size: a 300-byte document padded to 524288
        // gets 523988 blanks. The comparison also keeps the unsigned subtraction from wrapping
        // when the text is already longer.
        const auto write = [&](const std::string& fileName, Json document, std::size_t padTo = 0) {
            std::string text = document.dump();
            if (padTo > text.size()) text += std::string(padTo - text.size(), ' ');
            return temp.write(std::string(family.name) + "-" + fileName, text).string();
        };
        // The complete artefact. The variants below are copies with a single change, so each
        // failure has one possible cause.
        Json signedOff = family.allFlags;
        signedOff["reviewer"] = "QA Lead";
        signedOff["reviewedAt"] = "2026-12-01";
        // An empty list is enough for notes, but the key itself must be there, as the variant
        // without it shows.
        signedOff["notes"] = Json::array();
        Json noNotes = signedOff;
        noNotes.erase("notes");
        Json blankReviewer = signedOff;
        // A reviewer made of whitespace alone is treated like a missing one.
        blankReviewer["reviewer"] = "  \n";
        Json flagFalse = signedOff;
        flagFalse[family.flagKey] = false;

        // The cap is inclusive: 524288 bytes (512 × 1024) are accepted and one byte more is
        // refused.
        const std::string atCap = write("at-cap.json", signedOff, 524'288);
        const std::string overCap = write("over-cap.json", signedOff, 524'289);
        // This path is never written, and it lies inside the fresh temporary directory, so nothing
        // can be found there.
        const std::string missing = temp.path().string() + "/" + family.name + "-missing.json";
        const std::string noNotesPath = write("no-notes.json", noNotes);
        const std::string blankReviewerPath = write("blank-reviewer.json", blankReviewer);
        const std::string flagFalsePath = write("flag-false.json", flagFalse);
        const std::string claimed = " The claimed " + family.familyWord + " audit artifact at ";

        struct ArtefactCase {
            const char* name;
            std::optional<std::string> path;
            bool passes;
            std::string detail; // ignored when the point passes
        };
        // A blank path gets the same closing sentence as no path, not a "could not be used"
        // message. The line break after the at-cap path shows that the path is trimmed before the
        // file is opened. A file that can't be read or decoded reports the underlying error,
        // whereas one that decodes but lacks sign-off or the flag gets a sentence about its
        // content.
        const std::vector<ArtefactCase> cases = {
            {"no path", std::nullopt, false, family.base + family.closingSentence},
            {"blank path", std::string("   "), false, family.base + family.closingSentence},
            {"missing file", missing, false, family.base + claimed + missing + " could not be used: not found"},
            {"at the cap", atCap + "\n", true, ""},
            {"over the cap", overCap, false,
             family.base + claimed + overCap +
                 " could not be used: Input exceeds maximum allowed size of 524288 byte(s)."},
            {"no notes", noNotesPath, false,
             family.base + claimed + noNotesPath + " could not be used: Missing required key \"notes\"."},
            {"blank reviewer", blankReviewerPath, false,
             family.base + claimed + blankReviewerPath + " is missing reviewer or reviewedAt metadata."},
            {"flag false", flagFalsePath, false,
             family.base + claimed + flagFalsePath + " does not verify " + family.fieldName + "."},
        };
        for (const auto& artefactCase : cases) {
            const auto outcome = family.evaluateClaimed(artefactCase.path);
            EXPECT_EQ(outcome.passed, artefactCase.passes) << artefactCase.name;
            // The text of a passing point is left unchecked, so its empty detail in the table is
            // not an expectation.
            if (!artefactCase.passes) {
                EXPECT_EQ(outcome.detail, artefactCase.detail) << artefactCase.name;
            }
            // The report keeps the path as given, blanks and line breaks included.
            EXPECT_EQ(outcome.reportPath, artefactCase.path) << artefactCase.name;
        }
    }
}

} // namespace
} // namespace corvane
