/*
 * Builds the string key/value metadata that describes one file and the scan root it belongs to.
 * The main builder derives a preview kind from the path's extension, shortens paths against the
 * home folder, and passes every key through one prefixing step, so several files can share a
 * single map without clashing. The scope builder adds the scan root under fixed keys, and a merge
 * helper joins maps without overwriting. Results depend on the arguments and a constant extension
 * table.
 */
#include "CorvaneCore/Files/FilePresentationMetadata.hpp"

#include <algorithm>
#include <vector>

#include "CorvaneCore/Files/LargeFileClassification.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {
namespace {

// One preview kind and the extensions that lead to it. Entries must be lower-case, because the
// lookup compares them with an already lowercased extension.
struct PreviewRow {
    FilePreviewKind kind;
    std::vector<std::string_view> extensions;
};

// No extension appears in two rows, so row order does not affect the result today. If one were
// ever listed twice, the earlier row would win.
const PreviewRow kPreviewRows[] = {
    {FilePreviewKind::image, {"jpg", "jpeg", "png", "heic", "gif", "tiff", "webp", "raw", "dng"}},
    {FilePreviewKind::video, {"mov", "mp4", "m4v", "avi", "mkv", "webm"}},
    {FilePreviewKind::audio, {"mp3", "m4a", "wav", "aiff", "flac"}},
    {FilePreviewKind::pdf, {"pdf"}},
    {FilePreviewKind::document, {"doc", "docx", "xls", "xlsx", "ppt", "pptx", "pages", "numbers", "key", "txt", "rtf"}},
    {FilePreviewKind::archive, {"zip", "rar", "7z", "tar", "gz", "bz2", "xz"}},
    {FilePreviewKind::installer, {"dmg", "pkg", "mpkg", "appinstaller"}},
    {FilePreviewKind::application, {"app"}},
    {FilePreviewKind::sourceCode,
     {"swift", "js", "ts", "py", "rb", "go", "rs", "java", "c", "cpp", "h", "json", "yaml", "yml"}},
};

// Joins prefix and key in camel case: "item" and "fileName" give "itemFileName". With a prefix the
// key must not be empty, since its first character is read.
std::string prefixedKey(std::string_view prefix, std::string_view key) {
    if (prefix.empty()) return std::string(key);
    std::string out(prefix);
    out += asciiUppercase(key.front());
    out.append(key.substr(1));
    return out;
}

// Trailing slashes are stripped first because parent_path() of "/a/b/" is "/a/b", the folder
// itself; stripped, it gives "/a". A bare "report.pdf" has no parent and yields ".".
std::filesystem::path parentFolder(const std::filesystem::path& url) {
    std::string text = url.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    auto parent = std::filesystem::path(text).parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

// Without the stripping, "/a/b/" would have an empty filename. The root "/" still has none, so its
// own text is returned.
std::string lastComponent(const std::filesystem::path& url) {
    std::string text = url.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    auto name = std::filesystem::path(text).filename().string();
    return name.empty() ? text : name;
}

} // namespace

std::string_view toString(FilePreviewKind kind) { return kFilePreviewKindNames.name(kind); }
std::optional<FilePreviewKind> parseFilePreviewKind(std::string_view rawValue) {
    return kFilePreviewKindNames.parse(rawValue);
}
// The static local is built on the first call and lives until the program ends, so the returned
// reference stays valid.
const std::array<FilePreviewKind, 10>& allFilePreviewKinds() {
    static const auto cases = kFilePreviewKindNames.allCases();
    return cases;
}

namespace FilePresentationMetadata {

FilePreviewKind previewKind(const std::filesystem::path& url) {
    const std::string extension = lowercasedPathExtension(url);
    if (extension.empty()) return FilePreviewKind::generic;
    for (const auto& row : kPreviewRows) {
        if (std::find(row.extensions.begin(), row.extensions.end(), extension) != row.extensions.end()) return row.kind;
    }
    return FilePreviewKind::generic;
}

std::string metadataSummary(const FileMetadata& file) {
    std::string summary = "name,location,size,preview";
    if (file.contentCreationDate) summary += ",creationDate";
    if (file.contentModificationDate) summary += ",modifiedDate";
    if (file.contentAccessDate) summary += ",lastAccessed";
    return summary;
}

// The creation date key is present even without a date, as "unknown", while the modified and
// last-accessed keys are left out when their dates are missing. The summary lists only dates that
// exist, so it tells a real creation date from the placeholder.
Metadata metadata(const FileMetadata& file, const std::filesystem::path& homeDirectory, std::string_view prefix) {
    const std::string path = FileSystemUtilities::pathRelativeToHome(file.url, homeDirectory);
    const FilePreviewKind kind = previewKind(file.url);
    Metadata out;
    auto set = [&](std::string_view key, std::string value) { out[prefixedKey(prefix, key)] = std::move(value); };
    set("fileName", lastComponent(file.url));
    set("location", FileSystemUtilities::pathRelativeToHome(parentFolder(file.url), homeDirectory));
    set("path", path);
    set("fileExtension", lowercasedPathExtension(file.url));
    set("allocatedSizeBytes", std::to_string(file.allocatedSize));
    set("logicalSizeBytes", std::to_string(file.logicalSize));
    set("previewKind", std::string(toString(kind)));
    set("previewSourcePath", path);
    set("quickLookAvailable", "true");
    set("metadataSummary", metadataSummary(file));
    set("creationDate", file.contentCreationDate ? formatISO8601(*file.contentCreationDate) : "unknown");
    if (file.contentModificationDate) set("modifiedDate", formatISO8601(*file.contentModificationDate));
    if (file.contentAccessDate) set("lastAccessed", formatISO8601(*file.contentAccessDate));
    if (kind == FilePreviewKind::image) set("thumbnailSourcePath", path);
    return out;
}

// These keys take no prefix, unlike those of metadata().
Metadata scopeMetadata(const std::filesystem::path& url, const FileScanScope& scope,
                       const std::filesystem::path& homeDirectory) {
    Metadata out;
    if (auto root = scope.root(url)) {
        out["scanScopeKind"] = std::string(toString(root->kind));
        out["scanRootName"] = root->displayName;
        out["scanRootPath"] = FileSystemUtilities::pathRelativeToHome(root->url, homeDirectory);
    } else {
        out["scanScopeKind"] = "unknown";
        out["scanRootPath"] = FileSystemUtilities::pathRelativeToHome(parentFolder(url), homeDirectory);
    }
    return out;
}

// emplace leaves a key that is already present untouched, so on a clash the value in target wins.
void mergeKeepingExisting(Metadata& target, const Metadata& extra) {
    for (const auto& [key, value] : extra) target.emplace(key, value);
}

} // namespace FilePresentationMetadata
} // namespace corvane
