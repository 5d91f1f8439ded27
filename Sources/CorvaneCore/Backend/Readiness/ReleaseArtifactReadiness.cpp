/*
 * Judges one built release and reports a row for each point, passed or failed, with a sentence
 * saying why. The evaluator gathers its evidence first (paths, parsed tool output, digests, the
 * audit artefact) and then appends the rows in identifier order without stopping at a failure.
 * Some rows follow from the evidence alone; the others start from a claim, which the artefact must
 * also confirm. The report can be recast as distribution gates, and the input, artefact and report
 * each convert to and from JSON, partly through tables of keys and member pointers.
 */
#include "CorvaneCore/Backend/Readiness/ReleaseArtifactReadiness.hpp"

#include <charconv>
#include <filesystem>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"

namespace corvane {
namespace {

using ReleaseID = ReleaseArtifactRequirementID;
using ReleaseStatus = ReleaseArtifactReadinessStatus;

// The fixed wording of one point. Where a claim was made but the artefact does not bear it out,
// passDetail also opens the failure text, so it has to read well with another sentence after it.
struct ReleasePointText {
    std::string_view title;
    std::string_view passDetail; // the two paths and the minimum version are appended by the row
    std::string_view failDetail;
};

// In identifier order.
constexpr std::array<ReleasePointText, 11> kReleasePointTexts{{
    {"App bundle artifact", "", "Provide a built Corvane.app release bundle path with --release-app-bundle."},
    {"macOS 11+ minimum support", "", "Provide --minimum-os 11.0 or another supported value that does not exceed macOS 11."},
    {"Intel and Apple Silicon support", "Architecture evidence includes x86_64 and arm64.",
     "Provide architecture evidence containing both x86_64 and arm64."},
    {"Developer ID signature", "Developer ID Application signature evidence is present.",
     "Provide codesign evidence with a Developer ID Application authority."},
    {"Hardened runtime", "Hardened runtime evidence is present.", "Provide codesign evidence showing hardened runtime."},
    {"Apple notarization", "spctl/notarization evidence shows an accepted notarized Developer ID build.",
     "Provide spctl/notarization evidence showing accepted notarized Developer ID status."},
    {"DMG artifact", "", "Provide a built .dmg artifact path with --release-dmg."},
    {"DMG checksum", "Release DMG SHA-256 matches expected evidence.",
     "Provide --release-dmg-sha256 matching the release DMG SHA-256."},
    {"Drag-to-Applications installer flow", "DMG drag-to-Applications installer flow is verified.",
     "Verify the DMG drag-to-Applications installer flow and provide --dmg-drag-to-applications."},
    {"Signed app update manifest", "Signed app update manifest verification evidence is present.",
     "Verify the signed app update manifest and provide --update-manifest-verified."},
    {"Update package checksum", "App update package checksum verification evidence is present.",
     "Verify the app update package checksum and provide --update-package-checksum."},
}};

// The identifier's numeric value is the index, unchecked: the text table must keep the
// enumeration's declaration order, and a new identifier needs its entry at the same position.
const ReleasePointText& releaseTextOf(ReleaseID id) { return kReleasePointTexts[static_cast<std::size_t>(id)]; }

// An empty passDetail selects the table's text. A failed row drops whatever was passed in and
// shows failDetail, so callers may build the pass text before knowing the outcome.
ReleaseArtifactRequirement releaseRow(ReleaseID id, bool passed, std::string passDetail = {}) {
    const ReleasePointText& text = releaseTextOf(id);
    if (passDetail.empty()) passDetail = std::string(text.passDetail);
    return {id, passed ? ReleaseStatus::passed : ReleaseStatus::failed, std::string(text.title),
            passed ? std::move(passDetail) : std::string(text.failDetail)};
}

// The last component of a path as an address names it: trailing slashes do not count.
std::string releaseLastComponent(const std::string& path) {
    // A bundle is a directory and is often written with a trailing slash, for which filename()
    // would be empty: "/out/Corvane.app/" has to give "Corvane.app". The size test keeps a lone
    // "/" from being emptied.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.ends_with('/')) trimmed.pop_back();
    return std::filesystem::path(trimmed).filename().string();
}

// The error_code overload answers false instead of throwing when the path cannot be examined, so
// such a path fails its row like a missing one.
bool releaseItemExists(const std::optional<std::string>& path) {
    if (!path || path->empty()) return false;
    std::error_code error;
    return std::filesystem::exists(*path, error);
}

} // namespace

// For example " 11.0 " gives {11, 0} and "11..3" gives {11, 3}, while "11.x" and a blank text give
// nothing. One bad piece rejects the whole text; no partial version is returned.
std::optional<std::vector<std::int64_t>> ReleaseArtifactReadinessEvaluator::parseVersion(std::string_view text) {
    const std::string trimmed = trimmedWhitespaceAndNewlines(text);
    std::vector<std::int64_t> pieces;
    std::size_t start = 0;
    while (start <= trimmed.size()) {
        // Without a further dot, find returns npos; the clamp turns that into the end of the text,
        // so the last piece is taken and start moves past the size, ending the loop. Unclamped,
        // npos + 1 would wrap to 0 and the scan would begin again.
        const std::size_t dot = std::min(trimmed.find('.', start), trimmed.size());
        std::string_view piece = std::string_view(trimmed).substr(start, dot - start);
        start = dot + 1;
        if (piece.empty()) continue;
        // from_chars accepts a minus sign but no plus, so one plus is removed by hand: "+11" reads
        // as 11, while "+" and "++11" make the text invalid.
        if (piece.starts_with('+')) piece.remove_prefix(1);
        if (piece.empty() || piece.starts_with('+')) return std::nullopt;
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // The number must use up the whole piece: "11beta" stops at the "b" and is refused, as is
        // a value too large for 64 bits.
        if (error != std::errc{} || end != piece.data() + piece.size()) return std::nullopt;
        pieces.push_back(value);
    }
    if (pieces.empty()) return std::nullopt;
    return pieces;
}

// {11} and {11, 0} compare equal because the shorter list is padded with zeros; {10, 15} against
// {11, 0} gives -1, decided at the first position, and {11, 0, 1} against {11, 0} gives 1.
int ReleaseArtifactReadinessEvaluator::compareVersion(const std::vector<std::int64_t>& a,
                                                      const std::vector<std::int64_t>& b) {
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::int64_t left = i < a.size() ? a[i] : 0;
        const std::int64_t right = i < b.size() ? b[i] : 0;
        if (left != right) return left < right ? -1 : 1;
    }
    return 0;
}

