/*
 * Lists and deletes files, reads account details and revokes access through Dropbox's HTTP API.
 * The client builds the requests and maps the JSON answers to the shared cloud types, while the
 * core sends them and runs the deletion and revocation flows. Account and listing calls first ask
 * the core for a session, then go through callObject. The id that a listing gives a file is what
 * deleteFiles later sends back as the path to delete.
 */
#include "CorvaneCore/Cloud/DropboxClient.hpp"

#include <chrono>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Cloud/CloudProviderClientError.hpp"
#include "CorvaneCore/Foundation/Utf8Decoding.hpp"

namespace corvane {

namespace {

std::optional<std::string> dropboxErrorSummary(const nlohmann::json& body) {
    return CloudClientJSON::string(body, "error_summary");
}

// Bodies keep their members in the order written: Dropbox reads them as JSON, people read logs.
std::string dropboxBody(const nlohmann::ordered_json& body) { return body.dump(); }

// The last component of a Dropbox path ("/a/b.txt" gives "b.txt"); trailing slashes are ignored.
std::string dropboxLastComponent(std::string path) {
    while (path.size() > 1 && path.ends_with('/')) path.pop_back();
    // Without this, "/" would give an empty name, as nothing follows its slash.
    if (path == "/") return path;
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

const std::vector<std::string>& DropboxClient::scopes() {
    static const std::vector<std::string> scopes{"files.content.read", "files.content.write", "account_info.read"};
    return scopes;
}

// The extra parameter "token_access_type=offline" asks Dropbox for a refresh token, so access can
// be renewed without another browser sign-in.
DropboxClient::DropboxClient(const std::optional<CloudProviderCredentials>& credentials,
                             CloudProviderEndpoints endpoints, CloudHTTPTransporting& transport,
                             SecureTokenStoring& tokenStore, CloudDeletionGuard deletionGuard,
                             std::optional<CloudLocalCacheLookup> localCacheLookup,
                             CloudProviderClientCore::ReceiverFactory receiverFactory,
                             CloudProviderClientCore::BrowserOpener browserOpener)
    : CloudCoreBackedClient(CloudProviderClientCore(
          CloudProvider::dropbox, scopes(), {{"token_access_type", "offline"}}, credentials, std::move(endpoints),
          transport, tokenStore, deletionGuard, std::move(localCacheLookup), std::move(receiverFactory),
          std::move(browserOpener))) {}

// Reads use POST with a JSON body too, as Dropbox's RPC-style endpoints expect.
CloudHTTPRequest DropboxClient::call(const std::string& path, std::string body) const {
    return CloudHTTPRequest{core_.apiURL(path), "POST", {{"Content-Type", "application/json"}}, std::move(body)};
}

// Passes dropboxErrorSummary along so that the core can find Dropbox's own error text in an
// answer's body.
nlohmann::json DropboxClient::callObject(const std::string& path, std::string body) const {
    return core_.requireObject(core_.send(call(path, std::move(body))), dropboxErrorSummary);
}

CloudAccountInfo DropboxClient::accountInfo() {
    // Called for its effect, before the first request; the returned value is not used.
    core_.session();
    // These endpoints take no arguments, which Dropbox expects as a JSON "null" body. This call is
    // outside the try below, so its exceptions reach the caller.
    const auto account = callObject("users/get_current_account", "null");
    CloudAccountInfo info;
    info.provider = CloudProvider::dropbox;
    info.email = CloudClientJSON::string(account, "email");
    if (const auto* name = CloudClientJSON::object(account, "name")) {
        info.displayName = CloudClientJSON::string(*name, "display_name");
    }

    // Space usage is a nicety: whatever goes wrong there leaves both counts unknown.
    std::optional<nlohmann::json> usage;
    try {
        usage = callObject("users/get_space_usage", "null");
    } catch (...) {
    }
    // An answer that lacks a number counts as 0, unlike a failed call. The quota is set only for
    // an "individual" allocation; with another kind, such as a team's, it stays unset.
    if (usage) {
        info.usedBytes = CloudClientJSON::integer(*usage, "used").value_or(0);
        const auto* allocation = CloudClientJSON::object(*usage, "allocation");
        if (allocation && CloudClientJSON::string(*allocation, ".tag") == "individual") {
            info.quotaBytes = CloudClientJSON::integer(*allocation, "allocated").value_or(0);
        }
    }
    return info;
}

// Without a cursor this starts a recursive listing at the root, which Dropbox writes as an empty
// path. With one it sends the cursor alone, since Dropbox keeps the listing's settings in it.
// Folders are dropped from the result, so a page can have no files and still a next cursor;
// callers must go by the cursor to know when to stop.
CloudFilePage DropboxClient::listFiles(const std::optional<std::string>& cursor) {
    core_.session();
    nlohmann::json page;
    if (cursor) {
        // A cursor that is not UTF-8 text came from no listing of ours.
        if (!isValidUtf8(*cursor)) throw CloudProviderClientError::invalidResponse();
        page = callObject("files/list_folder/continue", dropboxBody({{"cursor", *cursor}}));
    } else {
        page = callObject("files/list_folder", dropboxBody({{"path", ""},
                                                            {"recursive", true},
                                                            {"limit", pageLimit},
                                                            {"include_deleted", false}}));
    }
    CloudFilePage result;
    for (const auto* entry : CloudClientJSON::objects(page, "entries")) {
        if (auto file = listedFile(*entry)) result.files.push_back(std::move(*file));
    }
    // A page that says there is more but gives no cursor ends the listing.
    const auto hasMore = page.find("has_more");
    // A "has_more" that is absent or not a boolean counts as false.
    if (hasMore != page.end() && hasMore->is_boolean() && hasMore->get<bool>()) {
        result.nextCursor = CloudClientJSON::string(page, "cursor");
    }
    return result;
}

// Gives nothing for folders and for entries without an identifier. The lower-case path is
// preferred as id, with Dropbox's "id" as fallback. The display path falls back to that id, and
// the name to the last part of the path: "/Docs/a.txt" gives "a.txt".
std::optional<CloudRemoteFile> DropboxClient::listedFile(const nlohmann::json& entry) const {
    if (CloudClientJSON::string(entry, ".tag") != "file") return std::nullopt;
    auto id = CloudClientJSON::string(entry, "path_lower");
    if (!id) id = CloudClientJSON::string(entry, "id");
    if (!id) return std::nullopt;
    CloudRemoteFile file;
    file.id = *id;
    file.path = CloudClientJSON::string(entry, "path_display").value_or(*id);
    file.name = CloudClientJSON::string(entry, "name").value_or(dropboxLastComponent(file.path));
    file.sizeBytes = CloudClientJSON::integer(entry, "size").value_or(0);
    // The time set by the uploading client comes first; the server's time only fills in when that
    // one is missing.
    file.modifiedAt = CloudClientJSON::date(entry, "client_modified");
    if (!file.modifiedAt) file.modifiedAt = CloudClientJSON::date(entry, "server_modified");
    file.isLocalCached = core_.isLocallyCached(file.path);
    file.provider = CloudProvider::dropbox;
    file.isFolder = false;
    return file;
}

// Supplies one request per id and leaves the confirmation and the sending to the core. An id that
// is not valid UTF-8 yields no request, because writing it as JSON would throw.
CloudDeletionOutcome DropboxClient::deleteFiles(const std::vector<std::string>& ids,
                                                const CloudDeletionConfirmation& confirmation) {
    return core_.deleteEach(ids, confirmation, [this](const std::string& id) -> std::optional<CloudHTTPRequest> {
        if (!isValidUtf8(id)) return std::nullopt;
        return call("files/delete_v2", dropboxBody({{"path", id}}));
    });
}

void DropboxClient::revoke() {
    core_.revokeThen([this](CloudOAuthSession& session) {
        const auto& revokeURL = core_.endpoints().revokeURL;
        // With no revocation address configured, nothing is sent to Dropbox.
        if (!revokeURL) return;
        session.sendAuthorized(
            CloudHTTPRequest{*revokeURL, "POST", {{"Content-Type", "application/json"}}, std::string("{}")},
            std::chrono::system_clock::now());
    });
}

} // namespace corvane
