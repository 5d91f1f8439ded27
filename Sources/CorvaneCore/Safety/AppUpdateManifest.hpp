#pragma once

// The signed manifest from which the application updates itself, and the validator that decides
// whether a manifest may be acted on and, after the download, whether the package on disk is the
// one it describes. The manifest carries no expiry date, so it is never refused for age.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Safety/P256Keys.hpp"
#include "CorvaneCore/Safety/RemoteUpdateEndpoint.hpp"
#include "CorvaneCore/Safety/SignedContent.hpp"
#include "CorvaneCore/Safety/WebAddress.hpp"

namespace corvane {

enum class AppUpdateChannel { stable, beta };

inline constexpr EnumTable<AppUpdateChannel, 2> kAppUpdateChannelNames{{{
    {AppUpdateChannel::stable, "stable"},
    {AppUpdateChannel::beta, "beta"},
}}};

std::string_view toString(AppUpdateChannel channel);
std::optional<AppUpdateChannel> parseAppUpdateChannel(std::string_view rawValue);

CORVANE_JSON_ENUM(AppUpdateChannel, kAppUpdateChannelNames)

struct AppUpdateManifestPayload {
    std::string version; // compared with the running version
    std::string build;   // carried, not examined
    AppUpdateChannel channel = AppUpdateChannel::stable;
    WebAddress packageURL;
    std::string packageSHA256; // 64 hexadecimal digits, either case
    std::optional<WebAddress> releaseNotesURL;
    std::string minimumSupportedOS; // carried, not examined
    Date issuedAt{};                // carried, not examined

    bool operator==(const AppUpdateManifestPayload&) const = default;
};

using SignedAppUpdateManifest = SignedEnvelope<AppUpdateManifestPayload>;

struct AppUpdateManifestDecision {
    bool accepted = false;
    std::string message;                             // one sentence
    std::optional<AppUpdateManifestPayload> payload; // present only when accepted

    bool operator==(const AppUpdateManifestDecision&) const = default;
};

struct AppUpdateManifestValidator {
    // The size the package address is checked at, and that of the release-notes address.
    static constexpr std::int64_t packageMaximumBytes = 524'288'000;
    static constexpr std::int64_t releaseNotesMaximumBytes = 1'048'576;
    // The most of the package held in memory at once while it is hashed.
    static constexpr std::size_t packageReadChunkBytes = 1'048'576;

    P256PublicKey trustedPublicKey;
    RemoteUpdateEndpointPolicy endpointPolicy;

    // Signature, channel, version, package address, release-notes address; the first failure
    // decides the sentence. Never throws.
    AppUpdateManifestDecision validate(const SignedAppUpdateManifest& manifest, std::string_view currentVersion,
                                       AppUpdateChannel allowedChannel) const;

    // True exactly when the file's SHA-256 (lower-case hex) equals expectedSHA256 lower-cased.
    // Streams the file in 1 MiB chunks; a missing or unreadable file is false. Never throws.
    static bool verifyPackage(const std::filesystem::path& package, std::string_view expectedSHA256);
};

void to_json(Json& json, const AppUpdateManifestPayload& payload);
void from_json(const Json& json, AppUpdateManifestPayload& payload);
void to_json(Json& json, const AppUpdateManifestDecision& decision);
void from_json(const Json& json, AppUpdateManifestDecision& decision);

} // namespace corvane