// A plain substring search, so the order of the names and the tool's surrounding words do not
// matter. Absent output is treated as empty text and fails.
bool ReleaseArtifactReadinessEvaluator::supportsIntelAndAppleSilicon(const std::optional<std::string>& architectureOutput) {
    const std::string text = asciiLowercased(architectureOutput.value_or(""));
    return text.find("x86_64") != std::string::npos && text.find("arm64") != std::string::npos;
}

ReleaseArtifactReadinessInput ReleaseArtifactReadinessInput::fromEnvironment(
    const Readiness::EnvironmentVariables& variables) {
    using Readiness::environmentFlag;
    using Readiness::environmentText;
    // The values are matched to the fields by position alone. Neighbouring fields share a type, so
    // a swapped pair would still compile; keep this list in the declaration order of the
    // structure.
    return {
        environmentText(variables, "CORVANE_RELEASE_APP_BUNDLE"),
        environmentText(variables, "CORVANE_RELEASE_MINIMUM_OS"),
        environmentText(variables, "CORVANE_RELEASE_ARCHITECTURES"),
        environmentText(variables, "CORVANE_RELEASE_CODESIGN_OUTPUT"),
        environmentText(variables, "CORVANE_RELEASE_SPCTL_OUTPUT"),
        environmentText(variables, "CORVANE_RELEASE_DMG"),
        environmentText(variables, "CORVANE_RELEASE_DMG_SHA256"),
        environmentFlag(variables, "CORVANE_RELEASE_DMG_DRAG_TO_APPLICATIONS_VERIFIED"),
        environmentFlag(variables, "CORVANE_RELEASE_UPDATE_MANIFEST_VERIFIED"),
        environmentFlag(variables, "CORVANE_RELEASE_UPDATE_PACKAGE_CHECKSUM_VERIFIED"),
        environmentText(variables, "CORVANE_RELEASE_AUDIT_ARTIFACT"),
    };
}

