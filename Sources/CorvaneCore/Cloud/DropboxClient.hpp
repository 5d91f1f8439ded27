#pragma once

// The Dropbox connector, over version 2 of the Dropbox HTTP API: every call is a POST with a JSON
// body and exactly one header of its own, "Content-Type: application/json". It lists the whole
// account from the root, recursively, 200 entries a page, files only; deletes confirmed items one
// by one (Dropbox keeps them restorable for its retention window); and revokes the token at the
// revoke endpoint before forgetting it. The shared rules are CloudProviderClientCore's.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Cloud/CloudProviderClientCore.hpp"

namespace corvane {

class DropboxClient final : public CloudCoreBackedClient {
public:
    static const std::vector<std::string>& scopes();
    static constexpr int pageLimit = 200;

    DropboxClient(const std::optional<CloudProviderCredentials>& credentials, CloudProviderEndpoints endpoints,
                  CloudHTTPTransporting& transport, SecureTokenStoring& tokenStore, CloudDeletionGuard deletionGuard = {},
                  std::optional<CloudLocalCacheLookup> localCacheLookup = std::nullopt,
                  CloudProviderClientCore::ReceiverFactory receiverFactory =
                      CloudProviderClientCore::defaultReceiverFactory(),
                  CloudProviderClientCore::BrowserOpener browserOpener = CloudProviderClientCore::defaultBrowserOpener());

    void revoke() override;
    CloudFilePage listFiles(const std::optional<std::string>& cursor) override;
    CloudDeletionOutcome deleteFiles(const std::vector<std::string>& ids,
                                     const CloudDeletionConfirmation& confirmation) override;
    CloudAccountInfo accountInfo() override;

    // One "entries" element as a listed file; none for folders, deleted entries and entries
    // without a usable id.
    std::optional<CloudRemoteFile> listedFile(const nlohmann::json& entry) const;

private:
    CloudHTTPRequest call(const std::string& path, std::string body) const;
    nlohmann::json callObject(const std::string& path, std::string body) const;
};

} // namespace corvane
