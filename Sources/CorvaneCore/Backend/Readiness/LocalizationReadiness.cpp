/*
 * Judges whether the launch locales are ready for release and reports it as seven rows. Settings
 * come from the environment or from JSON; evaluate resolves the locale identifiers, runs its own
 * checks on the string table, fallback, formatting and sorting, and loads the audit artefact once.
 * Four rows rest on those checks alone, while the other three need both a claim in the input and
 * the artefact's confirmation. The helpers in the unnamed namespace hold no state, and the JSON
 * functions at the end carry input, artefact and report.
 */
#include "CorvaneCore/Backend/Readiness/LocalizationReadiness.hpp"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneStrings.hpp"
#include "CorvaneCore/Foundation/LocaleCatalog.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"

namespace corvane {
namespace {

using LocalizationID = LocalizationReadinessRequirementID;

// Order and duplicates are kept. A missing value, or one whose pieces all come out empty, gives
// the fallback locale, so the result is never an empty list.
std::vector<std::string> localizationParseLocales(const std::optional<std::string>& value) {
    const std::vector<std::string> fallback{std::string(CorvaneLocaleCatalog::fallbackIdentifier)};
    if (!value) return fallback;
    std::vector<std::string> identifiers;
    std::size_t start = 0;
    // The bound includes the size itself so that the piece after the last comma is read too. For
    // "en_US,,fr" the pieces are bytes 0 to 4, an empty one at 6, and bytes 7 and 8; start then
    // becomes 10, past the size of 9, and the loop ends. An empty value yields one empty piece and
    // so the fallback.
    while (start <= value->size()) {
        const std::size_t comma = std::min(value->find(',', start), value->size());
        const std::string_view piece = std::string_view(*value).substr(start, comma - start);
        start = comma + 1;
        if (piece.empty()) continue; // a blank piece stays and falls back when resolved
        std::string resolved = CorvaneLocaleCatalog::resolvedIdentifier(piece);
        if (!resolved.empty()) identifiers.push_back(std::move(resolved));
    }
    return identifiers.empty() ? fallback : identifiers;
}

// Four texts, each only required to be non-empty.
bool localizationFormattedSamplesArePresent(const std::string& localeIdentifier) {
    const LocaleFormatters formatters(localeIdentifier);
    const Date sample = dateFromUnixSeconds(1);
    return !formatters.fileSize(1024).empty() && !formatters.date(sample).empty() &&
           !formatters.dateOnly(sample).empty() && !formatters.currency("39.99", "USD").empty();
}

// The input puts "Alpha" second, so an unsorted copy fails. All three strings must come back; the
// order of the other two is not looked at.
bool localizationSortingWorks(const std::string& localeIdentifier) {
    const auto sorted = LocaleFormatters(localeIdentifier).sortedStrings({"zeta", "Alpha", "beta"});
    return sorted.size() == 3 && sorted.front() == "Alpha";
}

// The failure text is taken by value so that evidenceRow can hand over a temporary string, which
// is moved in when the row fails and dropped when it passes. The braces put status before title,
// unlike the parameters, so mind the positions.
LocalizationReadinessRequirement localizationRow(LocalizationID id, std::string_view title, bool passed,
                                                 std::string_view passedDetail, std::string failedDetail) {
    return {id, passed ? LocalizationReadinessStatus::passed : LocalizationReadinessStatus::failed, std::string(title),
            passed ? std::string(passedDetail) : std::move(failedDetail)};
}

} // namespace

// The initialisers are positional and follow the member order of the struct. Three neighbouring
// ones are flags: swapping two would still compile and would credit a claim to the wrong point.
LocalizationReadinessInput LocalizationReadinessInput::fromEnvironment(const Readiness::EnvironmentVariables& variables) {
    return {
        localizationParseLocales(Readiness::environmentText(variables, "CORVANE_L10N_LAUNCH_LOCALES")),
        Readiness::environmentFlag(variables, "CORVANE_L10N_STRINGS_EXTERNALIZED_VERIFIED"),
        Readiness::environmentFlag(variables, "CORVANE_L10N_PLAIN_LANGUAGE_REVIEWED"),
        Readiness::environmentFlag(variables, "CORVANE_L10N_NATIVE_SPEAKER_REVIEWED"),
        Readiness::environmentText(variables, "CORVANE_L10N_AUDIT_ARTIFACT"),
    };
}

LocalizationReadinessReport LocalizationReadinessEvaluator::evaluate(const LocalizationReadinessInput& input,
                                                                     Date now) const {
    // Input read from JSON holds identifiers as written, so they are resolved here, whatever
    // fromEnvironment has already done. The checks and the report use the resolved list.
    std::vector<std::string> launch;
    for (const auto& identifier : input.launchLocaleIdentifiers) {
        launch.push_back(CorvaneLocaleCatalog::resolvedIdentifier(identifier));
    }
    const bool englishTableComplete =
        LocalizationValidator{}.validate(CorvaneStringTable::english()).missingKeys.empty();
    // The underscore in the prefix matters: an identifier of just "en" would not count. With no
    // launch locales any_of is false, so the English row fails even when the table has every key.
    const bool englishLaunchLocaleComplete = std::any_of(launch.begin(), launch.end(), [](const std::string& id) {
        const CorvaneLocaleOption option = CorvaneLocaleCatalog::option(id);
        return option.identifier.starts_with("en_") && option.interfaceStringsComplete;
    });
    // A made-up identifier probes the fallback path, so this result does not depend on the input.
    const bool fallbackHolds =
        CorvaneLocaleCatalog::resolvedIdentifier("not-a-real-locale") == CorvaneLocaleCatalog::fallbackIdentifier;
    // Formatting and sorting are tried in the first launch locale only. The empty case is split
    // off because front() on an empty vector is undefined.
    const std::string sampleLocale = launch.empty() ? std::string(CorvaneLocaleCatalog::fallbackIdentifier) : launch.front();
    const bool formatted = localizationFormattedSamplesArePresent(sampleLocale);
    const bool sorted = localizationSortingWorks(sampleLocale);
    const auto status = Readiness::loadAuditArtifact<LocalizationAuditArtifact>(input.auditArtifactPath);

    // A claimed point passes when the artefact confirms it; otherwise the claim form of the
    // evidence failure says what is missing.
    const auto evidenceRow = [&status](LocalizationID id, std::string_view title, bool claimed,
                                       bool LocalizationAuditArtifact::*flag, std::string_view field,
                                       std::string_view passedDetail, std::string_view copy) {
        // The claim is tested first, so an unclaimed point fails even if the artefact confirms it.
        // flag picks the artefact member to ask, while field only goes into the failure text; the
        // compiler does not tie the two, so each call must pass a matching pair.
        const bool passed = claimed && Readiness::evidenceHolds<LocalizationAuditArtifact>(
                                           status, [flag](const LocalizationAuditArtifact& artifact) { return artifact.*flag; });
        // The failure text is built before localizationRow decides, so evidenceFailure runs for
        // passing rows as well.
        return localizationRow(id, title, passed, passedDetail,
                               Readiness::evidenceFailure(claimed, status, wording, copy, field));
    };

    LocalizationReadinessReport report{now, launch, input.auditArtifactPath, {}};
    // rows refers into report, so each push_back fills the value returned at the end, and the
    // order of the calls is the order of the rows.
    auto& rows = report.requirements;
    rows.push_back(localizationRow(
        LocalizationID::launchEnglishStrings, "English launch strings", englishTableComplete && englishLaunchLocaleComplete,
        "English launch string table is complete and at least one launch English locale has complete interface "
        "strings.",
        "Complete the English launch string table and mark the launch English locale interface strings complete."));
    rows.push_back(evidenceRow(
        LocalizationID::userFacingStringsExternalized, "User-facing string externalization",
        input.userFacingStringsExternalizedVerified, &LocalizationAuditArtifact::userFacingStringsExternalized,
        "userFacingStringsExternalized",
        "String externalization audit artifact is present and verified for app, menu, helper-facing prompts, and "
        "CLI/release surfaces.",
        "Verify all user-facing app, menu, helper prompt, and CLI/release strings are externalized or explicitly "
        "exempted."));
    // An empty launch list fails this row, although the formatting and sorting rows can still pass
    // on the fallback locale.
    rows.push_back(localizationRow(LocalizationID::localeSelectionAndFallback, "Locale selection and fallback",
                                   !launch.empty() && fallbackHolds,
                                   "Locale normalization and fallback are verified for launch locales.",
                                   "Verify locale normalization and fallback for launch locales."));
    rows.push_back(localizationRow(LocalizationID::localizedFileSizeDateCurrency,
                                   "Localized file sizes, dates, and currency", formatted,
                                   "Localized file size, date, date-only, and currency formatting helpers are verified.",
                                   "Verify localized file size, date, date-only, and currency formatting."));
    rows.push_back(localizationRow(LocalizationID::localizedListSorting, "Localized list sorting", sorted,
                                   "Locale-aware list sorting helper is verified.",
                                   "Verify locale-aware sorting for app, file, tool, activity, and settings lists."));
    rows.push_back(evidenceRow(
        LocalizationID::malwareCleanupPlainLanguage, "Plain-language malware and cleanup copy",
        input.malwareCleanupPlainLanguageReviewed, &LocalizationAuditArtifact::malwareCleanupPlainLanguageReviewed,
        "malwareCleanupPlainLanguageReviewed",
        "Malware and cleanup explanations are verified by the localization audit artifact as plain-language reviewed "
        "copy.",
        "Review malware and cleanup explanations for plain, accurate, non-alarmist language."));
    rows.push_back(evidenceRow(
        LocalizationID::nativeSpeakerReview, "Native-speaker review", input.nativeSpeakerReviewed,
        &LocalizationAuditArtifact::nativeSpeakerReviewed, "nativeSpeakerReviewed",
        "Launch-language copy has native-speaker review evidence in the localization audit artifact.",
        "Attach native-speaker review evidence for launch-language malware, cleanup, safety copy."));
    return report;
}

void to_json(Json& json, const LocalizationReadinessInput& input) {
    json = Json::object();
    json["launchLocaleIdentifiers"] = input.launchLocaleIdentifiers;
    json["userFacingStringsExternalizedVerified"] = input.userFacingStringsExternalizedVerified;
    json["malwareCleanupPlainLanguageReviewed"] = input.malwareCleanupPlainLanguageReviewed;
    json["nativeSpeakerReviewed"] = input.nativeSpeakerReviewed;
    // An absent path leaves the key out instead of writing null; from_json below reads it with
    // optionalMember for that reason.
    if (input.auditArtifactPath) json["auditArtifactPath"] = *input.auditArtifactPath;
}

void from_json(const Json& json, LocalizationReadinessInput& input) {
    input.launchLocaleIdentifiers = requireMember<std::vector<std::string>>(json, "launchLocaleIdentifiers");
    input.userFacingStringsExternalizedVerified = requireMember<bool>(json, "userFacingStringsExternalizedVerified");
    input.malwareCleanupPlainLanguageReviewed = requireMember<bool>(json, "malwareCleanupPlainLanguageReviewed");
    input.nativeSpeakerReviewed = requireMember<bool>(json, "nativeSpeakerReviewed");
    input.auditArtifactPath = optionalMember<std::string>(json, "auditArtifactPath");
}

void to_json(Json& json, const LocalizationAuditArtifact& artifact) {
    json = Json::object();
    json["userFacingStringsExternalized"] = artifact.userFacingStringsExternalized;
    json["malwareCleanupPlainLanguageReviewed"] = artifact.malwareCleanupPlainLanguageReviewed;
    json["nativeSpeakerReviewed"] = artifact.nativeSpeakerReviewed;
    json["reviewer"] = artifact.reviewer;
    json["reviewedAt"] = artifact.reviewedAt;
    json["notes"] = artifact.notes;
}

void from_json(const Json& json, LocalizationAuditArtifact& artifact) {
    artifact.userFacingStringsExternalized = requireMember<bool>(json, "userFacingStringsExternalized");
    artifact.malwareCleanupPlainLanguageReviewed = requireMember<bool>(json, "malwareCleanupPlainLanguageReviewed");
    artifact.nativeSpeakerReviewed = requireMember<bool>(json, "nativeSpeakerReviewed");
    artifact.reviewer = requireMember<std::string>(json, "reviewer");
    artifact.reviewedAt = requireMember<std::string>(json, "reviewedAt");
    // An artefact without notes must still carry an empty array, as the key is required.
    artifact.notes = requireMember<std::vector<std::string>>(json, "notes");
}

void to_json(Json& json, const LocalizationReadinessReport& report) {
    json = Json::object();
    // Dates go through dateJson here and requireDate in from_json, so a change of format has to be
    // made to both.
    json["generatedAt"] = dateJson(report.generatedAt);
    json["launchLocaleIdentifiers"] = report.launchLocaleIdentifiers;
    if (report.auditArtifactPath) json["auditArtifactPath"] = *report.auditArtifactPath;
    json["requirements"] = report.requirements;
}

void from_json(const Json& json, LocalizationReadinessReport& report) {
    report.generatedAt = requireDate(json, "generatedAt");
    report.launchLocaleIdentifiers = requireMember<std::vector<std::string>>(json, "launchLocaleIdentifiers");
    report.auditArtifactPath = optionalMember<std::string>(json, "auditArtifactPath");
    report.requirements = requireMember<std::vector<LocalizationReadinessRequirement>>(json, "requirements");
}

} // namespace corvane