// Every row is appended whatever the earlier ones gave, so one run shows all that is still to be
// done.
ReleaseArtifactReadinessReport ReleaseArtifactReadinessEvaluator::evaluate(const ReleaseArtifactReadinessInput& input,
                                                                           Date now) const {
    // The existence test also guards the dereference: it is false for an absent or empty path. The
    // ".app" suffix is matched in exactly this case, unlike the disk image's extension below.
    const bool appBundlePresent =
        releaseItemExists(input.appBundlePath) && releaseLastComponent(*input.appBundlePath).ends_with(".app");
    // One parse of both texts, absent ones passed as empty, supplies the claims of the signature,
    // hardened runtime and notarization rows.
    const CodesignAssessment signing = DistributionReadinessEvaluator::parseCodesignOutput(
        input.codesignOutput.value_or(""), input.spctlOutput.value_or(""));
    const bool dmgPresent = releaseItemExists(input.dmgPath);
    const std::string dmgName = input.dmgPath ? releaseLastComponent(*input.dmgPath) : std::string();
    const std::optional<std::string> digest =
        input.dmgPath && !input.dmgPath->empty() ? FileSystemUtilities::sha256Hex(*input.dmgPath) : std::nullopt;
    // Only the expected digest is trimmed and lower-cased. The computed one is compared as it is
    // returned, so the match relies on it being lower-case hexadecimal.
    const std::optional<std::string> expectedDigest =
        input.expectedDMGSHA256 ? std::optional(asciiLowercased(trimmedWhitespaceAndNewlines(*input.expectedDMGSHA256)))
                                : std::nullopt;
    // Loaded once, so all the confirmed rows are judged against the same artefact. A failed load
    // is kept in the status and surfaces in the detail of each claimed row.
    const auto status = Readiness::loadAuditArtifact<ReleaseArtifactAuditArtifact>(input.auditArtifactPath);

    const auto minimum = input.minimumSupportedOS ? parseVersion(*input.minimumSupportedOS) : std::nullopt;
    // The release may not demand more than macOS 11.0: "10.15" and "11" hold, "11.1" and "12" do
    // not. An absent or unreadable version fails.
    const bool minimumHolds = minimum && compareVersion(*minimum, {11, 0}) <= 0;

    // A point that rests on a claim passes only when the artefact confirms it; an unclaimed point
    // keeps its own instruction and the artefact is not consulted.
    const auto confirmedRow = [&status](ReleaseID id, bool claimed, bool ReleaseArtifactAuditArtifact::*flag,
                                        std::string_view field) {
        if (!claimed) return releaseRow(id, false);
        if (Readiness::evidenceHolds<ReleaseArtifactAuditArtifact>(
                status, [flag](const ReleaseArtifactAuditArtifact& artifact) { return artifact.*flag; })) {
            return releaseRow(id, true);
        }
        // The claim itself held, so the detail opens with the pass text and then says what the
        // artefact lacks: "Hardened runtime evidence is present. The claimed release audit
        // artifact at /a.json does not verify hardenedRuntime."
        ReleaseArtifactRequirement row = releaseRow(id, false);
        row.detail = Readiness::auditEvidenceFailure(status, wording, releaseTextOf(id).passDetail, field);
        return row;
    };

    // The paths are copied as supplied, so the audit path here can still carry white space that
    // the loader trimmed from its own copy.
    ReleaseArtifactReadinessReport report{now, input.appBundlePath, input.dmgPath, input.auditArtifactPath, {}};
    auto& rows = report.requirements;
    // The pass text is built even when the row fails, hence the fallback for an absent path;
    // releaseRow then discards it.
    rows.push_back(releaseRow(ReleaseID::appBundle, appBundlePresent,
                              "Release app bundle exists at " + input.appBundlePath.value_or("") + "."));
    rows.push_back(releaseRow(ReleaseID::macOSMinimum, minimumHolds,
                              "Minimum supported macOS is " + input.minimumSupportedOS.value_or("") +
                                  ", preserving the PRD macOS 11+ gate."));
    rows.push_back(releaseRow(ReleaseID::universalArchitectures, supportsIntelAndAppleSilicon(input.architectureOutput)));
    rows.push_back(confirmedRow(ReleaseID::developerIDSignature, signing.signed_ && signing.developerID,
                                &ReleaseArtifactAuditArtifact::developerIDSignature, "developerIDSignature"));
    rows.push_back(confirmedRow(ReleaseID::hardenedRuntime, signing.hardenedRuntime,
                                &ReleaseArtifactAuditArtifact::hardenedRuntime, "hardenedRuntime"));
    rows.push_back(confirmedRow(ReleaseID::notarization, signing.notarized, &ReleaseArtifactAuditArtifact::notarization,
                                "notarization"));
    const std::size_t dot = dmgName.rfind('.');
    // The last dot decides, in any letter case: "Corvane.DMG" holds and "Corvane.dmg.zip" does
    // not. A dot in first place starts a hidden name, not an extension, so ".dmg" alone fails.
    const bool dmgExtension = dot != std::string::npos && dot > 0 && asciiLowercased(dmgName.substr(dot + 1)) == "dmg";
    rows.push_back(releaseRow(ReleaseID::dmgArtifact, dmgPresent && dmgExtension,
                              "Release DMG exists at " + input.dmgPath.value_or("") + "."));
    // Both digests must be present, so a missing expectation fails the row instead of skipping the
    // check. The file's extension plays no part here.
    rows.push_back(releaseRow(ReleaseID::dmgChecksum, digest && expectedDigest && *digest == *expectedDigest));
    // From here on the claims are the operator's flags, not something parsed from tool output.
    rows.push_back(confirmedRow(ReleaseID::dragToApplicationsDMG, input.dragToApplicationsDMGVerified,
                                &ReleaseArtifactAuditArtifact::dragToApplicationsDMG, "dragToApplicationsDMG"));
    rows.push_back(confirmedRow(ReleaseID::signedUpdateManifest, input.signedUpdateManifestVerified,
                                &ReleaseArtifactAuditArtifact::signedUpdateManifest, "signedUpdateManifest"));
    rows.push_back(confirmedRow(ReleaseID::updatePackageChecksum, input.updatePackageChecksumVerified,
                                &ReleaseArtifactAuditArtifact::updatePackageChecksum, "updatePackageChecksum"));
    return report;
}

