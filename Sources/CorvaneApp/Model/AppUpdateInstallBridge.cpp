#include "CorvaneApp/Model/AppUpdateInstallBridge.hpp"

#include "CorvaneApp/Model/ViewModelSupport.hpp"
#include "CorvaneCore/Backend/BackendBuiltInAddresses.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"

namespace corvane::app {

std::set<std::string> AppUpdateInstallBridge::allowedUpdateHosts(const std::map<std::string, std::string>& environment) {
    const auto found = environment.find("CORVANE_UPDATE_ALLOWED_HOSTS");
    const std::string text = found != environment.end() ? found->second : std::string(kBuiltInUpdateHost);
    std::set<std::string> hosts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto comma = text.find(',', start);
        const auto end = comma == std::string::npos ? text.size() : comma;
        if (auto piece = trimmedBlanks(std::string_view(text).substr(start, end - start)); !piece.empty()) {
            hosts.insert(asciiLowercased(piece));
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return hosts;
}

std::optional<AppUpdateManifestValidator> AppUpdateInstallBridge::validator(
    const std::map<std::string, std::string>& environment) {
    const auto found = environment.find("CORVANE_UPDATE_TRUSTED_PUBLIC_KEY");
    if (found == environment.end()) return std::nullopt;
    auto key = P256PublicKey::fromBase64(found->second);
    if (!key) return std::nullopt;
    RemoteUpdateEndpointPolicy policy;
    policy.allowedHosts = allowedUpdateHosts(environment);
    policy.allowLocalFileURLs = false;
    policy.maximumAllowedBytes = RemoteUpdateEndpointPolicy::standardMaximumAllowedBytes;
    return AppUpdateManifestValidator{std::move(*key), std::move(policy)};
}

std::optional<AppUpdateInstaller> AppUpdateInstallBridge::installer(const std::map<std::string, std::string>& environment,
                                                                   const std::filesystem::path& backupDirectory) {
    auto manifestValidator = validator(environment);
    if (!manifestValidator) return std::nullopt;
    AppUpdateInstaller::Services services;
    services.backupDirectory = backupDirectory;
    return AppUpdateInstaller(std::move(*manifestValidator), std::move(services),
                              CorvaneDistributionPolicy::current().channel(),
                              AppUpdateInstaller::standardMaximumPackageBytes);
}

} // namespace corvane::app
