/*
 * Converts application records to and from JSON. Name and path go through the byte-text helpers in
 * both directions, while the other text fields are ordinary JSON strings; a change to one
 * direction needs its counterpart in the other.
 */
#include "CorvaneCore/Apps/AppRecord.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/JsonByteText.hpp"
#include "CorvaneCore/Foundation/JsonIntegers.hpp"

namespace corvane {

void to_json(Json& json, const AppRecord& record) {
    // This assignment replaces the whole value, so it must come before the members added one by
    // one below.
    json = Json{
        {"sizeBytes", record.sizeBytes},
        {"installSource", record.installSource},
        {"signatureStatus", record.signatureStatus},
        {"architecture", record.architecture},
        {"permissionsSummary", record.permissionsSummary},
        {"metadata", record.metadata},
    };
    // The bundle's name and path are the file system's bytes: kept exactly.
    setByteTextMember(json, "name", record.name);
    setByteTextMember(json, "path", record.path);
    // Absent optionals get no key at all, rather than a null.
    if (record.bundleIdentifier) json["bundleIdentifier"] = *record.bundleIdentifier;
    if (record.version) json["version"] = *record.version;
    if (record.publisher) json["publisher"] = *record.publisher;
    if (record.iconPath) json["iconPath"] = *record.iconPath;
    if (record.lastOpenedAt) json["lastOpenedAt"] = dateJson(*record.lastOpenedAt);
}

// All fields are read into a local record that is moved out at the end, so a throw part-way leaves
// the caller's record as it was.
void from_json(const Json& json, AppRecord& record) {
    if (!json.is_object()) throw CorvaneError("Expected a JSON object for an application record.");
    AppRecord decoded;
    decoded.name = requireByteText(json, "name");
    decoded.bundleIdentifier = optionalMember<std::string>(json, "bundleIdentifier");
    decoded.version = optionalMember<std::string>(json, "version");
    decoded.path = requireByteText(json, "path");
    // A size of -5 is read as 0, so later sums and threshold tests never see a negative size from
    // JSON. The key itself is still required.
    decoded.sizeBytes = std::max<std::int64_t>(0, requireInt64(json, "sizeBytes"));
    decoded.installSource = requireMember<std::string>(json, "installSource");
    decoded.signatureStatus = requireMember<std::string>(json, "signatureStatus");
    decoded.publisher = optionalMember<std::string>(json, "publisher");
    decoded.architecture = requireMember<std::string>(json, "architecture");
    decoded.iconPath = optionalMember<std::string>(json, "iconPath");
    decoded.lastOpenedAt = optionalDate(json, "lastOpenedAt");
    decoded.permissionsSummary = requireMember<std::string>(json, "permissionsSummary");
    decoded.metadata = requireMember<std::map<std::string, std::string>>(json, "metadata");
    record = std::move(decoded);
}

} // namespace corvane
