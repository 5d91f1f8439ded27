#pragma once

// What every release-readiness checklist shares (each family keeps its own identifiers, texts and
// artefact flags; the privileged helper's install plan is one family):
//  * the requirement row {id, status, title, detail} over the family's two enumerations;
//  * the reviewer-signed audit artefact: found by a path the release pipeline hands over, read
//    through the bounded reader (512 KiB cap), decoded by the family, judged by its review
//    metadata (a non-blank reviewer and review time) and its flags;
//  * the one wording of a requirement whose evidence is missing;
//  * the derived values of a report: ready when every row passed, and the rows that did not.
//
// A requirement that rests on a human review passes only when the review is claimed AND the
// artefact confirms it: a claim without a usable artefact never passes, and the detail says
// what is missing. Nothing here throws; every problem ends as text in a row.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane::Readiness {

// The variables a checklist input is read from (the caller passes the process environment).
using EnvironmentVariables = std::map<std::string, std::string>;

// A claim flag: the variable, looked up by its exact name, trimmed of white space and line breaks
// and lower-cased, is one of "1", "true", "yes", "on". Absent or anything else is false.
bool environmentFlag(const EnvironmentVariables& variables, std::string_view name);

// The variable's value exactly as supplied (an empty value stays empty); absent when unset.
std::optional<std::string> environmentText(const EnvironmentVariables& variables, std::string_view name);

// Artefacts are small JSON files; a larger one is refused unread.
inline constexpr std::int64_t auditArtifactMaximumBytes = 524'288;
// The load error of a path where nothing exists.
inline constexpr std::string_view artifactNotFound = "not found";
// The load error of bytes that are not JSON at all.
inline constexpr std::string_view artifactNotJson = "The audit artifact is not valid JSON.";

// One requirement of a checklist. JSON: "id", "status", "title", "detail", all written and all
// required when read.
template <typename Identifier, typename Status>
struct Requirement {
    Identifier id{};
    Status status{};
    std::string title;
    std::string detail;

    bool operator==(const Requirement&) const = default;
};

template <typename BasicJsonType, typename Identifier, typename Status>
void to_json(BasicJsonType& json, const Requirement<Identifier, Status>& row) {
    json = BasicJsonType::object();
    json["id"] = row.id;
    json["status"] = row.status;
    json["title"] = row.title;
    json["detail"] = row.detail;
}

template <typename BasicJsonType, typename Identifier, typename Status>
void from_json(const BasicJsonType& json, Requirement<Identifier, Status>& row) {
    row.id = requireMember<Identifier>(json, "id");
    row.status = requireMember<Status>(json, "status");
    row.title = requireMember<std::string>(json, "title");
    row.detail = requireMember<std::string>(json, "detail");
}

// Ready when every row passed (an empty list is ready).
template <typename Row>
bool allRequirementsPassed(const std::vector<Row>& rows) {
    return std::all_of(rows.begin(), rows.end(),
                       [](const Row& row) { return row.status == decltype(row.status)::passed; });
}

// The rows that did not pass, failing and review-required alike, in report order.
template <typename Row>
std::vector<Row> remainingRequirements(const std::vector<Row>& rows) {
    std::vector<Row> remaining;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(remaining),
                 [](const Row& row) { return row.status != decltype(row.status)::passed; });
    return remaining;
}

// Both still hold a character once white space and line breaks are trimmed from their ends.
// Nothing else is asked of them: any non-blank review time counts, a date or not.
bool hasReviewMetadata(std::string_view reviewer, std::string_view reviewedAt);

// The outcome of loading a family's artefact. Exactly one of three shapes: nothing (no usable
// path), path + artifact, path + loadError. The path is the trimmed one.
template <typename Artifact>
struct AuditArtifactStatus {
    std::optional<std::string> path;
    std::optional<Artifact> artifact;
    std::optional<std::string> loadError;
};

// Loads the artefact document at `path`: trims it (nothing left: no usable path), refuses a path
// where nothing exists ("not found"), reads at most auditArtifactMaximumBytes, parses the JSON and
// hands the document to `decode`. Whatever fails becomes the load error, in readable words.
// Returns the trimmed path (absent when unusable) and the load error (absent on success).
struct AuditArtifactLoad {
    std::optional<std::string> path;
    std::optional<std::string> loadError;
};
AuditArtifactLoad loadAuditArtifactDocument(const std::optional<std::string>& path,
                                            const std::function<void(const Json&)>& decode);

// The family's artefact through its from_json; read afresh on every call, nothing cached.
template <typename Artifact>
AuditArtifactStatus<Artifact> loadAuditArtifact(const std::optional<std::string>& path) {
    AuditArtifactStatus<Artifact> status;
    const AuditArtifactLoad load = loadAuditArtifactDocument(path, [&status](const auto& document) {
        status.artifact = document.template get<Artifact>();
    });
    status.path = load.path;
    status.loadError = load.loadError;
    if (status.loadError) status.artifact.reset();
    return status;
}

// The words a family puts into its evidence failures: W in " The claimed W audit artifact at ",
// and the closing sentence (beginning with a space) that names how the pipeline hands the
// artefact over, used when no usable path was given.
struct FamilyWording {
    std::string_view familyWord;
    std::string_view closingSentence;
};

// The detail of a claimed requirement whose evidence does not hold: `existingDetail` followed by
// the first that applies of: the closing sentence (no usable path); " The claimed W audit
// artifact at <path> could not be used: <error>"; "... is missing reviewer or reviewedAt
// metadata."; "... does not verify <field>.".
std::string auditEvidenceFailureText(const std::optional<std::string>& path, const std::optional<std::string>& loadError,
                                     bool artifactHasReviewMetadata, const FamilyWording& wording,
                                     std::string_view existingDetail, std::string_view fieldDisplayName);

template <typename Artifact>
std::string auditEvidenceFailure(const AuditArtifactStatus<Artifact>& status, const FamilyWording& wording,
                                 std::string_view existingDetail, std::string_view fieldDisplayName) {
    return auditEvidenceFailureText(status.path, status.loadError,
                                    status.artifact && status.artifact->hasReviewMetadata(), wording, existingDetail,
                                    fieldDisplayName);
}

// The form with a claim: an unclaimed requirement keeps its own text.
template <typename Artifact>
std::string evidenceFailure(bool claimed, const AuditArtifactStatus<Artifact>& status, const FamilyWording& wording,
                            std::string_view copy, std::string_view fieldDisplayName) {
    if (!claimed) return std::string(copy);
    return auditEvidenceFailure(status, wording, copy, fieldDisplayName);
}

// The artefact confirms a point: it was loaded, carries review metadata, and the point's flags
// (evaluated by the caller on the artefact) are all true.
template <typename Artifact>
bool evidenceHolds(const AuditArtifactStatus<Artifact>& status, const std::function<bool(const Artifact&)>& flags) {
    return status.artifact && status.artifact->hasReviewMetadata() && flags(*status.artifact);
}

} // namespace corvane::Readiness
