#pragma once

// Which cloud-drive accounts the user connected: one record per provider in
// cloud-connections.json (CorvanePaths::cloudConnectionsURL()), never a token. The tokens live in
// the secure token store under {cloudProvider, the record's tokenReference, the provider's slug};
// disconnecting removes the record first and then the tokens.
//
// The file is a JSON array sorted by provider title (Dropbox, Google Drive, Microsoft OneDrive,
// iCloud Drive), read under a 512 KiB cap. Reads never fail: a missing, oversized or undecodable
// file reads as no records; a write moves an unusable file aside before replacing it, so nothing
// the user had is destroyed unseen. Every operation reads the file again; writers hold the
// store's file lock around read-change-write.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/CloudProvider.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/SecureTokenStore.hpp"

namespace corvane {

struct CloudAccountInfo;

struct CloudConnectionState {
    CloudProvider provider = CloudProvider::dropbox;
    std::optional<std::string> accountEmail;
    std::optional<std::string> accountDisplayName;
    std::vector<std::string> scopes;
    Date connectedAt{};
    std::optional<Date> lastSyncAt;
    std::string tokenReference = "oauth-tokens";
    std::optional<std::int64_t> quotaUsedBytes;
    std::optional<std::int64_t> quotaTotalBytes;

    bool operator==(const CloudConnectionState&) const = default;

    // The record's identity in lists: the provider's slug.
    std::string id() const { return std::string(slug(provider)); }
    CloudConnectionState withSync(Date at) const;
    // Takes the info's e-mail, display name, used and total bytes where the info has them.
    CloudConnectionState withAccountInfo(const CloudAccountInfo& info) const;
};

// Keys are the field names; optional ones are left out when absent; "provider", "scopes",
// "connectedAt" and "tokenReference" are required when reading.
void to_json(nlohmann::json& json, const CloudConnectionState& state);
void from_json(const nlohmann::json& json, CloudConnectionState& state);

// A copy of the descriptor naming another account; kind and service unchanged.
SecureTokenDescriptor withAccount(const SecureTokenDescriptor& descriptor, std::string account);

class CloudConnectionStore {
public:
    static constexpr const char* fileName = "cloud-connections.json";
    static constexpr std::int64_t maximumFileBytes = 524'288;

    CloudConnectionStore(std::filesystem::path directory, SecureTokenStoring& tokenStore);

    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path fileURL() const { return directory_ / fileName; }

    std::vector<CloudConnectionState> connections() const;
    std::optional<CloudConnectionState> connection(CloudProvider provider) const;
    // Replaces every record of the provider with this one. Throws what the write throws.
    void save(const CloudConnectionState& state) const;
    // Drops the provider's records, then deletes its stored tokens (a failure of that deletion is
    // not reported). A failed write throws and leaves the tokens alone.
    void remove(CloudProvider provider) const;
    // Sets the provider's last synchronisation; nothing (no file written) without a record.
    void recordSync(CloudProvider provider, Date at) const;

private:
    std::filesystem::path directory_;
    SecureTokenStoring* tokenStore_;
};

} // namespace corvane
