/*
 * Holds the fixed facts about each cloud provider and recognises provider names. Most functions
 * are a switch or table lookup that returns a view of static text, so results stay valid for the
 * whole run and the caller owns nothing. Strict parsing goes through the name table, while the
 * lenient lookup compares normalised spellings. The remote functions describe the same providers
 * from different sides, so a change to one provider's deletion support has to be carried through
 * all of them.
 */
#include "CorvaneCore/Foundation/CloudProvider.hpp"

#include <span>
#include <string>

#include "CorvaneCore/Foundation/AsciiText.hpp"

namespace corvane {

namespace {

// Reduces a name to a comparison form: white space is trimmed at both ends, then blanks, "-" and
// "_" are dropped everywhere and letters lowered. " Google_Drive " becomes "googledrive". A tab
// inside the name stays and prevents a match.
std::string normalizedName(std::string_view name) {
    std::size_t begin = 0;
    std::size_t end = name.size();
    while (begin < end && isAsciiWhitespace(name[begin])) ++begin;
    while (end > begin && isAsciiWhitespace(name[end - 1])) --end;
    std::string out;
    for (char c : name.substr(begin, end - begin)) {
        if (c == ' ' || c == '-' || c == '_') continue;
        out.push_back(asciiLowercase(c));
    }
    return out;
}

// Spellings are compared after normalisation, so several entries collapse into one form. No two
// providers share a normalised form, which is why the search order cannot change the answer; a new
// spelling has to keep that true. The arrays are static because the returned span only points at
// them.
std::span<const std::string_view> acceptedNames(CloudProvider provider) {
    static constexpr std::string_view iCloud[] = {"iCloud Drive", "icloud", "icloud-drive", "iCloudDrive"};
    static constexpr std::string_view google[] = {"Google Drive", "google-drive", "googledrive", "GoogleDrive"};
    static constexpr std::string_view oneDrive[] = {"Microsoft OneDrive", "onedrive", "one-drive", "OneDrive"};
    static constexpr std::string_view dropbox[] = {"Dropbox", "dropbox"};
    switch (provider) {
    case CloudProvider::iCloudDrive: return iCloud;
    case CloudProvider::googleDrive: return google;
    case CloudProvider::oneDrive: return oneDrive;
    case CloudProvider::dropbox: return dropbox;
    }
    return {};
}

} // namespace

std::string_view toString(CloudProvider provider) { return kCloudProviderNames.name(provider); }

std::optional<CloudProvider> parseCloudProvider(std::string_view rawValue) {
    return kCloudProviderNames.parse(rawValue);
}

const std::array<CloudProvider, 4>& allCloudProviders() {
    static constexpr auto cases = kCloudProviderNames.allCases();
    return cases;
}

std::string_view title(CloudProvider provider) { return toString(provider); }

// Each slug also appears among the accepted names above, so cloudProviderFromCLI() maps it back to
// its provider. Tokens and client configuration are keyed by these strings, so a changed slug no
// longer finds entries stored under the old one.
std::string_view slug(CloudProvider provider) {
    switch (provider) {
    case CloudProvider::iCloudDrive: return "icloud";
    case CloudProvider::googleDrive: return "google-drive";
    case CloudProvider::oneDrive: return "onedrive";
    case CloudProvider::dropbox: return "dropbox";
    }
    return {};
}

// "one drive" normalises to "onedrive" and matches the second OneDrive spelling. The whole
// normalised name must be equal, so "drive" or an empty name gives none.
std::optional<CloudProvider> cloudProviderFromCLI(std::string_view name) {
    const auto wanted = normalizedName(name);
    for (auto provider : allCloudProviders()) {
        for (auto accepted : acceptedNames(provider)) {
            if (normalizedName(accepted) == wanted) return provider;
        }
    }
    return std::nullopt;
}

std::string_view toString(CloudDeletionMode mode) { return kCloudDeletionModeNames.name(mode); }

std::optional<CloudDeletionMode> parseCloudDeletionMode(std::string_view rawValue) {
    return kCloudDeletionModeNames.parse(rawValue);
}

const std::array<CloudProvider, 3>& remoteAPIProviders() {
    static constexpr std::array<CloudProvider, 3> providers{CloudProvider::dropbox, CloudProvider::googleDrive,
                                                            CloudProvider::oneDrive};
    return providers;
}

// Defined by exclusion, whereas remoteAPIProviders() is a written list; a provider added to the
// enumeration has to be considered in both.
bool supportsRemoteAPI(CloudProvider provider) { return provider != CloudProvider::iCloudDrive; }

CloudDeletionMode remoteDeletionMode(CloudProvider provider) {
    switch (provider) {
    case CloudProvider::iCloudDrive: return CloudDeletionMode::unsupported;
    case CloudProvider::googleDrive: return CloudDeletionMode::providerTrash;
    case CloudProvider::oneDrive: return CloudDeletionMode::providerRecycleBin;
    case CloudProvider::dropbox: return CloudDeletionMode::providerDeleteRecoverableWindow;
    }
    // Reached only by a value outside the enumeration, which is then treated as not deletable
    // remotely.
    return CloudDeletionMode::unsupported;
}

// Each sentence has to agree with the mode from remoteDeletionMode(): trash and recycle bin
// promise a restore, the Dropbox text does not.
std::string_view remoteDeletionDescription(CloudProvider provider) {
    switch (provider) {
    case CloudProvider::iCloudDrive:
        return "iCloud Drive is handled locally only; Corvane never deletes iCloud items over the network.";
    case CloudProvider::googleDrive:
        return "Items move to your Google Drive trash, where you can restore them until the trash is emptied "
               "(Google auto-empties after about 30 days).";
    case CloudProvider::oneDrive:
        return "Items move to your OneDrive recycle bin, where you can restore them (typically kept about 30 days "
               "on personal accounts).";
    case CloudProvider::dropbox:
        return "Items are deleted through the Dropbox API. Dropbox keeps deleted files recoverable for about 30 "
               "days on paid plans, but there is no user-visible trash \u2014 treat this as permanent.";
    }
    return {};
}

std::string_view settingsGlyph(CloudProvider provider) {
    switch (provider) {
    case CloudProvider::iCloudDrive: return "icloud";
    case CloudProvider::googleDrive: return "globe.badge.chevron.backward";
    case CloudProvider::oneDrive: return "cloud";
    case CloudProvider::dropbox: return "shippingbox";
    }
    return {};
}

std::string_view remoteAccentHint(CloudProvider provider) {
    switch (provider) {
    case CloudProvider::iCloudDrive: return "brand";
    case CloudProvider::googleDrive: return "amber";
    case CloudProvider::oneDrive: return "blue";
    case CloudProvider::dropbox: return "sky";
    }
    // A value outside the enumeration gives an empty name, not another provider's colour.
    return {};
}

} // namespace corvane
