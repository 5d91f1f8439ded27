/*
 * Turns an application record into an update assessment by sorting its update source, grading the
 * installed copy's signature and combining the two. The signature grade is written into the result
 * first, and each source branch then keeps or overrides it, so the order inside the assessment
 * step matters. The finished value leaves in two forms: a flat string map for findings, and JSON
 * that can be read back. Classification works on the record's fields alone and keeps no state
 * between calls.
 */
#include "CorvaneCore/Apps/AppUpdateAssessment.hpp"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"

namespace corvane {

// Printing and parsing go through the same table, so the two directions cannot drift apart. The
// spellings also reach metadata(), and AppUpdateExecutor compares some of them as literal text
// ("homebrew-cask", "high", "blocked"); a renamed entry needs the matching change there.
std::string_view toString(AppUpdateSourceKind kind) { return kAppUpdateSourceKindNames.name(kind); }
std::optional<AppUpdateSourceKind> parseAppUpdateSourceKind(std::string_view rawValue) {
    return kAppUpdateSourceKindNames.parse(rawValue);
}
std::string_view toString(AppUpdateRiskCategory category) { return kAppUpdateRiskCategoryNames.name(category); }
std::optional<AppUpdateRiskCategory> parseAppUpdateRiskCategory(std::string_view rawValue) {
    return kAppUpdateRiskCategoryNames.parse(rawValue);
}

namespace {

// The flat metadata holds strings only, so booleans become these exact words;
// AppUpdateExecutor::isUnsafe looks for "false" under "trustedUpdateSource".
const char* updateTruthText(bool value) { return value ? "true" : "false"; }

// What the installed copy's signature says about updating it.
struct UpdateSignatureStanding {
    AppUpdateRiskCategory risk;
    bool trusted;
    std::optional<std::string> warning;
    // Lets a source with its own risk scale tell a bad signature from an unverifiable one without
    // folding the status again.
    bool neitherValidNorUnknown;
};

// Letter case is folded for the comparison only, so "Valid" counts as valid while the warning
// still shows the status as it was stored. Nothing is trimmed: a status with a stray space matches
// neither word and lands in the last, high-risk branch, as does a status word added later.
UpdateSignatureStanding updateSignatureStanding(const std::string& status) {
    const auto folded = asciiLowercased(status);
    if (folded == "valid") return {AppUpdateRiskCategory::low, true, std::nullopt, false};
    if (folded == "unknown") {
        return {AppUpdateRiskCategory::medium, true,
                "Current app signature could not be verified locally; verify the downloaded update before "
                "installation.",
                false};
    }
    return {AppUpdateRiskCategory::high, false,
            "Current app signature is " + status +
                "; do not install an update without explicit review and signature verification.",
            true};
}

// The returned pointer refers into the record's own map, so it holds only while the record lives
// and that entry stays in place. Null means the key is absent, which differs from a key with empty
// text.
const std::string* updateMetadataValue(const AppRecord& record, const char* key) {
    const auto found = record.metadata.find(key);
    return found == record.metadata.end() ? nullptr : &found->second;
}

} // namespace

std::map<std::string, std::string> AppUpdateAssessment::metadata() const {
    std::map<std::string, std::string> flat{
        {"currentVersion", currentVersion},
        {"latestVersion", latestVersion},
        {"updateSource", std::string(toString(sourceKind))},
        {"riskCategory", std::string(toString(riskCategory))},
        {"trustedUpdateSource", updateTruthText(trustedUpdateSource)},
        {"signatureStatus", signatureStatus},
        {"requiresSignatureVerification", "true"},
    };
    // Optional facts are left out rather than stored as empty text, so a reader can take the
    // presence of a key as meaning.
    if (releaseNotesURL) flat["releaseNotesURL"] = *releaseNotesURL;
    if (warning) flat["updateWarning"] = *warning;
    if (caskToken) flat["caskToken"] = *caskToken;
    // This must stay last: assignment overwrites, which is what gives the source-specific pairs
    // precedence over the common ones.
    for (const auto& [key, value] : extraMetadata) flat[key] = value;
    return flat;
}

// This shape differs from metadata(): the keys here are "sourceKind" and "warning" instead of
// "updateSource" and "updateWarning", the trust flag is a real boolean and the extra pairs stay
// nested. The flat map therefore cannot be fed to from_json.
void to_json(Json& json, const AppUpdateAssessment& assessment) {
    json = Json{
        {"sourceKind", assessment.sourceKind},
        {"currentVersion", assessment.currentVersion},
        {"latestVersion", assessment.latestVersion},
        {"riskCategory", assessment.riskCategory},
        {"trustedUpdateSource", assessment.trustedUpdateSource},
        {"signatureStatus", assessment.signatureStatus},
        {"extraMetadata", assessment.extraMetadata},
    };
    if (assessment.releaseNotesURL) json["releaseNotesURL"] = *assessment.releaseNotesURL;
    if (assessment.warning) json["warning"] = *assessment.warning;
    if (assessment.caskToken) json["caskToken"] = *assessment.caskToken;
}

void from_json(const Json& json, AppUpdateAssessment& assessment) {
    if (!json.is_object()) throw CorvaneError("Expected a JSON object for an update assessment.");
    // Decoding goes into a local value that is moved out at the end, so a missing or mistyped
    // member throws before the caller's object has been touched.
    AppUpdateAssessment decoded;
    decoded.sourceKind = requireMember<AppUpdateSourceKind>(json, "sourceKind");
    decoded.currentVersion = requireMember<std::string>(json, "currentVersion");
    decoded.latestVersion = requireMember<std::string>(json, "latestVersion");
    decoded.releaseNotesURL = optionalMember<std::string>(json, "releaseNotesURL");
    decoded.riskCategory = requireMember<AppUpdateRiskCategory>(json, "riskCategory");
    decoded.trustedUpdateSource = requireMember<bool>(json, "trustedUpdateSource");
    decoded.signatureStatus = requireMember<std::string>(json, "signatureStatus");
    decoded.warning = optionalMember<std::string>(json, "warning");
    decoded.caskToken = optionalMember<std::string>(json, "caskToken");
    decoded.extraMetadata = requireMember<std::map<std::string, std::string>>(json, "extraMetadata");
    assessment = std::move(decoded);
}

// The install source is checked before the metadata, so a "Homebrew Cask" record that also has a
// Sparkle feed is still updated through Homebrew. The source texts are compared exactly, letter
// case included. Only the presence of a metadata key counts here, not its content, and
// assessment() relies on that when it reads the same keys again.
AppUpdateSourceKind AppUpdateRiskAssessor::sourceKind(const AppRecord& record) {
    const auto& source = record.installSource;
    if (source == "Homebrew Cask") return AppUpdateSourceKind::homebrewCask;
    if (source == "Mac App Store") return AppUpdateSourceKind::macAppStore;
    if (source == "System") return AppUpdateSourceKind::systemSettings;
    if (record.metadata.contains("corvaneUpdateCatalogID")) return AppUpdateSourceKind::corvaneCatalog;
    if (record.metadata.contains("sparkleFeedURL")) return AppUpdateSourceKind::sparkle;
    if (record.metadata.contains("vendorUpdateURL")) return AppUpdateSourceKind::vendorCatalog;
    if (source == "Direct") return AppUpdateSourceKind::direct;
    return AppUpdateSourceKind::unknown;
}

// A cheap test that needs no full record. True does not promise an assessment: a "System"
// application with a Sparkle feed passes here, yet sourceKind settles on systemSettings first and
// assessment() then returns none.
bool AppUpdateRiskAssessor::canAssess(std::string_view installSource,
                                      const std::map<std::string, std::string>& metadata) {
    return installSource == "Homebrew Cask" || installSource == "Mac App Store" ||
           metadata.contains("corvaneUpdateCatalogID") || metadata.contains("sparkleFeedURL") ||
           metadata.contains("vendorUpdateURL");
}

// Walks the path component by component, so "Caskroom" must match a whole component in that letter
// case. For example, "/opt/homebrew/Caskroom/Sample-Tool/1.2" sets the flag at the fourth
// component and returns "sample-tool" from the next one.
std::optional<std::string> AppUpdateRiskAssessor::homebrewCaskToken(std::string_view path) {
    const auto standardized = FileSystemUtilities::standardizedPath(std::filesystem::path(path));
    bool afterCaskroom = false;
    for (const auto& component : standardized) {
        // Tested before the name comparison below, so the component right after the first
        // "Caskroom" is taken whatever it is called.
        if (afterCaskroom) {
            const auto token = asciiLowercased(trimmedWhitespaceAndNewlines(component.string()));
            // A trailing separator shows up as an empty last component when a path is iterated, so
            // a path that ends at the folder itself gives no token.
            if (token.empty() || token == "/") return std::nullopt;
            return token;
        }
        if (component == "Caskroom") afterCaskroom = true;
    }
    return std::nullopt;
}

// Fills in the fields common to the sources, with the signature's verdict as the starting risk,
// trust and warning; the switch then adjusts them for each source.
std::optional<AppUpdateAssessment> AppUpdateRiskAssessor::assessment(const AppRecord& record) const {
    const auto kind = sourceKind(record);
    const auto standing = updateSignatureStanding(record.signatureStatus);

    AppUpdateAssessment result;
    result.sourceKind = kind;
    result.currentVersion = record.version.value_or("unknown");
    result.signatureStatus = record.signatureStatus;
    result.riskCategory = standing.risk;
    result.trustedUpdateSource = standing.trusted;
    result.warning = standing.warning;

    switch (kind) {
    case AppUpdateSourceKind::homebrewCask:
        result.latestVersion = "Check with Homebrew";
        // An application outside a Caskroom folder, such as one in "/Applications", gets neither
        // token nor release notes here. The assessment is still returned, and
        // AppUpdateExecutor::caskToken later derives a token from the path or display name.
        result.caskToken = homebrewCaskToken(record.path);
        if (result.caskToken) result.releaseNotesURL = "https://" + homebrewCaskSiteHost + "/cask/" + *result.caskToken;
        result.extraMetadata = {{"supportsIndividualUpdate", "true"},
                                {"supportsBulkUpdate", "true"},
                                {"requiresDownloadedSignatureVerification", "true"}};
        return result;
    case AppUpdateSourceKind::macAppStore:
        result.latestVersion = "Open App Store";
        result.releaseNotesURL = std::string(appStoreUpdatesURL);
        // The store handles delivery, so the risk is one step milder than the base: "unknown"
        // drops from medium to low, and a bad status from high to medium. Trust and warning keep
        // the base values, so a bad status still carries trusted false and is refused by
        // AppUpdateExecutor::isUnsafe despite its medium risk.
        result.riskCategory =
            standing.neitherValidNorUnknown ? AppUpdateRiskCategory::medium : AppUpdateRiskCategory::low;
        result.extraMetadata = {{"handoffURL", std::string(appStoreUpdatesURL)},
                                {"requiresExternalHandoff", "true"},
                                {"supportsIndividualUpdate", "false"},
                                {"supportsBulkUpdate", "false"},
                                {"appStoreManaged", "true"}};
        return result;
    case AppUpdateSourceKind::sparkle: {
        // The pointer cannot be null: sourceKind chooses sparkle only when this key is present in
        // the same record. The vendor and catalog branches below rest on the same link.
        const auto& feed = *updateMetadataValue(record, "sparkleFeedURL");
        result.latestVersion = "Check Sparkle feed";
        result.releaseNotesURL = feed;
        // A warning about the signature takes precedence; the general one is used only when the
        // status was valid.
        if (!result.warning) {
            result.warning =
                "Sparkle updates must verify appcast signatures and downloaded app signatures before installation.";
        }
        result.extraMetadata = {{"sparkleFeedURL", feed},
                                {"requiresDownloadedSignatureVerification", "true"},
                                {"supportsIndividualUpdate", "false"},
                                {"supportsBulkUpdate", "false"}};
        return result;
    }
    case AppUpdateSourceKind::vendorCatalog: {
        const auto& vendor = *updateMetadataValue(record, "vendorUpdateURL");
        result.latestVersion = "Check vendor site";
        result.releaseNotesURL = vendor;
        // Even a valid signature gives medium here, because it speaks for the installed copy and
        // not for the vendor's address.
        result.riskCategory =
            standing.neitherValidNorUnknown ? AppUpdateRiskCategory::high : AppUpdateRiskCategory::medium;
        // Overrides the signature's trust for every vendor address, so the executor's isUnsafe
        // check refuses these candidates and the user is left with the link.
        result.trustedUpdateSource = false;
        if (!result.warning) result.warning = "Vendor update metadata requires user review before installation.";
        result.extraMetadata = {{"vendorUpdateURL", vendor},
                                {"requiresDownloadedSignatureVerification", "true"},
                                {"supportsIndividualUpdate", "false"},
                                {"supportsBulkUpdate", "false"}};
        return result;
    }
    case AppUpdateSourceKind::corvaneCatalog:
        result.latestVersion = "Check Corvane catalog";
        // Risk, trust and warning stay as the signature set them, and no release notes are given.
        result.extraMetadata = {{"corvaneUpdateCatalogID", *updateMetadataValue(record, "corvaneUpdateCatalogID")},
                                {"requiresDownloadedSignatureVerification", "true"},
                                {"supportsIndividualUpdate", "false"},
                                {"supportsBulkUpdate", "false"}};
        return result;
    case AppUpdateSourceKind::systemSettings:
    case AppUpdateSourceKind::direct:
    case AppUpdateSourceKind::unknown:
        return std::nullopt;
    }
    // Each enumerator returns inside the switch; this covers a value outside the enumeration.
    // There is no default label, so compilers that check enum switches can point out a new kind.
    return std::nullopt;
}

AppUpdateAssessment AppUpdateRiskAssessor::macOSSoftwareUpdateAssessment(const std::string& currentVersion,
                                                                         HomeLayoutKind layout) {
    // Built from constants and the given version, without a record, because assessment() returns
    // none for systemSettings.
    AppUpdateAssessment result;
    result.sourceKind = AppUpdateSourceKind::systemSettings;
    result.currentVersion = currentVersion;
    result.latestVersion = "Open Software Update";
    result.releaseNotesURL = std::string(softwareUpdateSettingsURL);
    result.riskCategory = AppUpdateRiskCategory::low;
    result.trustedUpdateSource = true;
    result.signatureStatus = "apple-system";
    result.extraMetadata = {{"handoffURL", std::string(softwareUpdateSettingsURL)},
                            {"requiresExternalHandoff", "true"},
                            {"supportsIndividualUpdate", "false"},
                            {"supportsBulkUpdate", "false"}};
    // Applied after the macOS values are in place, so only the differences are listed. The link
    // has to go from both places that hold it, the release notes and the extra pairs.
    if (layout == HomeLayoutKind::freedesktop) {
        result.latestVersion = "Use your system's software updater";
        result.releaseNotesURL.reset();
        result.extraMetadata.erase("handoffURL");
    }
    return result;
}

} // namespace corvane
