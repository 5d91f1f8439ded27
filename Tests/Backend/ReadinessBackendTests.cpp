/*
 * Tests the production backend checklist, ten rows built from environment variables. Each row
 * first runs its own check on addresses, host lists or switches, and only if that holds does the
 * audit artefact decide it. An invalid account backend also fails the rows that rely on it, while
 * telemetry and the update rows stand on their own facts. The second test covers how the input is
 * read and how input and report survive JSON.
 */
#include "CorvaneCore/Backend/Readiness/BackendReadiness.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Backend/BackendBuiltInAddresses.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using testing::TempDir;

// One letter per row in report order. reviewRequired would also show as F, since only passed gives
// P.
std::string backendVerdicts(const BackendReadinessReport& report) {
    std::string verdicts;
    for (const auto& row : report.requirements) verdicts += row.status == BackendReadinessStatus::passed ? 'P' : 'F';
    return verdicts;
}

// Fixes the version at "v1" and the time, so the paths and details in the expectations never vary
// between runs.
BackendReadinessReport backendEvaluate(const Readiness::EnvironmentVariables& variables) {
    return BackendReadinessEvaluator(BackendRequestFactory{"v1"})
        .evaluate(BackendReadinessInput::fromEnvironment(variables), dateFromUnixSeconds(1'800'000'000));
}

// Rows 7 to 9, counted from 0, all give this text when the update base fails, because they share
// one base address.
const std::string kBackendNoUpdateBase = "Production update base URL is missing or not HTTPS.";

// Starts from a complete environment and changes one variable at a time, so each case shows which
// rows that variable reaches.
TEST(ReadinessBackend, OwnChecksThenTheArtefactDecideEachRow) {
    TempDir temp;
    Json artefact = {{"reviewer", "Backend QA"}, {"reviewedAt", "2026-12-01"}, {"notes", Json::array()}};
    for (const auto id : kBackendReadinessRequirementIDNames.allCases()) {
        artefact[std::string(kBackendReadinessRequirementIDNames.name(id))] = true;
    }
    const std::string complete = temp.write("complete.json", artefact.dump()).string();
    // Turns off one flag and keeps the signature, which separates an unconfirmed point from an
    // unusable artefact.
    Json telemetryOff = artefact;
    telemetryOff["telemetryPrivacy"] = false;
    const std::string noTelemetry = temp.write("no-telemetry.json", telemetryOff.dump()).string();

    // The values are uneven on purpose. The host differs in capitals between address and list, the
    // list has blanks and an empty entry, and the three switches use "true", "1" and "on". All
    // must be accepted, while row 0 still shows the address as written and row 1 the host in lower
    // case.
    const Readiness::EnvironmentVariables ready = {
        {"CORVANE_BACKEND_BASE_URL", "https://API.example.test/"},
        {"CORVANE_BACKEND_ALLOWED_HOSTS", " Api.Example.Test ,, other.test"},
        {"CORVANE_UPDATE_BASE_URL", "https://updates.example.test/content"},
        {"CORVANE_UPDATE_ALLOWED_HOSTS", "updates.example.test"},
        {"CORVANE_DIAGNOSTICS_UPLOAD_ENABLED", "true"},
        {"CORVANE_MALWARE_SAMPLE_SUBMISSION_ENABLED", "1"},
        {"CORVANE_TELEMETRY_ENDPOINT_ENABLED", "on"},
        {"CORVANE_BACKEND_AUDIT_ARTIFACT", complete},
    };
    // Copies the ready environment and applies the changes: a string sets the variable, nullopt
    // removes it. An empty string is therefore a different case from an absent variable.
    const auto with = [&ready](std::vector<std::pair<std::string, std::optional<std::string>>> changes) {
        auto variables = ready;
        for (auto& [name, value] : changes) {
            if (value) variables[name] = *value;
            else variables.erase(name);
        }
        return variables;
    };

    struct BackendCase {
        const char* name;
        Readiness::EnvironmentVariables variables;
        std::string verdicts;
        std::vector<std::pair<std::size_t, std::string>> details; // row index, whole detail
    };
    // A bad backend address gives FFFFPFFPPP: rows 0 to 3, 5 and 6 need the backend, row 4 and the
    // update rows do not. An allowed-host list that is set but empty allows no host, whereas an
    // unset one falls back to a built-in host, which is not updates.example.test, so rows 7 to 9
    // fail. Without an artefact all rows fail, though their own checks hold, and the detail keeps
    // the row's good result before asking for the audit.
    const std::vector<BackendCase> cases = {
        {"empty environment",
         {},
         "FFFFFFFFFF",
         {{0, "Account backend is not production-ready: backendNotConfigured."},
          {1, "Cannot verify backend host allowlist until the account backend URL is valid."},
          {2, "Cannot verify endpoint contracts until the account backend URL is valid."},
          {3, "Cannot verify account deletion contract until the account backend URL is valid."},
          {4, "Telemetry sanitizer is present, but production telemetry endpoint enablement evidence is missing."},
          {5, "Cannot verify diagnostics upload until the account backend URL is valid."},
          {6, "Cannot verify malware sample submission until the account backend URL is valid."},
          {7, kBackendNoUpdateBase},
          {8, kBackendNoUpdateBase},
          {9, kBackendNoUpdateBase}}},
        {"everything configured and confirmed",
         ready,
         "PPPPPPPPPP",
         {{0, "HTTPS account backend configured at https://API.example.test/."},
          {1, "Backend host api.example.test is allowlisted."},
          {2, "All 5 required account, privacy, telemetry, diagnostics, and sample endpoints have typed request "
              "contracts."},
          {3, "Account deletion request contract is POST /v1/privacy/delete-account-data."},
          {7, "Update endpoint allowed: https://updates.example.test/content/v1/updates/safety-rules.json."},
          {8, "Update endpoint allowed: https://updates.example.test/content/v1/updates/malware-database.json."},
          {9, "Update endpoint allowed: https://updates.example.test/content/v1/updates/appcast.json."}}},
        {"update base with a trailing slash gives the same endpoints",
         with({{"CORVANE_UPDATE_BASE_URL", "https://updates.example.test/content/"}}),
         "PPPPPPPPPP",
         {{9, "Update endpoint allowed: https://updates.example.test/content/v1/updates/appcast.json."}}},
        {"http backend",
         with({{"CORVANE_BACKEND_BASE_URL", "http://api.example.test"}}),
         "FFFFPFFPPP",
         {{0, "Account backend is not production-ready: insecureBackendURL."}}},
        {"allowed backend hosts set but empty",
         with({{"CORVANE_BACKEND_ALLOWED_HOSTS", ""}}),
         "FFFFPFFPPP",
         {{0, "Account backend is not production-ready: disallowedBackendHost(\"api.example.test\")."}}},
        {"no artefact",
         with({{"CORVANE_BACKEND_AUDIT_ARTIFACT", std::nullopt}}),
         "FFFFFFFFFF",
         {{0, "HTTPS account backend configured at https://API.example.test/. Provide --backend-audit with an audit "
              "artifact generated by production backend, update, telemetry, diagnostics, and sample endpoint QA."}}},
        {"telemetry not confirmed",
         with({{"CORVANE_BACKEND_AUDIT_ARTIFACT", noTelemetry}}),
         "PPPPFPPPPP",
         {{4, "Telemetry endpoint is enabled and sanitizer strips forbidden file/path fields. The claimed backend "
              "audit artifact at " + noTelemetry + " does not verify telemetryPrivacy."}}},
        {"diagnostics not enabled: the artefact cannot lift it",
         with({{"CORVANE_DIAGNOSTICS_UPLOAD_ENABLED", std::nullopt}}),
         "PPPPPFPPPP",
         {{5, "Diagnostics upload endpoint contract exists, but production enablement evidence is missing."}}},
        {"http update base",
         with({{"CORVANE_UPDATE_BASE_URL", "http://updates.example.test"}}),
         "PPPPPPPFFF",
         {{7, kBackendNoUpdateBase}}},
        {"update host not allowed",
         with({{"CORVANE_UPDATE_ALLOWED_HOSTS", std::nullopt}}),
         "PPPPPPPFFF",
         {{8, "Update endpoint host is not allowlisted."}}},
        {"invalid backend leaves telemetry to its own facts",
         with({{"CORVANE_BACKEND_BASE_URL", "not an address"}}),
         "FFFFPFFPPP",
         {}},
    };
    for (const auto& backendCase : cases) {
        const auto report = backendEvaluate(backendCase.variables);
        EXPECT_EQ(backendVerdicts(report), backendCase.verdicts) << backendCase.name;
        for (const auto& [index, detail] : backendCase.details) {
            // at() throws on a bad index instead of reading past the rows. The message counts rows
            // from 1, the table from 0.
            EXPECT_EQ(report.requirements.at(index).detail, detail) << backendCase.name << " row " << index + 1;
        }
        EXPECT_EQ(report.isReadyForProductionBackend(), backendCase.verdicts == "PPPPPPPPPP") << backendCase.name;
        // The verdict string has one letter per row, so the comparison above has already checked
        // the count; this loop checks the order.
        for (std::size_t i = 0; i < report.requirements.size(); ++i) {
            EXPECT_EQ(report.requirements[i].id, kBackendReadinessRequirementIDNames.allCases()[i]);
        }
    }
}

// Environment text and JSON are read by different rules: host lists from the environment are
// split, trimmed and put in lower case, while values from JSON are taken as they stand.
TEST(ReadinessBackend, InputReadsHostListsAndKeepsTextsAsGiven) {
    const auto empty = BackendReadinessInput::fromEnvironment({});
    // With no variables set, each list falls back to its own built-in host, yet the base addresses
    // stay unset.
    EXPECT_EQ(empty.backendAllowedHosts, std::set<std::string>{kBuiltInBackendHost});
    EXPECT_EQ(empty.updateAllowedHosts, std::set<std::string>{kBuiltInUpdateHost});
    EXPECT_FALSE(empty.backendBaseURL);
    const auto report = backendEvaluate({});
    // The three optionals are tested together; a single one with a value would make the expression
    // true.
    EXPECT_FALSE(report.backendBaseURL || report.updateBaseURL || report.auditArtifactPath);
    EXPECT_EQ(report.remainingRequirements().size(), 10u);

    struct HostCase {
        std::optional<std::string> value;
        std::set<std::string> expected;
    };
    // Only an unset value gives the fallback; an empty or blank list gives an empty set. In the
    // last case the commas yield "A.Test", " ", "b.test " and "\nA.TEST"; trimming, dropping the
    // blank and lowering the case leave two hosts, because the set merges the repeated a.test.
    const std::vector<HostCase> cases = {
        {std::nullopt, {"fallback.test"}},
        {"", {}},
        {" , ,", {}},
        {"A.Test, ,b.test ,\nA.TEST", {"a.test", "b.test"}},
    };
    for (const auto& hostCase : cases) {
        EXPECT_EQ(BackendReadinessInput::parseHosts(hostCase.value, "fallback.test"), hostCase.expected)
            << hostCase.value.value_or("<unset>");
    }

    // The blanks round the address are kept in the input, whereas the host is already in lower
    // case at this point.
    const auto input = BackendReadinessInput::fromEnvironment(
        {{"CORVANE_BACKEND_BASE_URL", " https://a.test "}, {"CORVANE_UPDATE_ALLOWED_HOSTS", "U.test"}});
    EXPECT_EQ(input.backendBaseURL, " https://a.test ");
    const Json json = input;
    // An unset optional is left out of the JSON rather than written as null, and decoding has to
    // accept its absence.
    EXPECT_FALSE(json.contains("updateBaseURL"));
    EXPECT_EQ(json.get<BackendReadinessInput>(), input);
    Json capitals = json;
    capitals["updateAllowedHosts"] = {"U.TEST"}; // read as written
    EXPECT_EQ(capitals.get<BackendReadinessInput>().updateAllowedHosts, std::set<std::string>{"U.TEST"});
    const auto evaluated = backendEvaluate({{"CORVANE_BACKEND_BASE_URL", "https://a.test"}});
    EXPECT_EQ(Json(evaluated).get<BackendReadinessReport>(), evaluated);
    // reviewRequired is never given, but read from a report it is still open.
    Json reviewed = Json(evaluated);
    // All rows are set to passed first, so the one changed afterwards is the only possible reason
    // for the report not being ready.
    for (auto& row : reviewed["requirements"]) row["status"] = "passed";
    reviewed["requirements"][2]["status"] = "reviewRequired";
    const auto decoded = reviewed.get<BackendReadinessReport>();
    EXPECT_FALSE(decoded.isReadyForProductionBackend());
    ASSERT_EQ(decoded.remainingRequirements().size(), 1u);
    // Index 2 is the endpoint surface row, which shows that the remaining list holds the row
    // itself with its id.
    EXPECT_EQ(decoded.remainingRequirements()[0].id, BackendReadinessRequirementID::backendEndpointSurface);
}

} // namespace
} // namespace corvane
