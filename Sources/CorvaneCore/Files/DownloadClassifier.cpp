/*
 * Sorts a downloaded file by where it came from, what kind it is, how old it is and how big it is,
 * and derives from that a group key, a label and the low-risk and review answers. The work starts
 * in classify, which fills a DownloadClassification from the file's path and metadata, the scan
 * context and a duplicate hash handed in by the caller. The predicates and the key then read those
 * stored fields and need no further access to the disk. Separately, the classifier lists the
 * download folders and browser history stores that exist under the home folder, and classify
 * copies the store list into its result.
 */
#include "CorvaneCore/Files/DownloadClassifier.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>

#include "CorvaneCore/Files/LargeFileClassification.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/BrowserProfileLocations.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {
namespace {

// Display titles are the raw values; slugs are the short forms of group keys, never parsed back.
constexpr EnumTable<DownloadSourceApp, 5> kDownloadSourceAppSlugs{{{
    {DownloadSourceApp::finder, "finder"},
    {DownloadSourceApp::safari, "safari"},
    {DownloadSourceApp::chrome, "chrome"},
    {DownloadSourceApp::slack, "slack"},
    {DownloadSourceApp::unknown, "unknown"},
}}};

// Extension lists in the order they are tested; the first list holding the extension decides.
const std::vector<std::pair<DownloadFileType, std::vector<std::string_view>>>& fileTypeLists() {
    // Built once, on first use, and shared afterwards. Entries must be lower case and without a
    // dot, because fileType compares them whole with the lower-cased extension. No extension is in
    // two lists now; if one were added to a second list, the order of the lists would decide its
    // type.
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

// The Linux desktop's own installers: packages, bundles, store references and self-extracting
// installers, which a person runs once as they run a disk image there.
const std::vector<std::string_view>& linuxInstallerExtensions() {
    static const std::vector<std::string_view> extensions{"deb", "rpm", "appimage", "flatpakref", "snap", "run"};
    return extensions;
}

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

} // namespace

std::string_view toString(DownloadSourceApp source) { return kDownloadSourceAppNames.name(source); }
std::optional<DownloadSourceApp> parseDownloadSourceApp(std::string_view rawValue) {
    return kDownloadSourceAppNames.parse(rawValue);
}
std::string_view slug(DownloadSourceApp source) { return kDownloadSourceAppSlugs.name(source); }
std::string_view toString(DownloadFileType type) { return kDownloadFileTypeNames.name(type); }
std::optional<DownloadFileType> parseDownloadFileType(std::string_view rawValue) {
    return kDownloadFileTypeNames.parse(rawValue);
}
// Written as a list of exceptions, so a type added to the enum later needs review by default.
// Files of an unrecognised type (other) are among the exceptions.
bool requiresReview(DownloadFileType type) {
    return type != DownloadFileType::installer && type != DownloadFileType::application && type != DownloadFileType::other;
}
std::string_view toString(DownloadAgeBucket bucket) { return kDownloadAgeBucketNames.name(bucket); }
std::optional<DownloadAgeBucket> parseDownloadAgeBucket(std::string_view rawValue) {
    return kDownloadAgeBucketNames.parse(rawValue);
}
std::string_view toString(DownloadSizeBucket bucket) { return kDownloadSizeBucketNames.name(bucket); }
std::optional<DownloadSizeBucket> parseDownloadSizeBucket(std::string_view rawValue) {
    return kDownloadSizeBucketNames.parse(rawValue);
}

void to_json(Json& json, const DownloadHistoryStore& store) {
    json = Json{{"sourceApp", store.sourceApp},
                {"path", store.path},
                {"cleanupHandledByPrivacyModule", store.cleanupHandledByPrivacyModule}};
}

void from_json(const Json& json, DownloadHistoryStore& store) {
    // Decoded into a local value first, so that if a required member makes requireMember throw,
    // the caller's store keeps its old contents instead of being half overwritten.
    DownloadHistoryStore decoded;
    decoded.sourceApp = requireMember<DownloadSourceApp>(json, "sourceApp");
    decoded.path = requireMember<std::string>(json, "path");
    decoded.cleanupHandledByPrivacyModule = requireMember<bool>(json, "cleanupHandledByPrivacyModule");
    store = std::move(decoded);
}

// Differs from the raw name in one case only: the finder source under the freedesktop layout.
std::string_view title(DownloadSourceApp source, HomeLayoutKind layout) {
    if (layout == HomeLayoutKind::freedesktop && source == DownloadSourceApp::finder) return "Downloads folder";
    return toString(source);
}

// Files with equal source, type, age and size buckets share a key; a Chrome download's key begins
// "download:chrome:". Only the source goes through its slug, the other three parts being raw
// names, so renaming one of those changes the keys too.
std::string DownloadClassification::groupKey() const {
    return "download:" + std::string(slug(sourceApp)) + ":" + std::string(toString(fileType)) + ":" +
           std::string(toString(ageBucket)) + ":" + std::string(toString(sizeBucket));
}

std::string DownloadClassification::groupLabel() const {
    return std::string(toString(sourceApp)) + " " + std::string(toString(fileType)) + " downloads, " +
           std::string(toString(ageBucket)) + ", " + std::string(toString(sizeBucket));
}

// Takes three things together: an archive, a duplicate hash, and an installer-like word in the
// name. The words match anywhere, after ASCII lower-casing, so "MySetup-2.zip" qualifies through
// "setup", while "photos.zip" does not even with a hash. Only the presence of the hash is tested,
// not its value.
bool DownloadClassification::isLowRiskArchiveDuplicate() const {
    if (!isArchive() || !exactDuplicateHash) return false;
    const auto name = asciiLowercased(fileName);
    static constexpr std::array<std::string_view, 8> words{"install", "installer", "setup", "update",
                                                           "driver",  "package",   "pkg",   "release"};
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return contains(name, word); });
}

