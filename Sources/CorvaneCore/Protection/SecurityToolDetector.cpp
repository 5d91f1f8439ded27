/*
 * Looks for other security products by matching application bundle names against a list of
 * fragments. detect() lowercases the fragments once, lists the bundles of each root through
 * applicationBundlesIn(), and keeps those whose lowercased name contains a fragment. The records
 * keep the name's original spelling and convert to and from JSON.
 */
#include "CorvaneCore/Protection/SecurityToolDetector.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {
namespace fs = std::filesystem;

void to_json(Json& json, const SecurityToolRecord& record) {
    json = Json::object();
    json["displayName"] = record.displayName;
    json["path"] = record.path;
}

void from_json(const Json& json, SecurityToolRecord& record) {
    record.displayName = requireMember<std::string>(json, "displayName");
    record.path = requireMember<std::string>(json, "path");
}

std::vector<std::string> SecurityToolDetector::knownProducts() {
    return {"Malwarebytes", "Sophos",  "Norton", "Bitdefender", "Avast",     "AVG",
            "ESET",         "McAfee", "ClamXAV", "Intego",     "Kaspersky", "Trend Micro"};
}

std::vector<fs::path> applicationBundlesIn(const fs::path& folder) {
    std::vector<fs::path> bundles;
    const auto entries = FileSystemUtilities::folderEntries(folder);
    if (!entries) return bundles;
    for (const auto& entry : *entries) {
        const auto dot = entry.name.rfind('.');
        // For "Norton.app" the last dot is at 6 and "app" follows, so it is kept. "Norton.APP"
        // fails the exact comparison, and a bare ".app" has its dot at 0 and no name before it.
        if (dot == std::string::npos || dot == 0 || entry.name.compare(dot + 1, std::string::npos, "app") != 0) continue;
        bundles.push_back(folder / entry.name);
    }
    return bundles;
}

std::vector<SecurityToolRecord> SecurityToolDetector::detect(const std::vector<fs::path>& appRoots) const {
    std::vector<std::string> foldedFragments;
    for (const auto& fragment : knownAppNameFragments) foldedFragments.push_back(asciiLowercased(fragment));
    std::vector<SecurityToolRecord> records;
    for (const auto& root : appRoots) {
        for (const auto& bundle : applicationBundlesIn(root)) {
            const std::string name = bundle.stem().string();
            const std::string folded = asciiLowercased(name);
            // A fragment may sit anywhere in the name: "AVG AntiVirus" matches "avg". Stopping at
            // the first match gives a bundle one record however many fragments fit.
            const bool known = std::any_of(foldedFragments.begin(), foldedFragments.end(), [&](const std::string& fragment) {
                return folded.find(fragment) != std::string::npos;
            });
            if (known) records.push_back(SecurityToolRecord{name, bundle.string()});
        }
    }
    // Being stable, the sort leaves bundles of equal name in the order of their roots.
    std::stable_sort(records.begin(), records.end(),
                     [](const SecurityToolRecord& a, const SecurityToolRecord& b) { return a.displayName < b.displayName; });
    return records;
}

} // namespace corvane
