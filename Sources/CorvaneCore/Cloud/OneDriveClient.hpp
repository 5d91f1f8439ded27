#pragma once

// The OneDrive connector, over version 1.0 of Microsoft Graph. It lists the items at the top level
// of the user's drive, 50 a page (folders flagged, each under its parent's path), sends confirmed
// items to the OneDrive recycle bin one by one, and disconnects by forgetting its tokens: Graph
// has no revocation call, so revoke() sends nothing. Its requests carry no headers or body of
// their own. The shared rules are CloudProviderClientCore's.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Cloud/CloudProviderClientCore.hpp"

namespace corvane {

class OneDriveClient final : public CloudCoreBackedClient {
public:
    static const std::vector<std::string>& scopes();
    static constexpr const char* selectedMembers = "id,name,size,lastModifiedDateTime,parentReference,file,folder";
    static constexpr int pageSize = 50;

    OneDriveClient(const std::optional<CloudProviderCredentials>& credentials, CloudProviderEndpoints endpoints,
                   CloudHTTPTransporting& transport, SecureTokenStoring& tokenStore,
                   CloudDeletionGuard deletionGuard = {},
                   std::optional<CloudLocalCacheLookup> localCacheLookup = std::nullopt,
                   CloudProviderClientCore::ReceiverFactory receiverFactory =
                       CloudProviderClientCore::defaultReceiverFactory(),
                   CloudProviderClientCore::BrowserOpener browserOpener = CloudProviderClientCore::defaultBrowserOpener());

    void revoke() override;
    CloudFilePage listFiles(const std::optional<std::string>& cursor) override;
    CloudDeletionOutcome deleteFiles(const std::vector<std::string>& ids,
                                     const CloudDeletionConfirmation& confirmation) override;
    CloudAccountInfo accountInfo() override;

    // One "value" element as a listed item; none without a string "id".
    std::optional<CloudRemoteFile> listedFile(const nlohmann::json& object) const;

    // The value of the next-page link's first query item named "$skiptoken" or "skiptoken"; none
    // when the text is not a URL, has no query, or has neither item.
    static std::optional<std::string> skiptoken(std::string_view nextLink);

private:
    std::optional<std::string> fallbackEmail() const;
};

} // namespace corvane
