#include "CorvaneCore/Files/DownloadClassifier.hpp"
#include "CorvaneCore/Files/LargeFileClassification.hpp"

#include <sys/xattr.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <utility>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/Utf8Decoding.hpp"

namespace corvane {
namespace {

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

template <typename Enum, std::size_t N>
std::optional<Enum> fromTable(const std::array<std::pair<Enum, std::string_view>, N>& table, std::string_view text) {
    for (const auto& [value, raw] : table)
        if (raw == text) return value;
    return std::nullopt;
}

template <typename Enum, std::size_t N>
std::string_view inTable(const std::array<std::pair<Enum, std::string_view>, N>& table, Enum value) {
    for (const auto& [candidate, raw] : table)
        if (candidate == value) return raw;
    return {};
}

constexpr std::array<std::pair<DownloadSourceApp, std::string_view>, 5> kSourceNames{{
    {DownloadSourceApp::finder, "Finder Downloads"},
    {DownloadSourceApp::safari, "Safari"},
    {DownloadSourceApp::chrome, "Google Chrome"},
    {DownloadSourceApp::slack, "Slack"},
    {DownloadSourceApp::unknown, "Unknown"},
}};
constexpr std::array<std::pair<DownloadSourceApp, std::string_view>, 5> kSourceSlugs{{
    {DownloadSourceApp::finder, "finder"},
    {DownloadSourceApp::safari, "safari"},
    {DownloadSourceApp::chrome, "chrome"},
    {DownloadSourceApp::slack, "slack"},
    {DownloadSourceApp::unknown, "unknown"},
}};
constexpr std::array<std::pair<DownloadFileType, std::string_view>, 9> kFileTypes{{
    {DownloadFileType::installer, "installer"},
    {DownloadFileType::archive, "archive"},
    {DownloadFileType::document, "document"},
    {DownloadFileType::image, "image"},
    {DownloadFileType::video, "video"},
    {DownloadFileType::audio, "audio"},
    {DownloadFileType::application, "application"},
    {DownloadFileType::sourceCode, "sourceCode"},
    {DownloadFileType::other, "other"},
}};
constexpr std::array<std::pair<DownloadAgeBucket, std::string_view>, 6> kAgeBuckets{{
    {DownloadAgeBucket::today, "today"},
    {DownloadAgeBucket::last7Days, "last7Days"},
    {DownloadAgeBucket::last30Days, "last30Days"},
    {DownloadAgeBucket::last90Days, "last90Days"},
    {DownloadAgeBucket::olderThan90Days, "olderThan90Days"},
    {DownloadAgeBucket::unknown, "unknown"},
}};
constexpr std::array<std::pair<DownloadSizeBucket, std::string_view>, 5> kSizeBuckets{{
    {DownloadSizeBucket::tiny, "tiny"},
    {DownloadSizeBucket::small, "small"},
    {DownloadSizeBucket::medium, "medium"},
    {DownloadSizeBucket::large, "large"},
    {DownloadSizeBucket::huge, "huge"},
}};

// Extension lists in the order they are tested; the first list holding the extension decides.
const std::vector<std::pair<DownloadFileType, std::vector<std::string_view>>>& fileTypeLists() {
    static const std::vector<std::pair<DownloadFileType, std::vector<std::string_view>>> lists{
        {DownloadFileType::installer, {"dmg", "pkg", "mpkg", "appinstaller"}},
        {DownloadFileType::archive, {"zip", "rar", "7z", "tar", "gz", "bz2", "xz"}},
        {DownloadFileType::application, {"app"}},
        {DownloadFileType::document, {"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "pages", "numbers", "key", "txt", "rtf"}},
        {DownloadFileType::image, {"jpg", "jpeg", "png", "heic", "gif", "tiff", "webp"}},
        {DownloadFileType::video, {"mov", "mp4", "m4v", "avi", "mkv", "webm"}},
        {DownloadFileType::audio, {"mp3", "m4a", "wav", "aiff", "flac"}},
        {DownloadFileType::sourceCode, {"swift", "js", "ts", "py", "rb", "go", "rs", "java", "c", "cpp", "h", "json", "yaml", "yml"}},
    };
    return lists;
}

std::optional<std::string> readAttribute(const std::string& path, const char* name) {
    const ssize_t length = ::getxattr(path.c_str(), name, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    const ssize_t read = ::getxattr(path.c_str(), name, bytes.data(), bytes.size());
    if (read <= 0) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(read));
    if (!isValidUtf8(bytes)) return std::nullopt;
    return bytes;
}

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

} // namespace

std::string_view toString(DownloadSourceApp source) { return inTable(kSourceNames, source); }
std::optional<DownloadSourceApp> downloadSourceAppFromString(std::string_view text) { return fromTable(kSourceNames, text); }
std::string_view slug(DownloadSourceApp source) { return inTable(kSourceSlugs, source); }
std::string_view toString(DownloadFileType type) { return inTable(kFileTypes, type); }
std::optional<DownloadFileType> downloadFileTypeFromString(std::string_view text) { return fromTable(kFileTypes, text); }
bool requiresReview(DownloadFileType type) {
    return type != DownloadFileType::installer && type != DownloadFileType::application && type != DownloadFileType::other;
}
std::string_view toString(DownloadAgeBucket bucket) { return inTable(kAgeBuckets, bucket); }
std::optional<DownloadAgeBucket> downloadAgeBucketFromString(std::string_view text) { return fromTable(kAgeBuckets, text); }
std::string_view toString(DownloadSizeBucket bucket) { return inTable(kSizeBuckets, bucket); }
std::optional<DownloadSizeBucket> downloadSizeBucketFromString(std::string_view text) { return fromTable(kSizeBuckets, text); }

Json toJson(const DownloadHistoryStore& store) {
    return Json{{"sourceApp", std::string(toString(store.sourceApp))},
                {"path", store.path},
                {"cleanupHandledByPrivacyModule", store.cleanupHandledByPrivacyModule}};
}

DownloadHistoryStore downloadHistoryStoreFromJson(const Json& json) {
    DownloadHistoryStore store;
    const auto source = requireMember<std::string>(json, "sourceApp");
    const auto app = downloadSourceAppFromString(source);
    if (!app) throw CorvaneError("Unknown download source \"" + source + "\".");
    store.sourceApp = *app;
    store.path = requireMember<std::string>(json, "path");
    store.cleanupHandledByPrivacyModule = requireMember<bool>(json, "cleanupHandledByPrivacyModule");
    return store;
}

std::string DownloadClassification::groupKey() const {
    return "download:" + std::string(slug(sourceApp)) + ":" + std::string(toString(fileType)) + ":" +
           std::string(toString(ageBucket)) + ":" + std::string(toString(sizeBucket));
}

std::string DownloadClassification::groupLabel() const {
    return std::string(toString(sourceApp)) + " " + std::string(toString(fileType)) + " downloads, " +
           std::string(toString(ageBucket)) + ", " + std::string(toString(sizeBucket));
}

bool DownloadClassification::isLowRiskArchiveDuplicate() const {
    if (!isArchive() || !exactDuplicateHash) return false;
    const auto name = lowercased(fileName);
    static constexpr std::array<std::string_view, 8> words{"install", "installer", "setup", "update",
                                                           "driver",  "package",   "pkg",   "release"};
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return contains(name, word); });
}

bool DownloadClassification::isLowRiskDefaultSuggestion() const {
    if (!exactDuplicateHash) return false;
    return isInstaller() || isLowRiskArchiveDuplicate();
}

bool DownloadClassification::requiresReview() const {
    return !isLowRiskArchiveDuplicate() && corvane::requiresReview(fileType);
}

DownloadFileType DownloadClassifier::fileType(const std::filesystem::path& url) {
    const auto extension = lowercasedPathExtension(url);
    for (const auto& [type, extensions] : fileTypeLists()) {
        if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) return type;
    }
    return DownloadFileType::other;
}

