#pragma once

// The four cloud-drive providers. Unlike most enumerations, the raw value (the JSON form, used in
// the settings' excluded providers and in cloud roots) is the display title, e.g.
// "Microsoft OneDrive"; `slug` is the short identifier that keys tokens and client configuration.

#include <array>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"

namespace corvane {

enum class CloudProvider { iCloudDrive, googleDrive, oneDrive, dropbox };

inline constexpr EnumTable<CloudProvider, 4> kCloudProviderNames{{{
    {CloudProvider::iCloudDrive, "iCloud Drive"},
    {CloudProvider::googleDrive, "Google Drive"},
    {CloudProvider::oneDrive, "Microsoft OneDrive"},
    {CloudProvider::dropbox, "Dropbox"},
}}};

// The raw value, which is also the title.
std::string_view toString(CloudProvider provider);
// Exactly one of the four titles, case-sensitive.
std::optional<CloudProvider> parseCloudProvider(std::string_view rawValue);
const std::array<CloudProvider, 4>& allCloudProviders();
std::string_view title(CloudProvider provider);
std::string_view slug(CloudProvider provider);  // "icloud", "google-drive", "onedrive", "dropbox"

// Lenient matching of names typed by people or copied from candidate metadata: titles, slugs and
// case names match whatever their letter case, surrounding white space, blanks, "-" and "_".
std::optional<CloudProvider> cloudProviderFromCLI(std::string_view name);

CORVANE_JSON_ENUM(CloudProvider, kCloudProviderNames)

} // namespace corvane
