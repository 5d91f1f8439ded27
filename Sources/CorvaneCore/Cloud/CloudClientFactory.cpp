/*
 * Turns a provider value into its REST client, handing over that provider's credentials and
 * endpoints together with the caller's services. Transport and token store are passed on as
 * references, while the lookup, receiver factory and browser opener are moved along. A provider
 * without a remote API ends in an exception.
 */
#include "CorvaneCore/Cloud/CloudClientFactory.hpp"

#include "CorvaneCore/Cloud/CloudProviderClientError.hpp"
#include "CorvaneCore/Cloud/DropboxClient.hpp"
#include "CorvaneCore/Cloud/GoogleDriveClient.hpp"
#include "CorvaneCore/Cloud/OneDriveClient.hpp"

namespace corvane {

std::unique_ptr<CloudProviderClient> CloudProviderClientFactory::makeClient(
    CloudProvider provider, const CloudProviderConfiguration& configuration, CloudHTTPTransporting& transport,
    SecureTokenStoring& tokenStore, CloudDeletionGuard deletionGuard,
    std::optional<CloudLocalCacheLookup> localCacheLookup, CloudProviderClientCore::ReceiverFactory receiverFactory,
    CloudProviderClientCore::BrowserOpener browserOpener) {
    // Tested before the configuration is read, so credentials filled in for such a provider make
    // no difference.
    if (!supportsRemoteAPI(provider)) throw CloudProviderClientError::unsupportedProvider(provider);
    auto credentials = configuration.credentialsFor(provider);
    auto endpoints = configuration.endpoints(provider);
    // Without a default label, a compiler that checks enum switches can point out a provider added
    // later. One case runs per call, so the same objects can be moved from in several cases.
    switch (provider) {
    case CloudProvider::googleDrive:
        return std::make_unique<GoogleDriveClient>(credentials, std::move(endpoints), transport, tokenStore,
                                                   deletionGuard, std::move(localCacheLookup),
                                                   std::move(receiverFactory), std::move(browserOpener));
    case CloudProvider::oneDrive:
        return std::make_unique<OneDriveClient>(credentials, std::move(endpoints), transport, tokenStore, deletionGuard,
                                                std::move(localCacheLookup), std::move(receiverFactory),
                                                std::move(browserOpener));
    case CloudProvider::dropbox:
        return std::make_unique<DropboxClient>(credentials, std::move(endpoints), transport, tokenStore, deletionGuard,
                                               std::move(localCacheLookup), std::move(receiverFactory),
                                               std::move(browserOpener));
    case CloudProvider::iCloudDrive: break;
    }
    // Also ends the function for a value that matches no case, so no path leaves without a client
    // or an exception.
    throw CloudProviderClientError::unsupportedProvider(provider);
}

} // namespace corvane
