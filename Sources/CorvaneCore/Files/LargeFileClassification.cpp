#include "CorvaneCore/Files/LargeFileClassification.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "CorvaneCore/Foundation/AsciiText.hpp"

namespace corvane {
namespace {

struct KindRow {
    LargeFileKind kind;
    std::vector<std::string_view> extensions;
};

const KindRow kKindRows[] = {
    {LargeFileKind::archive, {"zip", "rar", "7z", "tar", "gz", "bz2", "xz"}},
    {LargeFileKind::document, {"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "pages", "numbers", "key", "rtf", "txt"}},
    {LargeFileKind::image, {"jpg", "jpeg", "png", "heic", "gif", "tiff", "webp"}},
    {LargeFileKind::video, {"mov", "mp4", "m4v", "avi", "mkv", "webm"}},
    {LargeFileKind::audio, {"mp3", "m4a", "wav", "aiff", "flac"}},
    {LargeFileKind::diskImage, {"dmg", "iso", "sparsebundle"}},
    {LargeFileKind::sourceCode,
     {"swift", "js", "ts", "py", "rb", "go", "rs", "java", "c", "cpp", "h", "json", "yaml", "yml"}},
    {LargeFileKind::application, {"app"}},
};

constexpr std::int64_t kMiB = 1'048'576;

} // namespace

std::string_view toString(LargeFileKind kind) { return kLargeFileKindNames.name(kind); }
std::optional<LargeFileKind> parseLargeFileKind(std::string_view rawValue) { return kLargeFileKindNames.parse(rawValue); }
const std::array<LargeFileKind, 9>& allLargeFileKinds() {
    static const auto cases = kLargeFileKindNames.allCases();
    return cases;
}
std::string_view toString(LargeFileSizeBucket bucket) { return kLargeFileSizeBucketNames.name(bucket); }
std::optional<LargeFileSizeBucket> parseLargeFileSizeBucket(std::string_view rawValue) {
    return kLargeFileSizeBucketNames.parse(rawValue);
}
const std::array<LargeFileSizeBucket, 5>& allLargeFileSizeBuckets() {
    static const auto cases = kLargeFileSizeBucketNames.allCases();
    return cases;
}
std::string_view toString(LargeFileAccessBucket bucket) { return kLargeFileAccessBucketNames.name(bucket); }
std::optional<LargeFileAccessBucket> parseLargeFileAccessBucket(std::string_view rawValue) {
    return kLargeFileAccessBucketNames.parse(rawValue);
}
const std::array<LargeFileAccessBucket, 5>& allLargeFileAccessBuckets() {
    static const auto cases = kLargeFileAccessBucketNames.allCases();
    return cases;
}

std::string lowercasedPathExtension(const std::filesystem::path& url) {
    // std::filesystem's rule, read straight from the text: called for every indexed file, so no
    // path (and its list of components) is built. Trailing "/" are ignored; a name that is "." or
    // "..", or whose only dot leads it, has none.
    std::string_view text = url.native();
    while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
    const std::string_view name = text.substr(text.rfind('/') + 1);
    if (name.size() <= 2 && name.starts_with('.')) return {};
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string extension(name.substr(dot + 1));
    for (char& c : extension) c = asciiLowercase(c);
    return extension;
}

std::string LargeFileClassification::groupKey() const {
    return "large-file:" + std::string(toString(kind)) + ":" + std::string(toString(sizeBucket)) + ":" +
           std::string(toString(accessBucket));
}

LargeFileKind LargeFileClassifier::kind(const std::filesystem::path& url) const {
    const std::string extension = lowercasedPathExtension(url);
    if (extension.empty()) return LargeFileKind::other;
    for (const auto& row : kKindRows) {
        if (std::find(row.extensions.begin(), row.extensions.end(), extension) != row.extensions.end()) return row.kind;
    }
    return LargeFileKind::other;
}

LargeFileSizeBucket LargeFileClassifier::sizeBucket(std::int64_t bytes) const {
    if (bytes < 100 * kMiB) return LargeFileSizeBucket::megabytes50To100;
    if (bytes < 500 * kMiB) return LargeFileSizeBucket::megabytes100To500;
    if (bytes < 1024 * kMiB) return LargeFileSizeBucket::megabytes500To1024;
    if (bytes < 10 * 1024 * kMiB) return LargeFileSizeBucket::gigabytes1To10;
    return LargeFileSizeBucket::gigabytes10Plus;
}

LargeFileAccessBucket LargeFileClassifier::accessBucket(std::optional<Date> date, Date now) const {
    if (!date) return LargeFileAccessBucket::unknown;
    const double age = std::chrono::duration<double>(now - *date).count();
    if (std::isnan(age) || age < 604'800) return LargeFileAccessBucket::last7Days;
    if (age < 2'592'000) return LargeFileAccessBucket::last30Days;
    if (age < 7'776'000) return LargeFileAccessBucket::last90Days;
    return LargeFileAccessBucket::olderThan90Days;
}

LargeFileClassification LargeFileClassifier::classify(const FileMetadata& file, Date now) const {
    LargeFileClassification result;
    result.accessDate = file.contentAccessDate ? file.contentAccessDate : file.contentModificationDate;
    result.kind = kind(file.url);
    result.sizeBucket = sizeBucket(file.allocatedSize);
    result.accessBucket = accessBucket(result.accessDate, now);
    result.creationDate = file.contentCreationDate;
    result.modificationDate = file.contentModificationDate;
    return result;
}

} // namespace corvane
