#pragma once

// The Google Drive connector, over version 3 of the Drive REST API. It lists the account's files
// that are not in the trash, 200 a page (folders flagged, each shown as "/" + its name: parents
// are not followed), moves confirmed files to the Drive trash one by one (PATCH {"trashed":true},
// restorable there), and on disconnect revokes the access token before forgetting it. The
// revocation carries the token in its form body, never in the URL, where logs would keep it.
// The shared rules are CloudProviderClientCore's.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Cloud/CloudProviderClientCore.hpp"

namespace corvane {

class GoogleDriveClient final : public CloudCoreBackedClient {
public:
    static const std::vector<std::string>& scopes();
    static constexpr const char* folderMimeType = "application/vnd.google-apps.folder";
    static constexpr const char* listedFields = "nextPageToken,files(id,name,size,modifiedTime,mimeType,parents,trashed)";
    static constexpr int pageSize = 200;

    GoogleDriveClient(const std::optional<CloudProviderCredentials>& credentials, CloudProviderEndpoints endpoints,
                      CloudHTTPTransporting& transport, SecureTokenStoring& tokenStore,
                      CloudDeletionGuard deletionGuard = {},
                      std::optional<CloudLocalCacheLookup> localCacheLookup = std::nullopt,
                      CloudProviderClientCore::ReceiverFactory receiverFactory =
                          CloudProviderClientCore::defaultReceiverFactory(),
                      CloudProviderClientCore::BrowserOpener browserOpener =
                          CloudProviderClientCore::defaultBrowserOpener());

    void revoke() override;
    CloudFilePage listFiles(const std::optional<std::string>& cursor) override;
    CloudDeletionOutcome deleteFiles(const std::vector<std::string>& ids,
                                     const CloudDeletionConfirmation& confirmation) override;
    CloudAccountInfo accountInfo() override;

    // One "files" element as a listed file; none without a string "id".
    std::optional<CloudRemoteFile> listedFile(const nlohmann::json& object) const;

    // The "message" of the "error" object, which Google Drive and Microsoft Graph both send.
    static std::optional<std::string> errorMessage(const nlohmann::json& body);
};

} // namespace corvane
