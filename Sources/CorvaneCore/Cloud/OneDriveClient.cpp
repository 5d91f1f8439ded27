/*
 * Builds the Microsoft Graph requests for the user's drive and turns the replies into the
 * provider-neutral records. Reading calls start with core_.session(), send through core_ and check
 * the reply with requireObject, borrowing GoogleDriveClient::errorMessage because the error bodies
 * have the same shape. Paging makes a round trip: skiptoken() cuts the token out of the link Graph
 * returns, and the next listFiles puts it back into a URL of its own. Deletion is left to core_,
 * which gets a lambda that builds the request for an id.
 */
#include "CorvaneCore/Cloud/OneDriveClient.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Cloud/CloudProviderClientError.hpp"
#include "CorvaneCore/Cloud/CloudURL.hpp"
#include "CorvaneCore/Cloud/GoogleDriveClient.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

const std::vector<std::string>& OneDriveClient::scopes() {
    // Without "offline_access" Microsoft issues no refresh token, and access would end with the
    // first access token.
    static const std::vector<std::string> scopes{"Files.ReadWrite.All", "User.Read", "offline_access", "openid"};
    return scopes;
}

// "response_mode=query" has the sign-in answer come back in the redirect's query. In a fragment it
// would stay in the browser, which never sends that part to a server.
OneDriveClient::OneDriveClient(const std::optional<CloudProviderCredentials>& credentials,
                               CloudProviderEndpoints endpoints, CloudHTTPTransporting& transport,
                               SecureTokenStoring& tokenStore, CloudDeletionGuard deletionGuard,
                               std::optional<CloudLocalCacheLookup> localCacheLookup,
                               CloudProviderClientCore::ReceiverFactory receiverFactory,
                               CloudProviderClientCore::BrowserOpener browserOpener)
    : CloudCoreBackedClient(CloudProviderClientCore(
          CloudProvider::oneDrive, scopes(), {{"response_mode", "query"}}, credentials, std::move(endpoints), transport,
          tokenStore, deletionGuard, std::move(localCacheLookup), std::move(receiverFactory),
          std::move(browserOpener))) {}

CloudAccountInfo OneDriveClient::accountInfo() {
    core_.session();
    const auto drive = core_.requireObject(
        core_.send(CloudHTTPRequest{core_.apiURL("me/drive"), "GET", {}, std::nullopt}), GoogleDriveClient::errorMessage);
    CloudAccountInfo info;
    info.provider = CloudProvider::oneDrive;
    // Stays null when the drive has no owner or the owner is not a user; the name is then left
    // empty and the address is looked up below.
    const nlohmann::json* user = nullptr;
    if (const auto* owner = CloudClientJSON::object(drive, "owner")) user = CloudClientJSON::object(*owner, "user");
    if (user) {
        info.email = CloudClientJSON::string(*user, "email");
        info.displayName = CloudClientJSON::string(*user, "displayName");
    }
    // Costs a second request, sent only when the drive's record gave no address.
    if (!info.email) info.email = fallbackEmail();
    // Graph sends these counts as JSON numbers, hence integer() here where the Drive connector
    // uses integerText().
    if (const auto* quota = CloudClientJSON::object(drive, "quota")) {
        info.usedBytes = CloudClientJSON::integer(*quota, "used");
        info.quotaBytes = CloudClientJSON::integer(*quota, "total");
    }
    return info;
}

// Prefers "mail" and falls back on "userPrincipalName", the sign-in name, which accounts without a
// mailbox have too. The check for a discarded value covers a body that is not JSON, and the catch
// covers a send that throws, so accountInfo() still returns the quota and name it has.
std::optional<std::string> OneDriveClient::fallbackEmail() const {
    // The drive's owner often lacks an address; the signed-in user's record has one. Whatever
    // goes wrong here only leaves the address unknown.
    try {
        const auto response = core_.send(CloudHTTPRequest{core_.apiURL("me"), "GET", {}, std::nullopt});
        if (!response.succeeded() || response.body.empty()) return std::nullopt;
        const auto me = parseOutsideJson(response.body, false);
        if (me.is_discarded() || !me.is_object()) return std::nullopt;
        if (auto mail = CloudClientJSON::string(me, "mail")) return mail;
        return CloudClientJSON::string(me, "userPrincipalName");
    } catch (...) {
        return std::nullopt;
    }
}

