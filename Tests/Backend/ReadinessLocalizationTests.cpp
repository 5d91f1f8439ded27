/*
 * Runs the localization checklist from environment variables to a report and reads its seven rows
 * back as a string of P and F. fromEnvironment turns the variables into an input, and evaluate
 * normalises the locales, consults the artefact and fills the rows. Row 0 depends on the launch
 * locales, rows 1, 5 and 6 on claims backed by the artefact, and row 2 fails only for an empty
 * locale list here. Rows 3 and 4 pass in each case.
 */
#include "CorvaneCore/Backend/Readiness/LocalizationReadiness.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using testing::TempDir;

// The character position equals the row index, so "PFPPPFF" means rows 1, 5 and 6 did not pass. A
// status other than passed shows as F.
std::string localizationVerdicts(const LocalizationReadinessReport& report) {
    std::string verdicts;
    for (const auto& row : report.requirements) verdicts += row.status == LocalizationReadinessStatus::passed ? 'P' : 'F';
    return verdicts;
}

TEST(ReadinessLocalization, LaunchLocalesProbesAndEvidence) {
    TempDir temp;
    Json artefact = {{"userFacingStringsExternalized", true}, {"malwareCleanupPlainLanguageReviewed", true},
                     {"nativeSpeakerReviewed", true},         {"reviewer", "L10n QA"},
                     {"reviewedAt", "2026-12-01"},           {"notes", Json::array()}};
    // The complete artefact has to be written before the flag is changed below, because both files
    // are dumped from the same object.
    const std::string complete = temp.write("complete.json", artefact.dump()).string();
    artefact["nativeSpeakerReviewed"] = false;
    const std::string noNativeSpeaker = temp.write("no-native.json", artefact.dump()).string();
    // Makes all three claims and names an artefact, so a failing claimed row can only come from
    // the artefact's content. Without locales the variable stays unset and the default en_US
    // applies.
    const auto claimed = [](std::optional<std::string> locales, std::string path) {
        Readiness::EnvironmentVariables variables{{"CORVANE_L10N_STRINGS_EXTERNALIZED_VERIFIED", "1"},
                                                  {"CORVANE_L10N_PLAIN_LANGUAGE_REVIEWED", "1"},
                                                  {"CORVANE_L10N_NATIVE_SPEAKER_REVIEWED", "1"},
                                                  {"CORVANE_L10N_AUDIT_ARTIFACT", std::move(path)}};
        if (locales) variables["CORVANE_L10N_LAUNCH_LOCALES"] = *locales;
        return variables;
    };

    struct LocalizationCase {
        const char* name;
        Readiness::EnvironmentVariables variables;
        std::vector<std::string> launch;
        std::string verdicts;
    };
    // Locale lists are split at commas, trimmed, and hyphens become underscores. In "de_DE,
    // ,ja_JP" the blank middle piece turns into en_US in its own place, which also lets row 0
    // pass, while ",," gives a single en_US. With German alone row 0 fails even when all evidence
    // is present.
    const std::vector<LocalizationCase> cases = {
        {"empty environment", {}, {"en_US"}, "PFPPPFF"},
        {"hyphens and blanks", {{"CORVANE_L10N_LAUNCH_LOCALES", "en-GB, fr-FR"}}, {"en_GB", "fr_FR"}, "PFPPPFF"},
        {"a blank piece falls back", {{"CORVANE_L10N_LAUNCH_LOCALES", "de_DE, ,ja_JP"}}, {"de_DE", "en_US", "ja_JP"},
         "PFPPPFF"},
        {"commas alone", {{"CORVANE_L10N_LAUNCH_LOCALES", ",,"}}, {"en_US"}, "PFPPPFF"},
        {"German only", {{"CORVANE_L10N_LAUNCH_LOCALES", "de_DE"}}, {"de_DE"}, "FFPPPFF"},
        {"everything verified", claimed(std::nullopt, complete), {"en_US"}, "PPPPPPP"},
        {"native speaker review not confirmed", claimed(std::nullopt, noNativeSpeaker), {"en_US"}, "PPPPPPF"},
        {"German only, everything verified", claimed("de_DE", complete), {"de_DE"}, "FPPPPPP"},
    };
    const Date now = dateFromUnixSeconds(1'800'000'000);
    for (const auto& localizationCase : cases) {
        const auto input = LocalizationReadinessInput::fromEnvironment(localizationCase.variables);
        const auto report = LocalizationReadinessEvaluator{}.evaluate(input, now);
        EXPECT_EQ(report.launchLocaleIdentifiers, localizationCase.launch) << localizationCase.name;
        EXPECT_EQ(localizationVerdicts(report), localizationCase.verdicts) << localizationCase.name;
        // Public release needs all seven rows, so a single F is enough to refuse it.
        EXPECT_EQ(report.isReadyForPublicRelease(), localizationCase.verdicts == "PPPPPPP") << localizationCase.name;
    }

    // Rows 1 and 6 are pinned in their unclaimed wording, without an artefact sentence; row 3 is
    // pinned as a row that passes without any claim.
    const auto empty = LocalizationReadinessEvaluator{}.evaluate(LocalizationReadinessInput::fromEnvironment({}), now);
    EXPECT_EQ(empty.requirements[1].detail,
              "Verify all user-facing app, menu, helper prompt, and CLI/release strings are externalized or explicitly "
              "exempted.");
    EXPECT_EQ(empty.requirements[6].detail,
              "Attach native-speaker review evidence for launch-language malware, cleanup, safety copy.");
    EXPECT_EQ(empty.requirements[3].detail,
              "Localized file size, date, date-only, and currency formatting helpers are verified.");
    // Once the claim is made, the same base text is followed by the reason the artefact does not
    // count.
    const auto noNative = LocalizationReadinessEvaluator{}.evaluate(
        LocalizationReadinessInput::fromEnvironment(claimed(std::nullopt, noNativeSpeaker)), now);
    EXPECT_EQ(noNative.requirements[6].detail,
              "Attach native-speaker review evidence for launch-language malware, cleanup, safety copy. The claimed "
              "localization audit artifact at " + noNativeSpeaker + " does not verify nativeSpeakerReviewed.");
    ASSERT_EQ(noNative.remainingRequirements().size(), 1u);

    // Built in code: identifiers are normalised at evaluation; an empty list fails two rows.
    const auto hyphen = LocalizationReadinessEvaluator{}.evaluate({{"en-US"}, false, false, false, std::nullopt}, now);
    EXPECT_EQ(hyphen.launchLocaleIdentifiers, std::vector<std::string>{"en_US"});
    // An empty list given in code stays empty, unlike the environment path, which falls back to
    // en_US. The list costs rows 0 and 2; rows 1, 5 and 6 fail because nothing is claimed.
    const auto none = LocalizationReadinessEvaluator{}.evaluate({{}, false, false, false, std::nullopt}, now);
    EXPECT_TRUE(none.launchLocaleIdentifiers.empty());
    EXPECT_EQ(localizationVerdicts(none), "FFFPPFF");
    EXPECT_EQ(Json(none).get<LocalizationReadinessReport>(), none);
    // The blanks around the path must survive the JSON round trip, so encoding and decoding do not
    // trim it.
    const LocalizationReadinessInput input{{"fr_FR"}, true, false, true, std::string(" /tmp/l10n.json ")};
    EXPECT_EQ(Json(input).get<LocalizationReadinessInput>(), input);
}

} // namespace
} // namespace corvane
