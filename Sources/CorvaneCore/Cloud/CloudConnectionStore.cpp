/*
 * Keeps the list of connected cloud accounts in one JSON file and deletes a provider's tokens when
 * its record is removed. Reads decode the whole file; save and remove hand a change to
 * StoreFile::update, which is given the same decoder. The state's withSync and withAccountInfo
 * return altered copies, so such a change reaches the disk only when the copy is given to save, as
 * recordSync does.
 */
#include "CorvaneCore/Cloud/CloudConnectionStore.hpp"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Cloud/CloudRemoteFiles.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"

namespace corvane {

namespace {

using CloudConnectionList = std::vector<CloudConnectionState>;

// The list decodes as a whole: an exception from one record's from_json abandons the records
// beside it too.
CloudConnectionList cloudConnectionsDecode(const Json& json) { return json.get<CloudConnectionList>(); }

// The record's tokenReference goes in as the account. Providers that share the default reference
// are told apart by the slug.
SecureTokenDescriptor cloudConnectionTokenDescriptor(CloudProvider provider, std::string account) {
    return SecureTokenDescriptor{SecureTokenKind::cloudProvider, std::move(account), std::string(slug(provider))};
}

} // namespace

CloudConnectionState CloudConnectionState::withSync(Date at) const {
    auto copy = *this;
    copy.lastSyncAt = at;
    return copy;
}

// An absent value in info keeps the old one, so this cannot clear a field. With 10 of 100 bytes
// stored, info holding just usedBytes 20 gives 20 of 100.
CloudConnectionState CloudConnectionState::withAccountInfo(const CloudAccountInfo& info) const {
    auto copy = *this;
    if (info.email) copy.accountEmail = info.email;
    if (info.displayName) copy.accountDisplayName = info.displayName;
    if (info.usedBytes) copy.quotaUsedBytes = info.usedBytes;
    if (info.quotaBytes) copy.quotaTotalBytes = info.quotaBytes;
    return copy;
}

// Keys and date form must stay in step with from_json; renaming a required key would make files
// already written unreadable.
void to_json(nlohmann::json& json, const CloudConnectionState& state) {
    json = nlohmann::json{{"provider", state.provider},
                          {"scopes", state.scopes},
                          {"connectedAt", dateJson(state.connectedAt)},
                          {"tokenReference", state.tokenReference}};
    if (state.accountEmail) json["accountEmail"] = *state.accountEmail;
    if (state.accountDisplayName) json["accountDisplayName"] = *state.accountDisplayName;
    if (state.lastSyncAt) json["lastSyncAt"] = dateJson(*state.lastSyncAt);
    if (state.quotaUsedBytes) json["quotaUsedBytes"] = *state.quotaUsedBytes;
    if (state.quotaTotalBytes) json["quotaTotalBytes"] = *state.quotaTotalBytes;
}

void from_json(const nlohmann::json& json, CloudConnectionState& state) {
    state.provider = requireMember<CloudProvider>(json, "provider");
    state.accountEmail = optionalMember<std::string>(json, "accountEmail");
    state.accountDisplayName = optionalMember<std::string>(json, "accountDisplayName");
    state.scopes = requireMember<std::vector<std::string>>(json, "scopes");
    state.connectedAt = requireDate(json, "connectedAt");
    state.lastSyncAt = optionalDate(json, "lastSyncAt");
    state.tokenReference = requireMember<std::string>(json, "tokenReference");
    state.quotaUsedBytes = optionalMember<std::int64_t>(json, "quotaUsedBytes");
    state.quotaTotalBytes = optionalMember<std::int64_t>(json, "quotaTotalBytes");
}

SecureTokenDescriptor withAccount(const SecureTokenDescriptor& descriptor, std::string account) {
    auto copy = descriptor;
    copy.account = std::move(account);
    return copy;
}

// The token store is borrowed and must outlive this object.
CloudConnectionStore::CloudConnectionStore(std::filesystem::path directory, SecureTokenStoring& tokenStore)
    : directory_(std::move(directory)), tokenStore_(&tokenStore) {}

// An unusable file and an empty array give the same result, so callers cannot tell them apart.
std::vector<CloudConnectionState> CloudConnectionStore::connections() const {
    auto document = StoreFile::load<CloudConnectionList>(fileURL(), maximumFileBytes, cloudConnectionsDecode);
    return document.value ? std::move(*document.value) : CloudConnectionList{};
}

std::optional<CloudConnectionState> CloudConnectionStore::connection(CloudProvider provider) const {
    // The loop keeps the returned temporary vector alive, so the match can be moved out of it. The
    // first match wins if the file holds several.
    for (auto& state : connections()) {
        if (state.provider == provider) return std::move(state);
    }
    return std::nullopt;
}

void CloudConnectionStore::save(const CloudConnectionState& state) const {
    StoreFile::update<CloudConnectionList>(fileURL(), maximumFileBytes, cloudConnectionsDecode,
                                           [&state](CloudConnectionList& list) {
                                               // Erasing before adding leaves one record for this
                                               // provider even if the file held duplicates.
                                               std::erase_if(list, [&state](const CloudConnectionState& existing) {
                                                   return existing.provider == state.provider;
                                               });
                                               list.push_back(state);
                                               // Stable, so duplicate records of another provider
                                               // keep their order and connection() goes on
                                               // returning the same one.
                                               std::stable_sort(list.begin(), list.end(),
                                                                [](const auto& a, const auto& b) {
                                                                    return title(a.provider) < title(b.provider);
                                                                });
                                           });
}

void CloudConnectionStore::remove(CloudProvider provider) const {
    // Read before the update, because the tokenReference is lost once the record is erased.
    // Without a record the default reference is used, so a deletion is still requested for tokens
    // under that name.
    const auto existing = connection(provider);
    StoreFile::update<CloudConnectionList>(fileURL(), maximumFileBytes, cloudConnectionsDecode,
                                           [provider](CloudConnectionList& list) {
                                               std::erase_if(list, [provider](const CloudConnectionState& state) {
                                                   return state.provider == provider;
                                               });
                                           });
    try {
        tokenStore_->deleteToken(
            cloudConnectionTokenDescriptor(provider, existing ? existing->tokenReference : std::string("oauth-tokens")));
    } catch (const std::exception&) {
        // The record is gone; a token the store could not delete is not the user's concern here.
    }
}

void CloudConnectionStore::recordSync(CloudProvider provider, Date at) const {
    const auto existing = connection(provider);
    if (!existing) return;
    save(existing->withSync(at));
}

} // namespace corvane
