/*
 * Joins two independent sources into the accessibility checklist: the engineer's claim flags and
 * the reviewer's audit artefact. A static table, indexed by the point's identifier, supplies the
 * variable to read, the row title and the wording for either outcome. Claims come from the
 * environment or from JSON, and evaluate then loads the artefact and builds one row for each point
 * in identifier order. The JSON functions walk the same identifier list, so their flag keys follow
 * the enum's names. The evaluator keeps nothing between calls; what an evaluation learns is in the
 * report it returns.
 */
#include "CorvaneCore/Backend/Readiness/AccessibilityReadiness.hpp"

#include <nlohmann/json.hpp>

namespace corvane {
namespace {

// The views point at string literals, so a row can be used without regard to lifetime; evaluate
// copies the title and the passing detail into strings of the report's own.
struct AccessibilityPointText {
    std::string_view variable;
    std::string_view title;
    std::string_view verification; // the instruction; the base of every failing detail
    std::string_view confirmation;  // the passing detail
};

// In identifier order.
constexpr std::array<AccessibilityPointText, kAccessibilityRequirementCount> kAccessibilityPointTexts{{
    {"CORVANE_A11Y_KEYBOARD_NAVIGATION_VERIFIED", "Full keyboard navigation",
     "Verify complete keyboard traversal and activation for onboarding, scan, review, settings, tools, activity, "
     "menu, and destructive confirmation workflows.",
     "Keyboard navigation audit evidence is present for onboarding, scan, review, settings, tools, activity, menu, "
     "and destructive confirmation workflows."},
    {"CORVANE_A11Y_VOICEOVER_CONTROLS_VERIFIED", "VoiceOver labels for controls",
     "Verify VoiceOver labels for all buttons, toggles, fields, pickers, tables, and action controls.",
     "VoiceOver labels are verified by the accessibility audit artifact for all primary controls."},
    {"CORVANE_A11Y_VOICEOVER_SCAN_CATEGORIES_VERIFIED", "VoiceOver labels for scan categories",
     "Verify VoiceOver labels and values for scan categories, selectable result cards, and review groups.",
     "VoiceOver labels are verified by the accessibility audit artifact for scan categories and review result "
     "groups."},
    {"CORVANE_A11Y_VOICEOVER_CHART_SUMMARIES_VERIFIED", "VoiceOver chart summaries",
     "Verify nonvisual summaries for health, storage, activity, and monitor charts.",
     "VoiceOver summaries are verified by the accessibility audit artifact for health, storage, activity, and "
     "monitor chart views."},
    {"CORVANE_A11Y_VOICEOVER_STORAGE_MAP_VERIFIED", "VoiceOver storage map",
     "Verify VoiceOver support for storage map navigation, selection state, file/folder size, and review actions.",
     "VoiceOver support is verified by the accessibility audit artifact for storage map navigation, selection, and "
     "review actions."},
    {"CORVANE_A11Y_VOICEOVER_MENU_MONITORS_VERIFIED", "VoiceOver menu monitors",
     "Verify VoiceOver labels and values for storage, memory, swap, CPU, battery, network, device, and protection "
     "menu monitors.",
     "VoiceOver labels are verified by the accessibility audit artifact for menu-bar monitor cards and alerts."},
    {"CORVANE_A11Y_STORAGE_MAP_LIST_VERIFIED", "Storage map list alternative",
     "Verify accessible list-only storage map browsing, sorting, selection, and final review.",
     "Accessible list alternative is verified by the accessibility audit artifact for storage map browsing and "
     "selection."},
    {"CORVANE_A11Y_HIGH_CONTRAST_VERIFIED", "High contrast support",
     "Verify contrast in standard and increased-contrast appearances across app and menu surfaces.",
     "High contrast mode is verified by the accessibility audit artifact across the app and menu."},
    {"CORVANE_A11Y_REDUCED_MOTION_VERIFIED", "Reduced motion support",
     "Verify reduced-motion behavior for scans, map transitions, progress indicators, and menu alerts.",
     "Reduced motion behavior is verified by the accessibility audit artifact for scans, map transitions, progress, "
     "and alerts."},
    {"CORVANE_A11Y_DYNAMIC_TYPE_VERIFIED", "Dynamic Type where appropriate",
     "Verify macOS text scaling behavior and truncation handling in dense app/menu surfaces.",
     "Dynamic Type and text scaling behavior are verified by the accessibility audit artifact for macOS surfaces "
     "where appropriate."},
    {"CORVANE_A11Y_COLOR_INDEPENDENT_STATUS_VERIFIED", "Color-independent status",
     "Verify that risk, status, selected state, and blocked state never rely on color alone.",
     "Risk and status are verified by the accessibility audit artifact to use text/icon/status labels in addition "
     "to color."},
    {"CORVANE_A11Y_DESTRUCTIVE_CONFIRMATIONS_VERIFIED", "Destructive confirmation clarity",
     "Verify destructive confirmation copy, VoiceOver labels, focus order, and explicit action/cancel button "
     "titles.",
     "Destructive confirmations are verified by the accessibility audit artifact with clear text, accessible "
     "labels, and explicit button titles."},
}};

// The enum value is the row index, with no range check, so id must be one of the declared points.
// For example highContrast has value 7 and takes the eighth row. Reordering the enum means
// reordering the table with it: a mismatch still compiles and pairs a point with another point's
// variable and wording.
const AccessibilityPointText& accessibilityTextOf(AccessibilityReadinessRequirementID id) {
    return kAccessibilityPointTexts[static_cast<std::size_t>(id)];
}

// Shared by the input's writer and reader so that both use the same spelling: reducedMotion
// becomes "reducedMotionVerified". The artefact uses the bare name instead.
std::string accessibilityInputKey(AccessibilityReadinessRequirementID id) {
    return std::string(kAccessibilityReadinessRequirementIDNames.name(id)) + "Verified";
}

} // namespace

// The result refers to a literal in the table and stays valid for the life of the program.
std::string_view AccessibilityReadinessEvaluator::variableName(AccessibilityReadinessRequirementID id) {
    return accessibilityTextOf(id).variable;
}

std::string_view AccessibilityReadinessEvaluator::title(AccessibilityReadinessRequirementID id) {
    return accessibilityTextOf(id).title;
}

// Variable names are looked up in the text table and not derived from the identifier, because the
// two do not always match: storageMapListAlternative is claimed by a variable ending in
// STORAGE_MAP_LIST_VERIFIED.
AccessibilityReadinessInput AccessibilityReadinessInput::fromEnvironment(
    const Readiness::EnvironmentVariables& variables) {
    AccessibilityReadinessInput input;
    for (const auto id : kAccessibilityReadinessRequirementIDNames.allCases()) {
        input.verified[static_cast<std::size_t>(id)] = Readiness::environmentFlag(variables, accessibilityTextOf(id).variable);
    }
    input.auditArtifactPath = Readiness::environmentText(variables, "CORVANE_A11Y_AUDIT_ARTIFACT");
    return input;
}

AccessibilityReadinessReport AccessibilityReadinessEvaluator::evaluate(const AccessibilityReadinessInput& input,
                                                                      Date now) const {
    // Loaded ahead of the loop, even when nothing is claimed, so that all rows are judged against
    // the same reading of the artefact.
    const auto status = Readiness::loadAuditArtifact<AccessibilityAuditArtifact>(input.auditArtifactPath);
    AccessibilityReadinessReport report{now, input.auditArtifactPath, {}};
    for (const auto id : kAccessibilityReadinessRequirementIDNames.allCases()) {
        const AccessibilityPointText& text = accessibilityTextOf(id);
        const bool claimed = input.claims(id);
        // Both halves are needed, and an unclaimed point never reaches the evidence check. With
        // reducedMotion claimed and the artefact's reducedMotion flag false, confirmed is false
        // and the row fails, just as it does when the artefact confirms a point nobody claimed.
        const bool confirmed = claimed && Readiness::evidenceHolds<AccessibilityAuditArtifact>(
                                              status, [id](const auto& artifact) { return artifact.confirms(id); });
        // The failing text is given the claim and the load result as well as the instruction, so
        // it has what it needs to tell a missing claim from missing evidence.
        report.requirements.push_back(
            {id, confirmed ? AccessibilityReadinessStatus::passed : AccessibilityReadinessStatus::failed,
             std::string(text.title),
             confirmed ? std::string(text.confirmation)
                       : Readiness::evidenceFailure(claimed, status, wording, text.verification,
                                                    kAccessibilityReadinessRequirementIDNames.name(id))});
    }
    return report;
}

// Starting from an empty object discards whatever json held before. False flags are written too,
// because the reader requires a member for each point.
void to_json(Json& json, const AccessibilityReadinessInput& input) {
    json = Json::object();
    for (const auto id : kAccessibilityReadinessRequirementIDNames.allCases()) json[accessibilityInputKey(id)] = input.claims(id);
    if (input.auditArtifactPath) json["auditArtifactPath"] = *input.auditArtifactPath;
}

void from_json(const Json& json, AccessibilityReadinessInput& input) {
    for (const auto id : kAccessibilityReadinessRequirementIDNames.allCases()) {
        // The key is a temporary string; it lives until the end of this full expression, so the
        // pointer is good for the call and must not be kept beyond it.
        input.verified[static_cast<std::size_t>(id)] = requireMember<bool>(json, accessibilityInputKey(id).c_str());
    }
    input.auditArtifactPath = optionalMember<std::string>(json, "auditArtifactPath");
}

// Writes each point under its bare name, for example "highContrast": true, beside the review
// metadata. An absent tested build leaves its key out, while empty notes are still written as an
// empty array.
void to_json(Json& json, const AccessibilityAuditArtifact& artifact) {
    json = Json::object();
    for (const auto id : kAccessibilityReadinessRequirementIDNames.allCases()) {
        json[std::string(kAccessibilityReadinessRequirementIDNames.name(id))] = artifact.confirms(id);
    }
    json["reviewer"] = artifact.reviewer;
    json["reviewedAt"] = artifact.reviewedAt;
    if (artifact.testedBuild) json["testedBuild"] = *artifact.testedBuild;
    json["notes"] = artifact.notes;
}

// Fields are filled one after another in place, so if a read throws, the artefact is left partly
// updated and should be discarded.
void from_json(const Json& json, AccessibilityAuditArtifact& artifact) {
    for (const auto id : kAccessibilityReadinessRequirementIDNames.allCases()) {
        artifact.confirmed[static_cast<std::size_t>(id)] =
            requireMember<bool>(json, std::string(kAccessibilityReadinessRequirementIDNames.name(id)).c_str());
    }
    artifact.reviewer = requireMember<std::string>(json, "reviewer");
    artifact.reviewedAt = requireMember<std::string>(json, "reviewedAt");
    artifact.testedBuild = optionalMember<std::string>(json, "testedBuild");
    artifact.notes = requireMember<std::vector<std::string>>(json, "notes");
}

// The verdict on public release is not written; it is worked out from the rows whenever it is
// asked for.
void to_json(Json& json, const AccessibilityReadinessReport& report) {
    json = Json::object();
    json["generatedAt"] = dateJson(report.generatedAt);
    if (report.auditArtifactPath) json["auditArtifactPath"] = *report.auditArtifactPath;
    json["requirements"] = report.requirements;
}

// Rows are taken as the document states them and nothing is evaluated again, so a report read back
// describes the moment in generatedAt and not the current claims or artefact.
void from_json(const Json& json, AccessibilityReadinessReport& report) {
    report.generatedAt = requireDate(json, "generatedAt");
    report.auditArtifactPath = optionalMember<std::string>(json, "auditArtifactPath");
    report.requirements = requireMember<std::vector<AccessibilityReadinessRequirement>>(json, "requirements");
}

} // namespace corvane
