#pragma once

// One installed application as the inventory found it: the unit every application feature works
// on (leftover and update findings, uninstall plans, update-source assessment, the app screens,
// the startup-item persistence report). A plain value; enrichment builds a new, completed copy.
//
// JSON: keys are the field names. The five optional fields (bundleIdentifier, version, publisher,
// iconPath, lastOpenedAt) are left out when absent and read as absent when missing or null; every
// other key is required, and a missing key, a wrong type or a value that is not text inside
// "metadata" makes the record unreadable (CorvaneError). A negative "sizeBytes" reads as 0.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

struct AppRecord {
    // CFBundleDisplayName, else CFBundleName, else the bundle's file name without its extension.
    std::string name;
    std::optional<std::string> bundleIdentifier;
    // CFBundleShortVersionString, else CFBundleVersion.
    std::optional<std::string> version;
    // Absolute, standardized path of the bundle (never the "~/" form); a record's identity.
    std::string path;
    // Allocated size of the bundle in bytes, measured to depth 4; 0 until deep metadata exists.
    std::int64_t sizeBytes = 0;
    // "System", "Homebrew Cask", "MacPorts", "Setapp", "Mounted Volume", "Mac App Store", "Direct".
    std::string installSource;
    // "valid", "invalid" or "unknown".
    std::string signatureStatus = "unknown";
    // Signing team, else first signing authority; only for a valid signature.
    std::optional<std::string> publisher;
    // The main executable's architectures as the architecture tool prints them, "missing
    // executable", or "unknown".
    std::string architecture = "unknown";
    std::optional<std::string> iconPath;
    std::optional<Date> lastOpenedAt;
    // Sorted distinct privacy-permission labels joined by ", ", or "none declared".
    std::string permissionsSummary = "none declared";
    // Extra facts: "sparkleFeedURL", "corvaneUpdateCatalogID", "vendorUpdateURL",
    // "appStoreIdentifier", "mountedVolumeApp", "permissionCount".
    std::map<std::string, std::string> metadata;

    bool operator==(const AppRecord&) const = default;
};

void to_json(Json& json, const AppRecord& record);
void from_json(const Json& json, AppRecord& record);

} // namespace corvane
