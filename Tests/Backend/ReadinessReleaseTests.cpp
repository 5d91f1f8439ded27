/*
 * Checks how release readiness is judged from a map of environment variables that hold paths,
 * saved tool output, a digest and the path of a JSON audit artefact. fromEnvironment turns the map
 * into an input, and the evaluator turns the input and a given time into a report of eleven rows,
 * which converts in turn to a gate report. The main test starts from a set of variables that
 * passes every row and varies it by one variable per case, so a changed letter in the verdict
 * string shows which row reacted. The other two tests pin down how minimum versions are parsed and
 * compared, and that input and report survive JSON unchanged.
 */
#include "CorvaneCore/Backend/Readiness/ReleaseArtifactReadiness.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using testing::TempDir;

// One letter per row in report order, so a whole report compares as a short string: PFPPPPPPPPP
// means that row 2 alone did not pass. Any status other than passed counts as F.
std::string releaseVerdicts(const ReleaseArtifactReadinessReport& report) {
    std::string verdicts;
    for (const auto& row : report.requirements) verdicts += row.status == ReleaseArtifactReadinessStatus::passed ? 'P' : 'F';
    return verdicts;
}

// sha256 of "disk image"
constexpr const char* kReleaseImageDigest = "0bb2f0f3ed953c47d835a7adaefd95afa328e30a5c80fdce417dd12b014ad602";