CloudFilePage OneDriveClient::listFiles(const std::optional<std::string>& cursor) {
    core_.session();
    std::vector<std::pair<std::string, std::string>> query{{"$top", std::to_string(pageSize)},
                                                           {"$select", selectedMembers}};
    // The token replaces only the position in the listing; page size and selected members are sent
    // again with every page.
    if (cursor) query.emplace_back("$skiptoken", *cursor);
    const auto url = core_.apiURL("me/drive/root/children", {}, query);
    const auto page = core_.requireObject(core_.send(CloudHTTPRequest{url, "GET", {}, std::nullopt}),
                                          GoogleDriveClient::errorMessage);
    CloudFilePage result;
    for (const auto* object : CloudClientJSON::objects(page, "value")) {
        if (auto file = listedFile(*object)) result.files.push_back(std::move(*file));
    }
    // The cursor is the token alone: the next call rebuilds the listing URL around it.
    if (const auto nextLink = CloudClientJSON::string(page, "@odata.nextLink")) result.nextCursor = skiptoken(*nextLink);
    return result;
}

std::optional<CloudRemoteFile> OneDriveClient::listedFile(const nlohmann::json& object) const {
    const auto id = CloudClientJSON::string(object, "id");
    if (!id) return std::nullopt;
    CloudRemoteFile file;
    file.id = *id;
    file.name = CloudClientJSON::string(object, "name").value_or(*id);
    std::optional<std::string> parentPath;
    if (const auto* parent = CloudClientJSON::object(object, "parentReference")) {
        parentPath = CloudClientJSON::string(*parent, "path");
    }
    // Graph's parent path starts at the drive, so "a.txt" at the top level becomes
    // "/drive/root:/a.txt". The local cache lookup below is given this same text.
    file.path = parentPath ? *parentPath + "/" + file.name : "/" + file.name;
    file.sizeBytes = CloudClientJSON::integer(object, "size").value_or(0);
    file.modifiedAt = CloudClientJSON::date(object, "lastModifiedDateTime");
    // Graph marks a folder by the presence of this member; its content is not read.
    file.isFolder = object.contains("folder");
    file.isLocalCached = core_.isLocallyCached(file.path);
    file.provider = CloudProvider::oneDrive;
    return file;
}

// A none from here leaves the page without a cursor, which a caller sees as the end of the
// listing. For a link ending in "?$top=50&$skiptoken=abc" the result is "abc".
std::optional<std::string> OneDriveClient::skiptoken(std::string_view nextLink) {
    if (nextLink.empty()) return std::nullopt;
    for (const char c : nextLink) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters in the test below; the cast keeps them at 128 to 255.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return std::nullopt; // not a URL
    }
    const auto query = splitCloudURL(nextLink).query;
    if (!query) return std::nullopt;
    for (const auto& [name, value] : cloudQueryItems(*query)) {
        if (name == "$skiptoken" || name == "skiptoken") return value;
    }
    return std::nullopt;
}

CloudDeletionOutcome OneDriveClient::deleteFiles(const std::vector<std::string>& ids,
                                                 const CloudDeletionConfirmation& confirmation) {
    return core_.deleteEach(ids, confirmation, [this](const std::string& id) -> std::optional<CloudHTTPRequest> {
        if (!CloudProviderClientCore::isSendableItemID(id)) return std::nullopt;
        // Unlike Drive's, Graph's DELETE on an item moves it to the recycle bin, so no PATCH is
        // needed.
        return CloudHTTPRequest{core_.apiURL("me/drive/items", {id}), "DELETE", {}, std::nullopt};
    });
}

void OneDriveClient::revoke() {
    core_.revokeThen({}); // Graph has no revocation call: forgetting the tokens is the disconnect
}

} // namespace corvane
