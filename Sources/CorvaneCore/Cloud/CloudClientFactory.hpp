#pragma once

// The one place a provider client is built: the REST connector of the provider, wired to the
// transport, the token store, the deletion guard, an optional local-cache lookup, the redirect
// receiver factory and the browser opener. Building sends nothing and reads no token; a provider
// without credentials still gets a client, which reports isConfigured() false and answers every
// network operation with notConfigured.

#include <memory>
#include <optional>

#include "CorvaneCore/Cloud/CloudProviderClientCore.hpp"

namespace corvane {

namespace CloudProviderClientFactory {

// Throws unsupportedProvider for a provider without a remote API (iCloud Drive), whatever the
// configuration holds; nothing else. The transport and token store must outlive the client.
std::unique_ptr<CloudProviderClient> makeClient(
    CloudProvider provider, const CloudProviderConfiguration& configuration, CloudHTTPTransporting& transport,
    SecureTokenStoring& tokenStore, CloudDeletionGuard deletionGuard = {},
    std::optional<CloudLocalCacheLookup> localCacheLookup = std::nullopt,
    CloudProviderClientCore::ReceiverFactory receiverFactory = CloudProviderClientCore::defaultReceiverFactory(),
    CloudProviderClientCore::BrowserOpener browserOpener = CloudProviderClientCore::defaultBrowserOpener());

} // namespace CloudProviderClientFactory

} // namespace corvane
