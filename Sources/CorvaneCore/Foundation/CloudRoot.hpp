#pragma once

// One locally synced cloud folder found under the home folder.

#include <filesystem>
#include <optional>
#include <string>

#include "CorvaneCore/Foundation/CloudProvider.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

struct CloudRoot {
    CloudProvider provider = CloudProvider::iCloudDrive;
    // The folder (or entry) as found under the home folder, not resolved further.
    std::filesystem::path url;
    // Which account of the provider the folder belongs to: the name's tail after the provider's
    // prefix ("work" of "GoogleDrive-work"), "legacy" for the home-level Dropbox folder, or none.
    std::optional<std::string> accountHint;

    bool operator==(const CloudRoot&) const = default;
};

// Keys "provider" (the display title), "url" and "accountHint" (left out when absent).
void to_json(Json& json, const CloudRoot& root);
void from_json(const Json& json, CloudRoot& root);

} // namespace corvane
