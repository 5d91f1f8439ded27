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

// What a remote deletion does at a provider; encoded as the case name.
enum class CloudDeletionMode { providerTrash, providerRecycleBin, providerDeleteRecoverableWindow, unsupported };

inline constexpr EnumTable<CloudDeletionMode, 4> kCloudDeletionModeNames{{{
    {CloudDeletionMode::providerTrash, "providerTrash"},
    {CloudDeletionMode::providerRecycleBin, "providerRecycleBin"},
    {CloudDeletionMode::providerDeleteRecoverableWindow, "providerDeleteRecoverableWindow"},
    {CloudDeletionMode::unsupported, "unsupported"},
}}};

std::string_view toString(CloudDeletionMode mode);
std::optional<CloudDeletionMode> parseCloudDeletionMode(std::string_view rawValue);

CORVANE_JSON_ENUM(CloudDeletionMode, kCloudDeletionModeNames)

// The providers with a REST connector, in the order the settings list them and the credentials
// file is read: Dropbox, Google Drive, OneDrive. iCloud Drive is cleaned locally only.
const std::array<CloudProvider, 3>& remoteAPIProviders();
bool supportsRemoteAPI(CloudProvider provider);
CloudDeletionMode remoteDeletionMode(CloudProvider provider);
// The sentence shown beside a remote deletion.
std::string_view remoteDeletionDescription(CloudProvider provider);
// Symbol name of the provider in the cloud settings and the remote review.
std::string_view settingsGlyph(CloudProvider provider);
// Palette colour name used as the provider's accent in the cloud settings.
std::string_view remoteAccentHint(CloudProvider provider);

} // namespace corvane
