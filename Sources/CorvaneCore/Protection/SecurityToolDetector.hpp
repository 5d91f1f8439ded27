#pragma once

// Other security products that may intercept quarantine, removal or real-time malware work: an
// application bundle directly inside one of the given folders whose name contains one of the
// known fragments (ignoring letter case) is one such product.

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

struct SecurityToolRecord {
    std::string displayName; // the bundle's file name without ".app"
    std::string path;        // the bundle's absolute path

    bool operator==(const SecurityToolRecord&) const = default;
};

void to_json(Json& json, const SecurityToolRecord& record);
void from_json(const Json& json, SecurityToolRecord& record);

struct SecurityToolDetector {
    // The twelve products the protection scan looks for, in the order they are tried.
    static std::vector<std::string> knownProducts();

    std::vector<std::string> knownAppNameFragments = knownProducts();

    // Bundles ending in ".app" (exactly) directly inside each folder, in folder order then listing
    // order, at most one record per bundle (the first fragment it contains), sorted by name with
    // plain string order (stable). Missing or unreadable folders give nothing.
    std::vector<SecurityToolRecord> detect(const std::vector<std::filesystem::path>& appRoots) const;
};

// The ".app" entries directly inside a folder, in listing order (hidden entries left out);
// nothing when the folder is missing or unreadable.
std::vector<std::filesystem::path> applicationBundlesIn(const std::filesystem::path& folder);

} // namespace corvane