DistributionReadinessReport ReleaseArtifactReadinessReport::distributionReadinessReport() const {
    DistributionReadinessReport gates{generatedAt, {}};
    // Order, titles and details carry over, but the identifiers do not: a gate can be traced to
    // its row only by title or position. Any status other than passed becomes failed.
    for (const auto& row : requirements) {
        gates.results.push_back({row.title,
                                 row.status == ReleaseArtifactReadinessStatus::passed ? DistributionGateStatus::passed
                                                                                      : DistributionGateStatus::failed,
                                 row.detail});
    }
    return gates;
}

namespace {

// The optional texts of the input, in field order, with their keys.
constexpr std::array<std::pair<std::string_view, std::optional<std::string> ReleaseArtifactReadinessInput::*>, 7>
    kReleaseInputTexts{{
        {"appBundlePath", &ReleaseArtifactReadinessInput::appBundlePath},
        {"minimumSupportedOS", &ReleaseArtifactReadinessInput::minimumSupportedOS},
        {"architectureOutput", &ReleaseArtifactReadinessInput::architectureOutput},
        {"codesignOutput", &ReleaseArtifactReadinessInput::codesignOutput},
        {"spctlOutput", &ReleaseArtifactReadinessInput::spctlOutput},
        {"dmgPath", &ReleaseArtifactReadinessInput::dmgPath},
        {"expectedDMGSHA256", &ReleaseArtifactReadinessInput::expectedDMGSHA256},
    }};

// Writing and reading both walk this table, which keeps their keys the same. A flag left out of it
// would be neither written nor read and would stay false after loading.
constexpr std::array<std::pair<std::string_view, bool ReleaseArtifactAuditArtifact::*>, 6> kReleaseArtifactFlags{{
    {"developerIDSignature", &ReleaseArtifactAuditArtifact::developerIDSignature},
    {"hardenedRuntime", &ReleaseArtifactAuditArtifact::hardenedRuntime},
    {"notarization", &ReleaseArtifactAuditArtifact::notarization},
    {"dragToApplicationsDMG", &ReleaseArtifactAuditArtifact::dragToApplicationsDMG},
    {"signedUpdateManifest", &ReleaseArtifactAuditArtifact::signedUpdateManifest},
    {"updatePackageChecksum", &ReleaseArtifactAuditArtifact::updatePackageChecksum},
}};

} // namespace

