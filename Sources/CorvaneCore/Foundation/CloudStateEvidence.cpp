/*
 * Decides a file's cloud state and records which evidence settled it. The decision runs from the
 * most specific evidence to the weakest and returns at the first that applies, so the order of the
 * tests is part of the result. Platform knowledge comes in through the reader interface, with one
 * implementation asking the system and another answering from tables. The JSON functions carry the
 * finished evidence in and out.
 */
#include "CorvaneCore/Foundation/CloudStateEvidence.hpp"

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {
namespace {

// Builds evidence without a provider item ID, since only a metadata entry can supply one.
CloudStateEvidence evidence(CloudFileState state, const char* source, bool eviction, bool trash) {
    return CloudStateEvidence{state, source, std::nullopt, eviction, trash};
}

} // namespace

void to_json(Json& json, const CloudStateEvidence& evidence) {
    json = Json{{"state", evidence.state},
                {"source", evidence.source},
                {"evictionSupported", evidence.evictionSupported},
                {"providerTrashSupported", evidence.providerTrashSupported}};
    if (evidence.providerItemID) json["providerItemID"] = *evidence.providerItemID;
}

void from_json(const Json& json, CloudStateEvidence& evidence) {
    evidence.state = requireMember<CloudFileState>(json, "state");
    evidence.source = requireMember<std::string>(json, "source");
    evidence.providerItemID = optionalMember<std::string>(json, "providerItemID");
    evidence.evictionSupported = requireMember<bool>(json, "evictionSupported");
    evidence.providerTrashSupported = requireMember<bool>(json, "providerTrashSupported");
}

std::optional<CloudItemStatus> LinuxCloudItemStatusReader::status(const std::filesystem::path& item) const {
    // stat follows links, so a link whose target is gone gives none and ends as
    // "metadata-unavailable". The empty status on success still matters: it lets the decision go
    // on to the readability test.
    struct stat info {};
    if (::stat(item.c_str(), &info) != 0) return std::nullopt;
    return CloudItemStatus{};
}

bool LinuxCloudItemStatusReader::isReadable(const std::filesystem::path& item) const {
    // AT_EACCESS tests with the effective user and group, the ones used when a file is opened;
    // plain access() would test the real ones.
    return ::faccessat(AT_FDCWD, item.c_str(), R_OK, AT_EACCESS) == 0;
}

// Serves as the default reader argument. The reader has no state of its own, so one instance is
// enough for all callers.
const LinuxCloudItemStatusReader& LinuxCloudItemStatusReader::shared() {
    static const LinuxCloudItemStatusReader reader;
    return reader;
}

std::optional<CloudItemStatus> InMemoryCloudItemStatusReader::status(const std::filesystem::path& item) const {
    if (auto it = statuses.find(item); it != statuses.end()) return it->second;
    return std::nullopt;
}

// Independent of `statuses`: a path listed only here is readable, yet its status is still none.
bool InMemoryCloudItemStatusReader::isReadable(const std::filesystem::path& item) const {
    return readable.count(item) > 0;
}

CloudStateEvidence cloudStateEvidence(const std::filesystem::path& file, const CloudRoot* root,
                                      const CloudProviderMetadataSnapshot* providerMetadata,
                                      const CloudItemStatusReading& reader) {
    // Both pointers may be null, and one without the other skips this step. The entry is taken as
    // it stands, so it overrides the name and whatever the platform reports.
    if (root && providerMetadata) {
        if (auto entry = providerMetadata->metadata(file, root->url)) {
            return CloudStateEvidence{entry->state, entry->source, entry->providerItemID, entry->evictionSupported,
                                      entry->providerTrashSupported};
        }
    }
    // Looks at the name alone, before any system call, so "notes.txt.icloud" is cloudOnly even if
    // the path does not exist.
    if (file.filename().string().ends_with(".icloud")) {
        return evidence(CloudFileState::cloudOnly, CloudEvidenceSource::placeholderMarker, false, true);
    }
    auto status = reader.status(file);
    if (!status) return evidence(CloudFileState::unknown, CloudEvidenceSource::metadataUnavailable, false, false);
    if (status->isUbiquitousItem.value_or(false)) {
        // An absent download status is handled as `other`, which gives unknown and not a synced
        // state. Eviction is offered only for the two states with a downloaded copy, while
        // provider trash is offered for every synced item.
        switch (status->downloadingStatus.value_or(CloudDownloadingStatus::other)) {
        case CloudDownloadingStatus::current:
            return evidence(CloudFileState::fullySynced, CloudEvidenceSource::ubiquitousItem, true, true);
        case CloudDownloadingStatus::downloaded:
            return evidence(CloudFileState::locallyCached, CloudEvidenceSource::ubiquitousItem, true, true);
        case CloudDownloadingStatus::notDownloaded:
            return evidence(CloudFileState::cloudOnly, CloudEvidenceSource::ubiquitousItem, false, true);
        case CloudDownloadingStatus::other:
            return evidence(CloudFileState::unknown, CloudEvidenceSource::ubiquitousItem, false, true);
        }
    }
    // No provider or platform evidence: a readable file proves a local copy, nothing about the cloud.
    const char* source = reader.isReadable(file) ? CloudEvidenceSource::readableLocalFile
                                                 : CloudEvidenceSource::unreadableLocalFile;
    return evidence(CloudFileState::unknown, source, false, false);
}

// With no root and no snapshot the metadata step is skipped, so the decision starts at the
// placeholder name.
CloudFileState cloudState(const std::filesystem::path& file, const CloudItemStatusReading& reader) {
    return cloudStateEvidence(file, nullptr, nullptr, reader).state;
}

} // namespace corvane