TEST(ReadinessRelease, ElevenRowsFromPathsToolTextAndTheArtefact) {
    TempDir temp;
    const std::string app = temp.mkdir("Corvane.app").string();
    const std::string capitalApp = temp.mkdir("Corvane.APP").string();
    // The three files hold the same ten bytes, so one digest fits them all and the cases that swap
    // the image differ in the extension alone.
    const std::string dmg = temp.write("Corvane.dmg", "disk image").string();
    const std::string capitalDmg = temp.write("Corvane.DMG", "disk image").string();
    const std::string zip = temp.write("Corvane.zip", "disk image").string();
    Json artefact = {{"developerIDSignature", true}, {"hardenedRuntime", true},     {"notarization", true},
                     {"dragToApplicationsDMG", true}, {"signedUpdateManifest", true}, {"updatePackageChecksum", true},
                     {"reviewer", "Release QA"},      {"reviewedAt", "2026-12-01"},   {"notes", Json::array()}};
    const std::string complete = temp.write("complete.json", artefact.dump()).string();
    // The complete artefact is already on disk, so this change reaches the second file and nothing
    // else.
    artefact["notarization"] = false;
    const std::string noNotarization = temp.write("no-notarization.json", artefact.dump()).string();

    // The spaces around 11.0, the line feed after the digest and the capitals in X86_64 are
    // deliberate input: the rows must still pass, and row 2 must repeat the version with its
    // spaces.
    const Readiness::EnvironmentVariables ready = {
        {"CORVANE_RELEASE_APP_BUNDLE", app},
        {"CORVANE_RELEASE_MINIMUM_OS", " 11.0 "},
        {"CORVANE_RELEASE_ARCHITECTURES", "Architectures in the fat file: Corvane are: X86_64 ARM64"},
        {"CORVANE_RELEASE_CODESIGN_OUTPUT",
         "CodeDirectory v=20500 flags=0x10000(runtime)\nAuthority=Developer ID Application: Corvane Ltd (AB12)\n"},
        {"CORVANE_RELEASE_SPCTL_OUTPUT", "Corvane.app: accepted\nsource=Notarized Developer ID\n"},
        {"CORVANE_RELEASE_DMG", dmg},
        {"CORVANE_RELEASE_DMG_SHA256", std::string(" ") + kReleaseImageDigest + "\n"},
        {"CORVANE_RELEASE_DMG_DRAG_TO_APPLICATIONS_VERIFIED", "1"},
        {"CORVANE_RELEASE_UPDATE_MANIFEST_VERIFIED", "1"},
        {"CORVANE_RELEASE_UPDATE_PACKAGE_CHECKSUM_VERIFIED", "1"},
        {"CORVANE_RELEASE_AUDIT_ARTIFACT", complete},
    };
    // Works on a copy, so cases do not affect one another. A value replaces or adds the variable,
    // even an empty one, while nullopt removes it; set but empty and not set are different inputs.
    const auto with = [&ready](std::vector<std::pair<std::string, std::optional<std::string>>> changes) {
        auto variables = ready;
        for (auto& [name, value] : changes) {
            if (value) variables[name] = *value;
            else variables.erase(name);
        }
        return variables;
    };
    std::string capitalDigest = kReleaseImageDigest;
    // Changes just the hex letters; the digits stay. The case that uses it passes, so the digest
    // comparison must ignore case.
    for (auto& c : capitalDigest) c = asciiUppercase(c);

    struct ReleaseCase {
        const char* name;
        Readiness::EnvironmentVariables variables;
        std::string verdicts;
        // The number counts rows from 0, so {6, ...} is the seventh letter of verdicts. An empty
        // list leaves the wording unchecked.
        std::vector<std::pair<std::size_t, std::string>> details;
    };
    // Without the artefact the expected string is PPPFFFPPFFF: signing, runtime, notarization and
    // the three confirmations fail although their variables are all still set, so those rows need
    // both sources. The unnotarized case matters because "Unnotarized" contains "notarized", and a
    // plain search for that word would let it pass.
    const std::vector<ReleaseCase> cases = {
        {"everything in order", ready, "PPPPPPPPPPP",
         {{0, "Release app bundle exists at " + app + "."},
          {1, "Minimum supported macOS is  11.0 , preserving the PRD macOS 11+ gate."},
          {6, "Release DMG exists at " + dmg + "."}}},
        {"nothing given", {}, "FFFFFFFFFFF",
         {{0, "Provide a built Corvane.app release bundle path with --release-app-bundle."},
          {8, "Verify the DMG drag-to-Applications installer flow and provide --dmg-drag-to-applications."}}},
        {"empty bundle path", with({{"CORVANE_RELEASE_APP_BUNDLE", ""}}), "FPPPPPPPPPP", {}},
        {"bundle extension in capitals", with({{"CORVANE_RELEASE_APP_BUNDLE", capitalApp}}), "FPPPPPPPPPP", {}},
        {"bundle path with a trailing slash", with({{"CORVANE_RELEASE_APP_BUNDLE", app + "/"}}), "PPPPPPPPPPP", {}},
        {"image extension in capitals", with({{"CORVANE_RELEASE_DMG", capitalDmg}}), "PPPPPPPPPPP", {}},
        {"right digest on a zip", with({{"CORVANE_RELEASE_DMG", zip}}), "PPPPPPFPPPP",
         {{6, "Provide a built .dmg artifact path with --release-dmg."}}},
        {"capitalised digest", with({{"CORVANE_RELEASE_DMG_SHA256", capitalDigest + "\n"}}), "PPPPPPPPPPP", {}},
        {"empty digest", with({{"CORVANE_RELEASE_DMG_SHA256", ""}}), "PPPPPPPFPPP",
         {{7, "Provide --release-dmg-sha256 matching the release DMG SHA-256."}}},
        {"minimum above 11", with({{"CORVANE_RELEASE_MINIMUM_OS", "11.0.1"}}), "PFPPPPPPPPP",
         {{1, "Provide --minimum-os 11.0 or another supported value that does not exceed macOS 11."}}},
        {"only arm64", with({{"CORVANE_RELEASE_ARCHITECTURES", "arm64"}}), "PPFPPPPPPPP", {}},
        {"not Developer ID even though the artefact confirms it",
         with({{"CORVANE_RELEASE_CODESIGN_OUTPUT", "Authority=Apple Development: X\nflags=0x10000(runtime)"}}),
         "PPPFPPPPPPP", {{3, "Provide codesign evidence with a Developer ID Application authority."}}},
        {"unnotarized", with({{"CORVANE_RELEASE_SPCTL_OUTPUT", "accepted\nsource=Unnotarized Developer ID"}}),
         "PPPPPFPPPPP", {}},
        {"no artefact", with({{"CORVANE_RELEASE_AUDIT_ARTIFACT", std::nullopt}}), "PPPFFFPPFFF",
         {{4, "Hardened runtime evidence is present. Provide --release-audit with an audit artifact generated by "
              "release signing, notarization, installer, and updater QA."}}},
        {"notarization not confirmed", with({{"CORVANE_RELEASE_AUDIT_ARTIFACT", noNotarization}}), "PPPPPFPPPPP",
         {{5, "spctl/notarization evidence shows an accepted notarized Developer ID build. The claimed release audit "
              "artifact at " + noNotarization + " does not verify notarization."}}},
    };
    // A fixed time in January 2027, later than the artefact's reviewedAt, keeps the result
    // independent of the clock.
    const Date now = dateFromUnixSeconds(1'800'000'000);
    for (const auto& releaseCase : cases) {
        const auto input = ReleaseArtifactReadinessInput::fromEnvironment(releaseCase.variables);
        const auto report = ReleaseArtifactReadinessEvaluator{}.evaluate(input, now);
        EXPECT_EQ(releaseVerdicts(report), releaseCase.verdicts) << releaseCase.name;
        for (const auto& [index, detail] : releaseCase.details) {
            // The index is raised by one in the message so that it counts rows from 1.
            EXPECT_EQ(report.requirements.at(index).detail, detail) << releaseCase.name << " row " << index + 1;
        }
        EXPECT_EQ(report.appBundlePath, input.appBundlePath);
        // The gate report: one result per row, named by its title, same verdicts.
        const auto gates = report.distributionReadinessReport();
        // Must stop the test on a wrong count, since the loop below indexes both lists without a
        // bounds check.
        ASSERT_EQ(gates.results.size(), 11u);
        for (std::size_t i = 0; i < 11; ++i) {
            EXPECT_EQ(gates.results[i].name, report.requirements[i].title);
            EXPECT_EQ(gates.results[i].message, report.requirements[i].detail);
        }
        EXPECT_EQ(gates.isReadyForDirectDownload(), report.isReadyForDirectDownload()) << releaseCase.name;
        // One failed row is enough to make the release not ready.
        EXPECT_EQ(report.isReadyForDirectDownload(), releaseCase.verdicts == "PPPPPPPPPPP") << releaseCase.name;
    }
    // A variable that is set but empty has to arrive as an empty path and not vanish.
    EXPECT_EQ(ReleaseArtifactReadinessInput::fromEnvironment({{"CORVANE_RELEASE_APP_BUNDLE", ""}}).appBundlePath, "");
}

TEST(ReadinessRelease, VersionsCompareByPosition) {
    struct VersionCase {
        const char* text;
        // False covers two outcomes: text that does not parse, such as 11.a, and a version above
        // the gate, such as 11.0.1. Missing parts count as zero, so 11 equals 11.0.0, and -1
        // parses and lies below the gate.
        bool withinGate; // parses and is at most 11.0
    };
    const std::vector<VersionCase> cases = {
        {"11", true},    {"11.0", true}, {"11.0.0", true}, {"10.15.7", true}, {" 11.0 \n", true}, {"11..0", true},
        {"+11.0", true}, {"11.0.1", false}, {"11.1", false}, {"12", false},   {"11.a", false},    {"", false},
        {"...", false},  {"99999999999999999999", false}, {"-1", true},
    };
    for (const auto& versionCase : cases) {
        const auto parsed = ReleaseArtifactReadinessEvaluator::parseVersion(versionCase.text);
        // The && keeps a failed parse from being dereferenced.
        EXPECT_EQ(parsed && ReleaseArtifactReadinessEvaluator::compareVersion(*parsed, {11, 0}) <= 0, versionCase.withinGate)
            << "[" << versionCase.text << "]";
    }
}

TEST(ReadinessRelease, RecordsRoundTripThroughJson) {
    TempDir temp;
    // Two variables are set and the image does not exist, so the round trip covers absent fields
    // and failed rows.
    auto input = ReleaseArtifactReadinessInput::fromEnvironment(
        {{"CORVANE_RELEASE_DMG", temp.path().string() + "/none.dmg"}, {"CORVANE_RELEASE_MINIMUM_OS", "11"}});
    const Json json = input;
    // An unset path is left out of the JSON altogether.
    EXPECT_FALSE(json.contains("appBundlePath"));
    EXPECT_EQ(json.get<ReleaseArtifactReadinessInput>(), input);
    const auto report = ReleaseArtifactReadinessEvaluator{}.evaluate(input, dateFromUnixSeconds(1'800'000'000));
    EXPECT_EQ(Json(report).get<ReleaseArtifactReadinessReport>(), report);
    // The path is reported as given even though no such file exists.
    EXPECT_EQ(Json(report)["dmgPath"], temp.path().string() + "/none.dmg");
}

} // namespace
} // namespace corvane
