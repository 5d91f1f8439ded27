/*
 * Builds an update manifest around the caller's package address, hash and version, with the other
 * fields fixed, and signs it with the publisher's own key.
 */
#include "AppUpdateTestFixtures.hpp"

#include <nlohmann/json.hpp>

namespace corvane::testing {

SignedAppUpdateManifest UpdatePublisher::manifest(const std::string& packageURL, const std::string& sha256,
                                                  const std::string& version) const {
    AppUpdateManifestPayload payload;
    payload.version = version;
    payload.build = "200";
    payload.channel = AppUpdateChannel::stable;
    // The parse result is dereferenced unchecked, so callers must pass an address that parses.
    payload.packageURL = *WebAddress::parse(packageURL);
    payload.packageSHA256 = sha256;
    payload.minimumSupportedOS = "12.0";
    payload.issuedAt = dateFromUnixSeconds(1'780'272'000);
    return SignedAppUpdateManifest::sign(payload, key);
}

} // namespace corvane::testing