bool DownloadClassification::isLowRiskDefaultSuggestion() const {
    // Without a known exact duplicate nothing is suggested, not even an installer.
    if (!exactDuplicateHash) return false;
    return isInstaller() || isLowRiskArchiveDuplicate();
}

bool DownloadClassification::requiresReview() const {
    // An archive normally needs review, and the low-risk case lifts that. The corvane:: prefix is
    // needed because this member's name hides the free function that judges by type alone. An
    // installer without a hash therefore needs no review, yet is not suggested by default either.
    return !isLowRiskArchiveDuplicate() && corvane::requiresReview(fileType);
}

DownloadFileType DownloadClassifier::fileType(const std::filesystem::path& url) {
    // Under the macOS layout the Linux installer extensions are not consulted, so "tool.deb" comes
    // out as other here.
    return fileType(url, HomeLayoutKind::macOS);
}

DownloadFileType DownloadClassifier::fileType(const std::filesystem::path& url, HomeLayoutKind layout) {
    const auto extension = lowercasedPathExtension(url);
    // The Linux list is an addition, not a replacement: under freedesktop a "dmg" is still found
    // in the general lists below and counts as an installer.
    if (layout == HomeLayoutKind::freedesktop) {
        const auto& linux = linuxInstallerExtensions();
        if (std::find(linux.begin(), linux.end(), extension) != linux.end()) return DownloadFileType::installer;
    }
    for (const auto& [type, extensions] : fileTypeLists()) {
        if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) return type;
    }
    return DownloadFileType::other;
}