void to_json(Json& json, const ReleaseArtifactReadinessInput& input) {
    json = Json::object();
    for (const auto& [key, member] : kReleaseInputTexts) {
        // Presence is tested, not content: an empty text is written as "", which keeps it distinct
        // from an absent one.
        if (input.*member) json[std::string(key)] = *(input.*member);
    }
    json["dragToApplicationsDMGVerified"] = input.dragToApplicationsDMGVerified;
    json["signedUpdateManifestVerified"] = input.signedUpdateManifestVerified;
    json["updatePackageChecksumVerified"] = input.updatePackageChecksumVerified;
    if (input.auditArtifactPath) json["auditArtifactPath"] = *input.auditArtifactPath;
}

void from_json(const Json& json, ReleaseArtifactReadinessInput& input) {
    for (const auto& [key, member] : kReleaseInputTexts) {
        // The key is copied into a string to get a null-terminated pointer; the temporary lives
        // until the end of the statement, long enough for the call.
        input.*member = optionalMember<std::string>(json, std::string(key).c_str());
    }
    input.dragToApplicationsDMGVerified = requireMember<bool>(json, "dragToApplicationsDMGVerified");
    input.signedUpdateManifestVerified = requireMember<bool>(json, "signedUpdateManifestVerified");
    input.updatePackageChecksumVerified = requireMember<bool>(json, "updatePackageChecksumVerified");
    input.auditArtifactPath = optionalMember<std::string>(json, "auditArtifactPath");
}

void to_json(Json& json, const ReleaseArtifactAuditArtifact& artifact) {
    json = Json::object();
    for (const auto& [key, member] : kReleaseArtifactFlags) json[std::string(key)] = artifact.*member;
    json["reviewer"] = artifact.reviewer;
    json["reviewedAt"] = artifact.reviewedAt;
    if (artifact.testedAppBundlePath) json["testedAppBundlePath"] = *artifact.testedAppBundlePath;
    if (artifact.testedDMGPath) json["testedDMGPath"] = *artifact.testedDMGPath;
    json["notes"] = artifact.notes;
}

// Reached through loadAuditArtifact, where a standard exception thrown here becomes the load
// error. A blank reviewer or review time is accepted at this stage and judged later by
// hasReviewMetadata, which gives it a failure text of its own.
void from_json(const Json& json, ReleaseArtifactAuditArtifact& artifact) {
    for (const auto& [key, member] : kReleaseArtifactFlags) {
        artifact.*member = requireMember<bool>(json, std::string(key).c_str());
    }
    artifact.reviewer = requireMember<std::string>(json, "reviewer");
    artifact.reviewedAt = requireMember<std::string>(json, "reviewedAt");
    artifact.testedAppBundlePath = optionalMember<std::string>(json, "testedAppBundlePath");
    artifact.testedDMGPath = optionalMember<std::string>(json, "testedDMGPath");
    artifact.notes = requireMember<std::vector<std::string>>(json, "notes");
}

// Readiness is not stored: it is derived from the rows, so a reader must work it out from
// "requirements".
void to_json(Json& json, const ReleaseArtifactReadinessReport& report) {
    json = Json::object();
    json["generatedAt"] = dateJson(report.generatedAt);
    if (report.appBundlePath) json["appBundlePath"] = *report.appBundlePath;
    if (report.dmgPath) json["dmgPath"] = *report.dmgPath;
    if (report.auditArtifactPath) json["auditArtifactPath"] = *report.auditArtifactPath;
    json["requirements"] = report.requirements;
}

// The rows are restored as they were recorded; no path, digest or artefact is examined again, so
// the result describes the release as of generatedAt.
void from_json(const Json& json, ReleaseArtifactReadinessReport& report) {
    report.generatedAt = requireDate(json, "generatedAt");
    report.appBundlePath = optionalMember<std::string>(json, "appBundlePath");
    report.dmgPath = optionalMember<std::string>(json, "dmgPath");
    report.auditArtifactPath = optionalMember<std::string>(json, "auditArtifactPath");
    report.requirements = requireMember<std::vector<ReleaseArtifactRequirement>>(json, "requirements");
}

} // namespace corvane
