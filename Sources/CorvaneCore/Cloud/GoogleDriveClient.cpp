/*
 * Builds the Drive v3 requests and turns the JSON replies into the provider-neutral account, page
 * and file records. The two reading calls run alike: core_.session() first, then one GET through
 * core_, then requireObject with errorMessage as the reader of Drive's own error text, then member
 * by member into the record. The two changing calls instead hand core_ a lambda: deleteEach gets
 * one that builds the request for an id, revokeThen one that sends the revocation.
 */
#include "CorvaneCore/Cloud/GoogleDriveClient.hpp"

#include <chrono>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Cloud/CloudProviderClientError.hpp"

namespace corvane {

const std::vector<std::string>& GoogleDriveClient::scopes() {
    static const std::vector<std::string> scopes{"https://www.googleapis.com/auth/drive"};
    return scopes;
}

// "offline" asks Google for a refresh token beside the access token. Google normally sends one
// only at the first consent, so "prompt=consent" makes a later sign-in bring one as well.
GoogleDriveClient::GoogleDriveClient(const std::optional<CloudProviderCredentials>& credentials,
                                     CloudProviderEndpoints endpoints, CloudHTTPTransporting& transport,
                                     SecureTokenStoring& tokenStore, CloudDeletionGuard deletionGuard,
                                     std::optional<CloudLocalCacheLookup> localCacheLookup,
                                     CloudProviderClientCore::ReceiverFactory receiverFactory,
                                     CloudProviderClientCore::BrowserOpener browserOpener)
    : CloudCoreBackedClient(CloudProviderClientCore(
          CloudProvider::googleDrive, scopes(), {{"access_type", "offline"}, {"prompt", "consent"}}, credentials,
          std::move(endpoints), transport, tokenStore, deletionGuard, std::move(localCacheLookup),
          std::move(receiverFactory), std::move(browserOpener))) {}

// Static, because OneDriveClient passes it to requireObject too. A body without an "error" object
// gives none rather than failing.
std::optional<std::string> GoogleDriveClient::errorMessage(const nlohmann::json& body) {
    const auto* error = CloudClientJSON::object(body, "error");
    return error ? CloudClientJSON::string(*error, "message") : std::nullopt;
}

CloudAccountInfo GoogleDriveClient::accountInfo() {
    core_.session();
    // Drive refuses an "about" request that does not name its fields, so this query is not merely
    // a saving.
    const auto url = core_.apiURL("drive/v3/about", {}, {{"fields", "user,storageQuota"}});
    const auto about = core_.requireObject(core_.send(CloudHTTPRequest{url, "GET", {}, std::nullopt}), errorMessage);
    CloudAccountInfo info;
    info.provider = CloudProvider::googleDrive;
    if (const auto* user = CloudClientJSON::object(about, "user")) {
        info.email = CloudClientJSON::string(*user, "emailAddress");
        info.displayName = CloudClientJSON::string(*user, "displayName");
    }
    if (const auto* quota = CloudClientJSON::object(about, "storageQuota")) {
        // Drive sends these counts as decimal text; anything else is not a count.
        info.usedBytes = CloudClientJSON::integerText(*quota, "usage");
        // Drive leaves "limit" out for accounts with unlimited storage, so an empty quotaBytes is
        // a normal result.
        info.quotaBytes = CloudClientJSON::integerText(*quota, "limit");
    }
    return info;
}

CloudFilePage GoogleDriveClient::listFiles(const std::optional<std::string>& cursor) {
    core_.session();
    std::vector<std::pair<std::string, std::string>> query{
        {"pageSize", std::to_string(pageSize)}, {"q", "trashed = false"}, {"fields", listedFields}};
    // A page token continues one particular query, so the page size, filter and fields go out
    // again unchanged beside it.
    if (cursor) query.emplace_back("pageToken", *cursor);
    const auto url = core_.apiURL("drive/v3/files", {}, query);
    const auto page = core_.requireObject(core_.send(CloudHTTPRequest{url, "GET", {}, std::nullopt}), errorMessage);
    CloudFilePage result;
    for (const auto* object : CloudClientJSON::objects(page, "files")) {
        if (auto file = listedFile(*object)) result.files.push_back(std::move(*file));
    }
    // Elements without an id were dropped above, so a page may hold fewer files than it was sent,
    // even none, while more pages follow. The listing ends when nextCursor is empty, not when
    // files is.
    result.nextCursor = CloudClientJSON::string(page, "nextPageToken");
    return result;
}

std::optional<CloudRemoteFile> GoogleDriveClient::listedFile(const nlohmann::json& object) const {
    const auto id = CloudClientJSON::string(object, "id");
    if (!id) return std::nullopt;
    CloudRemoteFile file;
    file.id = *id;
    file.name = CloudClientJSON::string(object, "name").value_or(*id);
    // Paths are not unique: an "a.txt" in each of two folders gives "/a.txt" twice, so only the id
    // tells the files apart.
    file.path = "/" + file.name;
    // Decimal text is tried first, then a plain number: "1024" and 1024 both give 1024. Folders
    // come without a size and end up as 0.
    auto size = CloudClientJSON::integerText(object, "size");
    if (!size) size = CloudClientJSON::integer(object, "size");
    file.sizeBytes = size.value_or(0);
    file.modifiedAt = CloudClientJSON::date(object, "modifiedTime");
    // A missing type is an empty optional, which equals no text, so such an item counts as a file.
    file.isFolder = CloudClientJSON::string(object, "mimeType") == folderMimeType;
    file.isLocalCached = core_.isLocallyCached(file.path);
    file.provider = CloudProvider::googleDrive;
    return file;
}

CloudDeletionOutcome GoogleDriveClient::deleteFiles(const std::vector<std::string>& ids,
                                                    const CloudDeletionConfirmation& confirmation) {
    return core_.deleteEach(ids, confirmation, [this](const std::string& id) -> std::optional<CloudHTTPRequest> {
        if (!CloudProviderClientCore::isSendableItemID(id)) return std::nullopt;
        // Drive's DELETE would remove the file for good, past the trash; setting "trashed" keeps
        // it restorable.
        return CloudHTTPRequest{core_.apiURL("drive/v3/files", {id}), "PATCH",
                                {{"Content-Type", "application/json"}}, std::string(R"({"trashed":true})")};
    });
}

// Sends nothing when no revoke URL is configured or no tokens are stored. A configured URL is cut
// at its first "?" or "#", so "/revoke?x=1" becomes "/revoke", and one with neither is kept whole.
// The reply is not looked at here.
void GoogleDriveClient::revoke() {
    core_.revokeThen([this](CloudOAuthSession& session) {
        const auto& revokeURL = core_.endpoints().revokeURL;
        if (!revokeURL) return;
        const auto tokens = session.loadTokens();
        if (!tokens) return;
        // The token travels in the body: a URL's query ends up in server and proxy logs.
        std::string url = revokeURL->substr(0, revokeURL->find_first_of("?#"));
        session.sendUnauthenticated(CloudHTTPRequest{std::move(url),
                                                     "POST",
                                                     {{"Content-Type", "application/x-www-form-urlencoded"}},
                                                     CloudOAuthSession::formURLEncode({{"token", tokens->accessToken}})});
    });
}

} // namespace corvane