DownloadAgeBucket DownloadClassifier::ageBucket(std::optional<Date> date, Date now) {
    if (!date) return DownloadAgeBucket::unknown;
    const double age = std::chrono::duration<double>(now - *date).count();
    if (std::isnan(age) || age < 86'400) return DownloadAgeBucket::today;
    if (age < 604'800) return DownloadAgeBucket::last7Days;
    if (age < 2'592'000) return DownloadAgeBucket::last30Days;
    if (age < 7'776'000) return DownloadAgeBucket::last90Days;
    return DownloadAgeBucket::olderThan90Days;
}

DownloadSizeBucket DownloadClassifier::sizeBucket(std::int64_t bytes) {
    if (bytes < 1'048'576) return DownloadSizeBucket::tiny;
    if (bytes < 104'857'600) return DownloadSizeBucket::small;
    if (bytes < 1'073'741'824) return DownloadSizeBucket::medium;
    if (bytes < 10'737'418'240) return DownloadSizeBucket::large;
    return DownloadSizeBucket::huge;
}

std::vector<std::filesystem::path> DownloadClassifier::downloadedFileRoots(const ScanContext& context) const {
    std::vector<std::filesystem::path> roots;
    for (const auto* relative : {"Downloads", "Library/Application Support/Slack/storage"}) {
        std::error_code error;
        const auto root = context.homeDirectory / relative;
        if (std::filesystem::exists(root, error)) roots.push_back(root);
    }
    return roots;
}

std::vector<DownloadHistoryStore> DownloadClassifier::browserHistoryStores(const ScanContext& context) const {
    const std::array<std::pair<DownloadSourceApp, const char*>, 3> candidates{{
        {DownloadSourceApp::safari, "Library/Safari/Downloads.plist"},
        {DownloadSourceApp::chrome, "Library/Application Support/Google/Chrome/Default/History"},
        {DownloadSourceApp::slack, "Library/Application Support/Slack/storage"},
    }};
    std::vector<DownloadHistoryStore> stores;
    for (const auto& [source, relative] : candidates) {
        std::error_code error;
        const auto location = context.homeDirectory / relative;
        if (!std::filesystem::exists(location, error)) continue;
        stores.push_back({source, FileSystemUtilities::pathRelativeToHome(location, context.homeDirectory), true});
    }
    std::stable_sort(stores.begin(), stores.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return stores;
}

std::vector<std::string> DownloadClassifier::browserHistoryStorePaths(const ScanContext& context) const {
    std::vector<std::string> paths;
    for (const auto& store : browserHistoryStores(context)) paths.push_back(store.path);
    return paths;
}

std::optional<std::string> DownloadClassifier::downloadOriginText(const std::filesystem::path& url) {
    const auto path = url.string();
    if (auto origin = readAttribute(path, "user.xdg.origin.url")) return origin;
    return readAttribute(path, "user.xdg.referrer.url");
}

DownloadSourceApp DownloadClassifier::sourceApp(const std::filesystem::path& url, const ScanContext& context) const {
    if (const auto origin = downloadOriginText(url)) {
        const auto text = lowercased(*origin);
        if (contains(text, "safari")) return DownloadSourceApp::safari;
        if (contains(text, "chrome")) return DownloadSourceApp::chrome;
        if (contains(text, "slack")) return DownloadSourceApp::slack;
    }
    const auto path = lowercased(FileSystemUtilities::standardizedPath(url).string());
    if (contains(path, "/library/application support/google/chrome/")) return DownloadSourceApp::chrome;
    if (contains(path, "/library/application support/slack/") || contains(path, "com.tinyspeck.slackmacgap")) {
        return DownloadSourceApp::slack;
    }
    const auto downloads = lowercased(FileSystemUtilities::standardizedPath(context.homeDirectory / "Downloads").string());
    return path.rfind(downloads, 0) == 0 ? DownloadSourceApp::finder : DownloadSourceApp::unknown;
}

DownloadClassification DownloadClassifier::classify(const FileMetadata& file, const ScanContext& context,
                                                    std::optional<std::string> exactDuplicateHash) const {
    DownloadClassification result;
    result.browserHistoryStores = browserHistoryStores(context);
    result.fileName = file.url.filename().string();
    result.sourceApp = sourceApp(file.url, context);
    result.fileType = fileType(file.url);
    result.ageBucket = ageBucket(file.contentModificationDate, context.now);
    result.sizeBucket = sizeBucket(file.allocatedSize);
    result.modifiedDate = file.contentModificationDate;
    result.exactDuplicateHash = std::move(exactDuplicateHash);
    for (const auto& store : result.browserHistoryStores) result.browserHistoryStorePaths.push_back(store.path);
    return result;
}

} // namespace corvane
