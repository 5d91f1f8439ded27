#pragma once

// Describes one file in a downloads location: where it came from, its type, age and size
// buckets, and whether it is a low-risk cleanup suggestion. Lists the download-history stores
// that browsers and the chat application keep; those are left to the privacy cleanup.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/FileMetadata.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

enum class DownloadSourceApp { finder, safari, chrome, slack, unknown };
enum class DownloadFileType { installer, archive, document, image, video, audio, application, sourceCode, other };
enum class DownloadAgeBucket { today, last7Days, last30Days, last90Days, olderThan90Days, unknown };
enum class DownloadSizeBucket { tiny, small, medium, large, huge };

// Raw values ("Finder Downloads", "Safari", ...), which are also the display titles.
std::string_view toString(DownloadSourceApp source);
std::optional<DownloadSourceApp> downloadSourceAppFromString(std::string_view text);
std::string_view slug(DownloadSourceApp source);
std::string_view toString(DownloadFileType type);
std::optional<DownloadFileType> downloadFileTypeFromString(std::string_view text);
bool requiresReview(DownloadFileType type);
std::string_view toString(DownloadAgeBucket bucket);
std::optional<DownloadAgeBucket> downloadAgeBucketFromString(std::string_view text);
std::string_view toString(DownloadSizeBucket bucket);
std::optional<DownloadSizeBucket> downloadSizeBucketFromString(std::string_view text);

struct DownloadHistoryStore {
    DownloadSourceApp sourceApp = DownloadSourceApp::unknown;
    std::string path; // home-relative
    bool cleanupHandledByPrivacyModule = true;

    bool operator==(const DownloadHistoryStore&) const = default;
};
Json toJson(const DownloadHistoryStore& store);
// Throws CorvaneError for a missing key or an unknown source.
DownloadHistoryStore downloadHistoryStoreFromJson(const Json& json);

struct DownloadClassification {
    std::string fileName;
    DownloadSourceApp sourceApp = DownloadSourceApp::unknown;
    DownloadFileType fileType = DownloadFileType::other;
    DownloadAgeBucket ageBucket = DownloadAgeBucket::unknown;
    DownloadSizeBucket sizeBucket = DownloadSizeBucket::tiny;
    std::optional<Date> modifiedDate;
    std::optional<std::string> exactDuplicateHash;
    std::vector<std::string> browserHistoryStorePaths;
    std::vector<DownloadHistoryStore> browserHistoryStores;

    bool operator==(const DownloadClassification&) const = default;

    // "download:<source slug>:<type>:<age>:<size>".
    std::string groupKey() const;
    // "<source> <type> downloads, <age>, <size>".
    std::string groupLabel() const;
    bool isInstaller() const { return fileType == DownloadFileType::installer; }
    bool isArchive() const { return fileType == DownloadFileType::archive; }
    bool isLowRiskArchiveDuplicate() const;
    bool isLowRiskDefaultSuggestion() const;
    bool requiresReview() const;
};

class DownloadClassifier {
public:
    DownloadClassification classify(const FileMetadata& file, const ScanContext& context,
                                     std::optional<std::string> exactDuplicateHash) const;
    static DownloadFileType fileType(const std::filesystem::path& url);
    static DownloadAgeBucket ageBucket(std::optional<Date> date, Date now);
    static DownloadSizeBucket sizeBucket(std::int64_t bytes);
    // Existing ones of ~/Downloads and the chat application's storage folder, in that order.
    std::vector<std::filesystem::path> downloadedFileRoots(const ScanContext& context) const;
    std::vector<DownloadHistoryStore> browserHistoryStores(const ScanContext& context) const;
    std::vector<std::string> browserHistoryStorePaths(const ScanContext& context) const;

    // The address the file was downloaded from, as the browser recorded it in the extended
    // attribute "user.xdg.origin.url" (else "user.xdg.referrer.url"); absent when neither is
    // readable UTF-8 text.
    static std::optional<std::string> downloadOriginText(const std::filesystem::path& url);

private:
    DownloadSourceApp sourceApp(const std::filesystem::path& url, const ScanContext& context) const;
};

} // namespace corvane
