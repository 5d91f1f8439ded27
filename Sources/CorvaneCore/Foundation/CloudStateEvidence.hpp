#pragma once

// The cloud state of one file together with the evidence it rests on, decided by a fixed order
// of tests: the provider metadata file, the iCloud placeholder marker, the platform's own sync
// status of the item, and finally the plain local file.
//
// A readable local file with no provider or platform evidence is "unknown": being readable
// proves only that a local copy exists, not that the cloud holds one, and callers treat
// "fullySynced" as permission to delete the local copy.

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "CorvaneCore/Foundation/CloudFileState.hpp"
#include "CorvaneCore/Foundation/CloudProviderMetadata.hpp"
#include "CorvaneCore/Foundation/CloudRoot.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

struct CloudStateEvidence {
    CloudFileState state = CloudFileState::unknown;
    std::string source; // names the evidence
    std::optional<std::string> providerItemID;
    bool evictionSupported = false;
    bool providerTrashSupported = false;

    bool operator==(const CloudStateEvidence&) const = default;
};

// Keys are the field names; "providerItemID" is left out when absent.
void to_json(Json& json, const CloudStateEvidence& evidence);
void from_json(const Json& json, CloudStateEvidence& evidence);

// The platform's download status of a synced item.
enum class CloudDownloadingStatus { current, downloaded, notDownloaded, other };

// What the platform says about an item's sync status. Absent fields: the platform did not say.
struct CloudItemStatus {
    std::optional<bool> isUbiquitousItem;
    std::optional<CloudDownloadingStatus> downloadingStatus;
};

// The platform's per-item sync status and the readability test.
class CloudItemStatusReading {
public:
    virtual ~CloudItemStatusReading() = default;
    // None when the item's attributes cannot be read at all (for example it no longer exists).
    virtual std::optional<CloudItemStatus> status(const std::filesystem::path& item) const = 0;
    // Whether this process may read the item.
    virtual bool isReadable(const std::filesystem::path& item) const = 0;
};

// Linux keeps no general sync status for files: an item that can be inspected is reported with
// no sync flag at all, so only the provider metadata file and the placeholder marker can prove a
// cloud state here.
class LinuxCloudItemStatusReader final : public CloudItemStatusReading {
public:
    std::optional<CloudItemStatus> status(const std::filesystem::path& item) const override;
    bool isReadable(const std::filesystem::path& item) const override;
    static const LinuxCloudItemStatusReader& shared();
};

// Test variant: answers from its tables; an item not in `statuses` cannot be inspected.
class InMemoryCloudItemStatusReader final : public CloudItemStatusReading {
public:
    std::map<std::filesystem::path, CloudItemStatus> statuses;
    std::set<std::filesystem::path> readable;

    std::optional<CloudItemStatus> status(const std::filesystem::path& item) const override;
    bool isReadable(const std::filesystem::path& item) const override;
};

namespace CloudEvidenceSource {
inline constexpr const char* placeholderMarker = "icloud-file-provider-marker";
inline constexpr const char* metadataUnavailable = "metadata-unavailable";
inline constexpr const char* ubiquitousItem = "ubiquitous-item-metadata";
inline constexpr const char* readableLocalFile = "readable-local-file-fallback";
inline constexpr const char* unreadableLocalFile = "unreadable-local-file";
} // namespace CloudEvidenceSource

// First rule that applies:
//  1. root and snapshot given and the snapshot has an entry for the file: that entry, unchanged;
//  2. the name ends in ".icloud": cloudOnly (placeholder marker);
//  3. the item's status cannot be read: unknown ("metadata-unavailable");
//  4. the platform marks it as a synced item: its download status decides;
//  5. otherwise unknown, with the readable or unreadable local-file source.
// Never fails.
CloudStateEvidence cloudStateEvidence(const std::filesystem::path& file, const CloudRoot* root,
                                      const CloudProviderMetadataSnapshot* providerMetadata,
                                      const CloudItemStatusReading& reader = LinuxCloudItemStatusReader::shared());

// The state of the evidence decided without a root and without a snapshot.
CloudFileState cloudState(const std::filesystem::path& file,
                          const CloudItemStatusReading& reader = LinuxCloudItemStatusReader::shared());

} // namespace corvane
