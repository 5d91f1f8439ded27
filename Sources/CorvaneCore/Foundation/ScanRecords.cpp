/*
 * Implements the scan records: the keys that identify and group findings, the byte totals of a
 * report, and the JSON form of each record. Totals and keys are computed from the stored fields on
 * every call, so nothing has to be refreshed after a candidate changes. Each reader fills a local
 * record and moves it into the caller's object as its last step, so a failure part way leaves that
 * object unchanged.
 */
#include "CorvaneCore/Foundation/ScanRecords.hpp"

#include "CorvaneCore/Foundation/CandidateGroupKey.hpp"

#include "CorvaneCore/Foundation/JsonByteText.hpp"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "CorvaneCore/Foundation/JsonIntegers.hpp"
#include "CorvaneCore/Foundation/SaturatingArithmetic.hpp"
#include "CorvaneCore/Foundation/VellScanSelectionDisposition.hpp"

namespace corvane {

namespace {

Metadata requireMetadata(const Json& json, const char* key) {
    auto it = json.find(key);
    // An explicit null is reported as a missing key, not as a wrong type.
    if (it == json.end() || it->is_null()) {
        throw CorvaneError(std::string("Missing required key \"") + key + "\".");
    }
    if (!it->is_object()) throw CorvaneError(std::string("Key \"") + key + "\" has the wrong type.");
    Metadata metadata;
    for (const auto& [name, value] : it->items()) {
        // Numbers and booleans are refused rather than converted, so one such entry makes the
        // whole metadata unreadable.
        if (!value.is_string()) throw CorvaneError(std::string("Key \"") + key + "\" holds a value that is not text.");
        metadata.emplace(name, value.get<std::string>());
    }
    return metadata;
}

// The record name completes the message, as in "Expected a JSON object for a scan report."
void requireObject(const Json& json, const char* record) {
    if (!json.is_object()) throw CorvaneError(std::string("Expected a JSON object for ") + record + ".");
}

} // namespace

const std::string* metadataValue(const ScanCandidate& candidate, const std::string& key) {
    const auto it = candidate.metadata.find(key);
    // The pointer refers into the candidate's own map, so it must not be used after that entry is
    // erased or the candidate is gone.
    return it == candidate.metadata.end() ? nullptr : &it->second;
}

bool hasMetadataValue(const ScanCandidate& candidate, const std::string& key, std::string_view value) {
    const auto* found = metadataValue(candidate, key);
    return found != nullptr && *found == value;
}

// The id is left out on purpose of matching, since a default-made candidate draws a new random one
// each time. Changing the order or the separators changes the key of every finding, so keys kept
// from before would no longer match.
std::string ScanCandidate::stableKey() const {
    const auto* duplicateHash = metadataValue(*this, "duplicateHash");
    const auto* signatureID = metadataValue(*this, "signatureID");
    std::string key;
    key.append(toString(module)).append("|");
    key.append(toString(kind)).append("|");
    key.append(path ? *path : displayName).append("|");
    if (duplicateHash) key.append(*duplicateHash);
    // Written even without a hash, so the fields keep their places: a finding with neither hash
    // nor signature ends in "||".
    key.append("|");
    if (signatureID) key.append(*signatureID);
    return key;
}

std::optional<std::string> ScanCandidate::groupKey() const {
    std::string key;
    if (!appendCandidateGroupKey(key, *this)) return std::nullopt;
    return key;
}

// Appends to whatever the caller's string already holds, and leaves it untouched when it returns
// false.
bool appendCandidateGroupKey(std::string& out, const ScanCandidate& candidate) {
    // Keys as strings made once: a look-up with a literal would make one per call.
    static const std::pair<std::string, std::string_view> kGroupPrefixes[] = {
        {"duplicateHash", "duplicate:"},
        {"perceptualHash", "similar-image:"},
        {"signatureID", "malware:"},
        {"taskKey", "maintenance:"},
    };
    // The array order is the precedence: a finding with duplicateHash "ab" and signatureID "x"
    // gets "duplicate:ab", and the signature is ignored.
    for (const auto& [key, prefix] : kGroupPrefixes) {
        if (const auto* value = metadataValue(candidate, key)) {
            out.append(prefix).append(*value);
            return true;
        }
    }
    return false;
}

ScanCandidate ScanCandidate::replacing(std::optional<SafetyClassification> newSafety,
                                       std::optional<RemovalBehavior> newBehavior,
                                       std::optional<std::string> newReason,
                                       const Metadata& newMetadata) const {
    // Starting from a full copy keeps the id, path, size and detection time, so the result still
    // counts as the same finding in lists.
    ScanCandidate copy = *this;
    if (newSafety) copy.safety = *newSafety;
    if (newBehavior) copy.behavior = *newBehavior;
    if (newReason) copy.reason = std::move(*newReason);
    // Assignment through the index replaces an existing value; insert or emplace would keep the
    // old one.
    for (const auto& [key, value] : newMetadata) copy.metadata[key] = value;
    return copy;
}

// What "Clean safe items" takes at once, so every screen reads the one figure the selection
// plan acts on: a safe Trash bin (emptied through its own workflow, never in a batch) is not part
// of it. A folder listed with its own children counts once, through the folder.
std::int64_t ScanReport::safeDefaultBytes() const {
    return outermostReclaimableBytes(candidates, [](const ScanCandidate& candidate) {
        // Storage-map nodes are ruled out separately, whatever their disposition.
        return vellScanSelectionDisposition(candidate) == VellScanSelectionDisposition::autoSelected &&
               !isDiskMapNode(candidate);
    });
}

std::int64_t ScanReport::totalReclaimableBytes() const {
    // Differs from safeDefaultBytes only in the test that picks the findings; both share the same
    // summing, so nested findings are treated alike.
    return outermostReclaimableBytes(candidates, addsToReclaimableTotal);
}

std::map<CorvaneModule, int> ScanReport::candidateCountByModule() const {
    std::map<CorvaneModule, int> counts;
    // The index operator creates a missing module's entry at zero before it is incremented.
    for (const auto& candidate : candidates) ++counts[candidate.module];
    return counts;
}

bool ScanContext::waitIfPaused() const {
    return cancellationToken ? cancellationToken->waitIfPaused() : true;
}

HealthSummary::HealthSummary(long long score, std::vector<std::string> reasons, Date generatedAt)
    : score(static_cast<int>(std::clamp(score, 0LL, 100LL))), reasons(std::move(reasons)), generatedAt(generatedAt) {}

void to_json(Json& json, const ScanCandidate& candidate) {
    json = Json::object();
    json["id"] = candidate.id;
    json["module"] = candidate.module;
    json["kind"] = candidate.kind;
    // Names, paths and the texts that quote them are the file system's bytes: kept exactly.
    setByteTextMember(json, "displayName", candidate.displayName);
    // The key is omitted rather than written as null. A present but empty path is still written,
    // which keeps it distinct from an absent one.
    if (candidate.path) setByteTextMember(json, "path", *candidate.path);
    json["sizeBytes"] = candidate.sizeBytes;
    json["safety"] = candidate.safety;
    json["behavior"] = candidate.behavior;
    setByteTextMember(json, "reason", candidate.reason);
    setByteTextMapMember(json, "metadata", candidate.metadata);
    json["detectedAt"] = dateJson(candidate.detectedAt);
}

void from_json(const Json& json, ScanCandidate& candidate) {
    requireObject(json, "a scan candidate");
    // The random id drawn here is only a placeholder, replaced by the stored one on the next line.
    ScanCandidate decoded;
    decoded.id = requireUUID(json, "id");
    decoded.module = requireMember<CorvaneModule>(json, "module");
    decoded.kind = requireMember<CandidateKind>(json, "kind");
    decoded.displayName = requireByteText(json, "displayName");
    decoded.path = optionalByteText(json, "path");
    decoded.sizeBytes = requireInt64(json, "sizeBytes");
    decoded.safety = requireMember<SafetyClassification>(json, "safety");
    decoded.behavior = requireMember<RemovalBehavior>(json, "behavior");
    decoded.reason = requireByteText(json, "reason");
    // The presence of "metadataBase64" selects the byte-text reader; without it, "metadata" must
    // be a plain object of strings.
    decoded.metadata = hasMember(json, "metadataBase64") ? requireByteTextMap(json, "metadata") : requireMetadata(json, "metadata");
    decoded.detectedAt = requireDate(json, "detectedAt");
    // Only reached once every field has been read.
    candidate = std::move(decoded);
}

void to_json(Json& json, const ScanIssue& issue) {
    json = Json{{"id", issue.id}, {"module", issue.module}};
    setByteTextMember(json, "message", issue.message);
    setByteTextMember(json, "recovery", issue.recovery);
}

void from_json(const Json& json, ScanIssue& issue) {
    requireObject(json, "a scan issue");
    ScanIssue decoded;
    decoded.id = requireUUID(json, "id");
    decoded.module = requireMember<CorvaneModule>(json, "module");
    decoded.message = requireByteText(json, "message");
    decoded.recovery = requireByteText(json, "recovery");
    issue = std::move(decoded);
}

void to_json(Json& json, const ScanReport& report) {
    json = Json::object();
    json["startedAt"] = dateJson(report.startedAt);
    json["completedAt"] = dateJson(report.completedAt);
    // The list is written element by element through the candidate's own to_json, so a change to
    // that form changes stored reports too.
    json["candidates"] = report.candidates;
    json["issues"] = report.issues;
}

void from_json(const Json& json, ScanReport& report) {
    requireObject(json, "a scan report");
    ScanReport decoded;
    decoded.startedAt = requireDate(json, "startedAt");
    decoded.completedAt = requireDate(json, "completedAt");
    // One unreadable candidate fails the whole report; none is skipped.
    decoded.candidates = requireMember<std::vector<ScanCandidate>>(json, "candidates");
    decoded.issues = requireMember<std::vector<ScanIssue>>(json, "issues");
    report = std::move(decoded);
}

void to_json(Json& json, const HealthSummary& summary) {
    // The score is written as it stands, with no range check, because the field is public and can
    // be set past the clamping constructor.
    json = Json{{"score", summary.score}, {"reasons", summary.reasons}, {"generatedAt", dateJson(summary.generatedAt)}};
}

void from_json(const Json& json, HealthSummary& summary) {
    requireObject(json, "a health summary");
    // Default-made and then filled field by field, which bypasses the clamp: a stored 130 is read
    // as 130.
    HealthSummary decoded;
    decoded.score = requireInt(json, "score"); // kept as stored; only the initialiser clamps
    decoded.reasons = requireMember<std::vector<std::string>>(json, "reasons");
    decoded.generatedAt = requireDate(json, "generatedAt");
    summary = std::move(decoded);
}

} // namespace corvane
