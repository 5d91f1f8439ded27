#include "CorvaneCore/Safety/AppUpdateManifest.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Safety/LocalizedStandardCompare.hpp"

namespace corvane {

namespace {

AppUpdateManifestDecision refused(const char* message) { return {false, message, std::nullopt}; }

bool isAllowed(const RemoteUpdateEndpointPolicy& policy, const WebAddress& url, std::int64_t maximumBytes) {
    const RemoteUpdateEndpoint endpoint{RemoteUpdateKind::appUpdateManifest, url, maximumBytes};
    return policy.validate(endpoint).status == DatabaseUpdateStatus::applied;
}

} // namespace

std::string_view toString(AppUpdateChannel channel) { return kAppUpdateChannelNames.name(channel); }

std::optional<AppUpdateChannel> parseAppUpdateChannel(std::string_view rawValue) {
    return kAppUpdateChannelNames.parse(rawValue);
}

AppUpdateManifestDecision AppUpdateManifestValidator::validate(const SignedAppUpdateManifest& manifest,
                                                               std::string_view currentVersion,
                                                               AppUpdateChannel allowedChannel) const {
    bool signatureValid = false;
    try {
        signatureValid = manifest.verify(trustedPublicKey);
    } catch (...) {
        signatureValid = false; // a payload that cannot be encoded is not signed content
    }
    if (!signatureValid) return refused("App update manifest signature is invalid.");

    const auto& payload = manifest.payload;
    if (payload.channel != allowedChannel) return refused("App update channel is not allowed.");
    if (localizedStandardCompare(payload.version, currentVersion) <= 0) {
        return refused("App update is not newer than the current version.");
    }
    if (!isAllowed(endpointPolicy, payload.packageURL, packageMaximumBytes)) {
        return refused("App update package URL is not allowed.");
    }
    if (payload.releaseNotesURL && !isAllowed(endpointPolicy, *payload.releaseNotesURL, releaseNotesMaximumBytes)) {
        return refused("App update release notes URL is not allowed.");
    }
    return {true, "App update manifest accepted.", payload};
}

bool AppUpdateManifestValidator::verifyPackage(const std::filesystem::path& package, std::string_view expectedSHA256) {
    const std::string expected = asciiLowercased(expectedSHA256);
    try {
        const auto digest = FileSystemUtilities::sha256Hex(package);
        return digest.has_value() && *digest == expected;
    } catch (...) {
        return false;
    }
}

void to_json(Json& json, const AppUpdateManifestPayload& payload) {
    json = Json::object();
    json["version"] = payload.version;
    json["build"] = payload.build;
    json["channel"] = payload.channel;
    json["packageURL"] = payload.packageURL;
    json["packageSHA256"] = payload.packageSHA256;
    if (payload.releaseNotesURL) json["releaseNotesURL"] = *payload.releaseNotesURL;
    json["minimumSupportedOS"] = payload.minimumSupportedOS;
    json["issuedAt"] = dateJson(payload.issuedAt);
}

void from_json(const Json& json, AppUpdateManifestPayload& payload) {
    payload.version = requireMember<std::string>(json, "version");
    payload.build = requireMember<std::string>(json, "build");
    payload.channel = requireMember<AppUpdateChannel>(json, "channel");
    payload.packageURL = requireMember<WebAddress>(json, "packageURL");
    payload.packageSHA256 = requireMember<std::string>(json, "packageSHA256");
    payload.releaseNotesURL = optionalMember<WebAddress>(json, "releaseNotesURL");
    payload.minimumSupportedOS = requireMember<std::string>(json, "minimumSupportedOS");
    payload.issuedAt = requireDate(json, "issuedAt");
}

void to_json(Json& json, const AppUpdateManifestDecision& decision) {
    json = Json::object();
    json["accepted"] = decision.accepted;
    json["message"] = decision.message;
    if (decision.payload) json["payload"] = *decision.payload;
}

void from_json(const Json& json, AppUpdateManifestDecision& decision) {
    decision.accepted = requireMember<bool>(json, "accepted");
    decision.message = requireMember<std::string>(json, "message");
    decision.payload = optionalMember<AppUpdateManifestPayload>(json, "payload");
}

} // namespace corvane
