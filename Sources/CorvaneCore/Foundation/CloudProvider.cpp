#include "CorvaneCore/Foundation/CloudProvider.hpp"

#include <span>
#include <string>

#include "CorvaneCore/Foundation/AsciiText.hpp"

namespace corvane {

namespace {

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

std::string_view slug(CloudProvider provider) {
    switch (provider) {
    case CloudProvider::iCloudDrive: return "icloud";
    case CloudProvider::googleDrive: return "google-drive";
    case CloudProvider::oneDrive: return "onedrive";
    case CloudProvider::dropbox: return "dropbox";
    }
    return {};
}

std::optional<CloudProvider> cloudProviderFromCLI(std::string_view name) {
    const auto wanted = normalizedName(name);
    for (auto provider : allCloudProviders()) {
        for (auto accepted : acceptedNames(provider)) {
            if (normalizedName(accepted) == wanted) return provider;
        }
    }
    return std::nullopt;
}

} // namespace corvane
