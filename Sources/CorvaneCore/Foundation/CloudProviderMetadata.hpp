#pragma once

// The provider metadata file: an optional ".corvane-cloud-metadata.json" at the top of a sync
// root that lists provider-side facts per file. The system only reads it (never writes it).
//
//   { "files": { "Projects/Film/cut.mov": { "state": "cloudOnly", "source": "provider-api-cache",
//                "providerItemID": "id:123", "sizeBytes": 1024, "evictionSupported": false,
//                "providerTrashSupported": true } } }
//
// Keys are paths relative to the root ("a/b.mov") or bare file names. A key that is absolute or
// has a ".." component would name something outside the root; such entries are ignored.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CorvaneCore/Foundation/CloudFileState.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

struct CloudProviderFileMetadata {
    CloudFileState state = CloudFileState::unknown;
    std::string source; // where the facts come from; "provider-api-cache" means the provider's API
    std::optional<std::string> providerItemID;
    std::optional<std::int64_t> sizeBytes;
    bool evictionSupported = false;
    bool providerTrashSupported = false;

    bool operator==(const CloudProviderFileMetadata&) const = default;
};

struct CloudProviderMetadataEntry {
    std::string relativePath;
    CloudProviderFileMetadata metadata;

    bool operator==(const CloudProviderMetadataEntry&) const = default;
};

struct CloudProviderMetadataSnapshot {
    static constexpr const char* fileName = ".corvane-cloud-metadata.json";
    // The largest metadata file that is read.
    static constexpr std::int64_t maximumFileBytes = 1'048'576;

    std::map<std::string, CloudProviderFileMetadata> files;

    bool operator==(const CloudProviderMetadataSnapshot&) const = default;

    // Reads <root>/.corvane-cloud-metadata.json. Any problem (missing, unreadable, over 1 MiB,
    // malformed JSON, a required key missing, an unknown state) gives none and reports nothing;
    // one bad entry discards the whole file.
    static std::optional<CloudProviderMetadataSnapshot> load(const std::filesystem::path& root);
    // Decodes the document text; none under the same rules as load().
    static std::optional<CloudProviderMetadataSnapshot> decode(const std::string& text);

    // The entry under the file's path relative to the root, else under its bare name.
    std::optional<CloudProviderFileMetadata> metadata(const std::filesystem::path& file,
                                                      const std::filesystem::path& root) const;

    // Every cloudOnly entry with nothing on disk at root + key, in key order.
    std::vector<CloudProviderMetadataEntry> providerOnlyEntries(const std::filesystem::path& root) const;
};

// The file's path below the root ("a/b.mov"), or its last component when it is not below it
// (also when it is the root itself). Both paths are standardised first.
std::string cloudRelativePath(const std::filesystem::path& file, const std::filesystem::path& root);

} // namespace corvane
