#pragma once

// What the provider clients hand back: listed remote items, pages of a listing, account facts and
// the outcome of a remote deletion batch.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/CloudProvider.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

struct CloudRemoteFile {
    std::string id; // the provider's identifier, also the record's identity
    std::string name;
    std::string path; // provider-side, as shown to the user
    std::int64_t sizeBytes = 0;
    std::optional<Date> modifiedAt;
    bool isLocalCached = false;
    CloudProvider provider = CloudProvider::dropbox;
    bool isFolder = false;

    bool operator==(const CloudRemoteFile&) const = default;
};

// Keys are the field names; "modifiedAt" is left out when absent, every other key is required;
// "provider" is the provider's title.
void to_json(nlohmann::json& json, const CloudRemoteFile& file);
void from_json(const nlohmann::json& json, CloudRemoteFile& file);

struct CloudFilePage {
    std::vector<CloudRemoteFile> files;   // in the provider's order
    std::optional<std::string> nextCursor; // absent on the last page

    bool operator==(const CloudFilePage&) const = default;
};

struct CloudAccountInfo {
    CloudProvider provider = CloudProvider::dropbox;
    std::optional<std::string> email;
    std::optional<std::string> displayName;
    std::optional<std::int64_t> usedBytes;
    std::optional<std::int64_t> quotaBytes;

    bool operator==(const CloudAccountInfo&) const = default;
};

// Tells whether a remote path has a local copy; the predicate must be safe on any thread.
class CloudLocalCacheLookup {
public:
    explicit CloudLocalCacheLookup(std::function<bool(const std::string&)> predicate)
        : predicate_(std::move(predicate)) {}
    bool isLocallyCached(const std::string& path) const { return predicate_ ? predicate_(path) : false; }

private:
    std::function<bool(const std::string&)> predicate_;
};

struct CloudDeletionFailure {
    std::string itemID;
    std::string reason; // a readable sentence

    bool operator==(const CloudDeletionFailure&) const = default;
};

struct CloudDeletionOutcome {
    CloudProvider provider = CloudProvider::dropbox;
    CloudDeletionMode mode = CloudDeletionMode::unsupported;
    std::vector<std::string> deletedItemIDs; // in the order deleted
    std::vector<CloudDeletionFailure> failures;

    bool succeededCompletely() const { return failures.empty(); }
    bool operator==(const CloudDeletionOutcome&) const = default;
};

} // namespace corvane