// Upper limits are exclusive and count seconds in whole days: 1, 7, 30 and 90 times 86,400. A file
// exactly one day old (86,400 s) is thus already in last7Days. A missing date gives unknown rather
// than a guess.
DownloadAgeBucket DownloadClassifier::ageBucket(std::optional<Date> date, Date now) {
    if (!date) return DownloadAgeBucket::unknown;
    const double age = std::chrono::duration<double>(now - *date).count();
    // A date in the future gives a negative age and lands in today. NaN has to be tested by name:
    // it fails every < comparison, so it would otherwise fall through to olderThan90Days.
    if (std::isnan(age) || age < 86'400) return DownloadAgeBucket::today;
    if (age < 604'800) return DownloadAgeBucket::last7Days;
    if (age < 2'592'000) return DownloadAgeBucket::last30Days;
    if (age < 7'776'000) return DownloadAgeBucket::last90Days;
    return DownloadAgeBucket::olderThan90Days;
}

// Limits are binary and exclusive: 1 MiB, 100 MiB, 1 GiB and 10 GiB. Exactly 1,048,576 bytes is
// small, one byte less is tiny, and so are zero and negative values.
DownloadSizeBucket DownloadClassifier::sizeBucket(std::int64_t bytes) {
    if (bytes < 1'048'576) return DownloadSizeBucket::tiny;
    if (bytes < 104'857'600) return DownloadSizeBucket::small;
    if (bytes < 1'073'741'824) return DownloadSizeBucket::medium;
    if (bytes < 10'737'418'240) return DownloadSizeBucket::large;
    return DownloadSizeBucket::huge;
}

std::vector<std::filesystem::path> DownloadClassifier::downloadedFileRoots(const ScanContext& context) const {
    auto places = context.homeLayout.userFolders(context.homeDirectory, UserFolder::downloads);
    places.push_back(context.homeDirectory / "Library/Application Support/Slack/storage");
    std::vector<std::filesystem::path> roots;
    for (const auto& root : places) {
        std::error_code error;
        // The error_code overload does not throw; a place that cannot be examined reads as absent
        // and is left out. The order of the candidates is kept, with the download folders first.
        if (std::filesystem::exists(root, error)) roots.push_back(root);
    }
    return roots;
}

std::vector<DownloadHistoryStore> DownloadClassifier::browserHistoryStores(const ScanContext& context) const {
    std::vector<std::pair<DownloadSourceApp, std::filesystem::path>> candidates{
        {DownloadSourceApp::safari, context.homeDirectory / "Library/Safari/Downloads.plist"}};
    // Chrome's history at every place the layout keeps its profiles (Mac first).
    for (const auto& root : browserProfileRoots(*browserProfileLocation("Google Chrome"), context.homeLayout,
                                                context.homeDirectory)) {
        // Only the profile folder named Default is looked at under each root.
        candidates.emplace_back(DownloadSourceApp::chrome, root / "Default/History");
    }
    candidates.emplace_back(DownloadSourceApp::slack, context.homeDirectory / "Library/Application Support/Slack/storage");
    std::vector<DownloadHistoryStore> stores;
    for (const auto& [source, location] : candidates) {
        std::error_code error;
        // Absent stores are dropped, as are those whose check fails, so one unreadable folder does
        // not stop the listing.
        if (!std::filesystem::exists(location, error)) continue;
        stores.push_back({source, FileSystemUtilities::pathRelativeToHome(location, context.homeDirectory), true});
    }
    // Sorted by the home-relative path, so the result does not depend on the order in which
    // candidates were gathered; equal paths keep that order.
    std::stable_sort(stores.begin(), stores.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return stores;
}

std::vector<std::string> DownloadClassifier::browserHistoryStorePaths(const ScanContext& context) const {
    std::vector<std::string> paths;
    // Looks the stores up on disk again at each call.
    for (const auto& store : browserHistoryStores(context)) paths.push_back(store.path);
    return paths;
}

// The first match wins, with the app folders tested before the download folders. Both sides of
// each comparison are lower-cased, so ASCII case is ignored. The Mac patterns are searched for
// anywhere in the path and so do not depend on the home folder or the layout.
DownloadSourceApp DownloadClassifier::sourceApp(const std::filesystem::path& url, const ScanContext& context) const {
    const auto path = asciiLowercased(FileSystemUtilities::standardizedPath(url).string());
    if (contains(path, "/library/application support/google/chrome/")) return DownloadSourceApp::chrome;
    if (const auto linuxProfiles =
            browserLinuxProfileRoot(*browserProfileLocation("Google Chrome"), context.homeLayout, context.homeDirectory)) {
        // The trailing slash limits the prefix test to files inside the folder: a root ending in
        // "google-chrome" must not claim a sibling such as "google-chrome-beta".
        const auto root = asciiLowercased(FileSystemUtilities::standardizedPath(*linuxProfiles).string() + "/");
        if (path.starts_with(root)) return DownloadSourceApp::chrome;
    }
    if (contains(path, "/library/application support/slack/") || contains(path, "com.tinyspeck.slackmacgap")) {
        return DownloadSourceApp::slack;
    }
    for (const auto& folder : context.homeLayout.userFolders(context.homeDirectory, UserFolder::downloads)) {
        const auto downloads = asciiLowercased(FileSystemUtilities::standardizedPath(folder).string());
        if (path.starts_with(downloads)) return DownloadSourceApp::finder;
    }
    return DownloadSourceApp::unknown;
}

DownloadClassification DownloadClassifier::classify(const FileMetadata& file, const ScanContext& context,
                                                    std::optional<std::string> exactDuplicateHash) const {
    // Checks the history stores on disk for each file. When classifying many files, call
    // browserHistoryStores once and pass the list to the overload below.
    return classify(file, context, std::move(exactDuplicateHash), browserHistoryStores(context));
}

DownloadClassification DownloadClassifier::classify(const FileMetadata& file, const ScanContext& context,
                                                    std::optional<std::string> exactDuplicateHash,
                                                    const std::vector<DownloadHistoryStore>& historyStores) const {
    DownloadClassification result;
    result.browserHistoryStores = historyStores;
    result.fileName = file.url.filename().string();
    result.sourceApp = sourceApp(file.url, context);
    result.fileType = fileType(file.url, context.homeLayout.kind());
    // Age is measured against the context's time, not the clock, so files classified with the same
    // context share one reference instant.
    result.ageBucket = ageBucket(file.contentModificationDate, context.now);
    // The bucket follows the allocated size, the space taken on disk, which can differ from the
    // file's logical length.
    result.sizeBucket = sizeBucket(file.allocatedSize);
    result.modifiedDate = file.contentModificationDate;
    result.exactDuplicateHash = std::move(exactDuplicateHash);
    // Taken from the list just copied, so the paths match the stores one for one and in the same
    // order.
    for (const auto& store : result.browserHistoryStores) result.browserHistoryStorePaths.push_back(store.path);
    return result;
}

} // namespace corvane
