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

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/FileMetadata.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

// The program that brought a download onto the machine. Raw values are also the display titles.
enum class DownloadSourceApp { finder, safari, chrome, slack, unknown };
inline constexpr EnumTable<DownloadSourceApp, 5> kDownloadSourceAppNames{{{
    {DownloadSourceApp::finder, "Finder Downloads"},
    {DownloadSourceApp::safari, "Safari"},
    {DownloadSourceApp::chrome, "Google Chrome"},
    {DownloadSourceApp::slack, "Slack"},
    {DownloadSourceApp::unknown, "Unknown"},
}}};

// Raw values are the case names. Declaration order is the order the product lists them in; the
// classifier tests extensions in an order of its own.
enum class DownloadFileType { installer, archive, document, image, video, audio, application, sourceCode, other };
inline constexpr EnumTable<DownloadFileType, 9> kDownloadFileTypeNames{{{
    {DownloadFileType::installer, "installer"},
    {DownloadFileType::archive, "archive"},
    {DownloadFileType::document, "document"},
    {DownloadFileType::image, "image"},
    {DownloadFileType::video, "video"},
    {DownloadFileType::audio, "audio"},
    {DownloadFileType::application, "application"},
    {DownloadFileType::sourceCode, "sourceCode"},
    {DownloadFileType::other, "other"},
}}};

enum class DownloadAgeBucket { today, last7Days, last30Days, last90Days, olderThan90Days, unknown };
inline constexpr EnumTable<DownloadAgeBucket, 6> kDownloadAgeBucketNames{{{
    {DownloadAgeBucket::today, "today"},
    {DownloadAgeBucket::last7Days, "last7Days"},
    {DownloadAgeBucket::last30Days, "last30Days"},
    {DownloadAgeBucket::last90Days, "last90Days"},
    {DownloadAgeBucket::olderThan90Days, "olderThan90Days"},
    {DownloadAgeBucket::unknown, "unknown"},
}}};

enum class DownloadSizeBucket { tiny, small, medium, large, huge };
inline constexpr EnumTable<DownloadSizeBucket, 5> kDownloadSizeBucketNames{{{
    {DownloadSizeBucket::tiny, "tiny"},
    {DownloadSizeBucket::small, "small"},
    {DownloadSizeBucket::medium, "medium"},
    {DownloadSizeBucket::large, "large"},
    {DownloadSizeBucket::huge, "huge"},
}}};

std::string_view toString(DownloadSourceApp source);
std::optional<DownloadSourceApp> parseDownloadSourceApp(std::string_view rawValue);
// "finder", "safari", "chrome", "slack", "unknown": the source's part of a group key.
std::string_view slug(DownloadSourceApp source);
// The source as a person reads it in a layout: the raw value, except that files found in a Linux
// desktop's Downloads folder came through no "Finder": "Downloads folder".
std::string_view title(DownloadSourceApp source, HomeLayoutKind layout);
std::string_view toString(DownloadFileType type);
std::optional<DownloadFileType> parseDownloadFileType(std::string_view rawValue);
// False for installers, applications and unlisted types, which a person need not open first.
bool requiresReview(DownloadFileType type);
std::string_view toString(DownloadAgeBucket bucket);
std::optional<DownloadAgeBucket> parseDownloadAgeBucket(std::string_view rawValue);
std::string_view toString(DownloadSizeBucket bucket);
std::optional<DownloadSizeBucket> parseDownloadSizeBucket(std::string_view rawValue);

CORVANE_JSON_ENUM(DownloadSourceApp, kDownloadSourceAppNames)
CORVANE_JSON_ENUM(DownloadFileType, kDownloadFileTypeNames)
CORVANE_JSON_ENUM(DownloadAgeBucket, kDownloadAgeBucketNames)
CORVANE_JSON_ENUM(DownloadSizeBucket, kDownloadSizeBucketNames)

struct DownloadHistoryStore {
    DownloadSourceApp sourceApp = DownloadSourceApp::unknown;
    std::string path; // home-relative
    bool cleanupHandledByPrivacyModule = true;

    bool operator==(const DownloadHistoryStore&) const = default;
};
// Keys "sourceApp", "path", "cleanupHandledByPrivacyModule"; decoding requires all three and
// throws CorvaneError for a missing key, a wrong type or an unknown source.
void to_json(Json& json, const DownloadHistoryStore& store);
void from_json(const Json& json, DownloadHistoryStore& store);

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
    // The same with the context's history stores (browserHistoryStores) looked up once by a caller
    // that classifies many files: each look-up tests several places on disk.
    DownloadClassification classify(const FileMetadata& file, const ScanContext& context,
                                     std::optional<std::string> exactDuplicateHash,
                                     const std::vector<DownloadHistoryStore>& historyStores) const;
    // By the extension, in any letter case, as named: dmg, pkg, mpkg and appinstaller are the
    // installers. Under the freedesktop layout deb, rpm, AppImage, flatpakref, snap and run are too.
    static DownloadFileType fileType(const std::filesystem::path& url, HomeLayoutKind layout);
    // The layout as named (the installers scan of the Apps module).
    static DownloadFileType fileType(const std::filesystem::path& url);
    static DownloadAgeBucket ageBucket(std::optional<Date> date, Date now);
    static DownloadSizeBucket sizeBucket(std::int64_t bytes);
    // Existing ones of the Downloads folder (as named, then where the home layout puts it) and the
    // chat application's storage folder, in that order.
    std::vector<std::filesystem::path> downloadedFileRoots(const ScanContext& context) const;
    std::vector<DownloadHistoryStore> browserHistoryStores(const ScanContext& context) const;
    std::vector<std::string> browserHistoryStorePaths(const ScanContext& context) const;

private:
    // The program that fetched a file would decide first, but Linux records none: browsers keep
    // only the address ("user.xdg.origin.url"), and a file from a chat or search company's host
    // was not thereby downloaded by that company's program. So the folder the file lies in
    // decides: Chrome's (or, under the freedesktop layout, its Linux profile folder) or the chat
    // application's storage, else a path beginning with a Downloads folder's (as named or where
    // user-dirs.dirs puts it; a plain text prefix, so "Downloads Old" counts), else unknown.
    DownloadSourceApp sourceApp(const std::filesystem::path& url, const ScanContext& context) const;
};

} // namespace corvane
