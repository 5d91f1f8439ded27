#pragma once

// The presentation facts every Files-scan finding carries in its metadata (name, location,
// sizes, dates, preview kind, scan root), computed once here so the review screens never touch
// the file again. Pure functions over values; nothing reads the file system.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Files/FileScanScope.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/FileMetadata.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

enum class FilePreviewKind { image, video, audio, pdf, document, archive, installer, application, sourceCode, generic };

inline constexpr EnumTable<FilePreviewKind, 10> kFilePreviewKindNames{{{
    {FilePreviewKind::image, "image"},
    {FilePreviewKind::video, "video"},
    {FilePreviewKind::audio, "audio"},
    {FilePreviewKind::pdf, "pdf"},
    {FilePreviewKind::document, "document"},
    {FilePreviewKind::archive, "archive"},
    {FilePreviewKind::installer, "installer"},
    {FilePreviewKind::application, "application"},
    {FilePreviewKind::sourceCode, "sourceCode"},
    {FilePreviewKind::generic, "generic"},
}}};

std::string_view toString(FilePreviewKind kind);
std::optional<FilePreviewKind> parseFilePreviewKind(std::string_view rawValue);
const std::array<FilePreviewKind, 10>& allFilePreviewKinds();
CORVANE_JSON_ENUM(FilePreviewKind, kFilePreviewKindNames)

namespace FilePresentationMetadata {

FilePreviewKind previewKind(const std::filesystem::path& url);

// "fileName", "location", "path", "fileExtension", sizes, "previewKind", "previewSourcePath",
// "quickLookAvailable", "metadataSummary", dates and, for images, "thumbnailSourcePath". With a
// prefix every key becomes prefix + the key with its first letter upper-cased.
Metadata metadata(const FileMetadata& file, const std::filesystem::path& homeDirectory, std::string_view prefix = {});

// "scanScopeKind", "scanRootName" and "scanRootPath" of the root that holds the file; outside
// every root "unknown" and the file's parent folder, without a root name.
Metadata scopeMetadata(const std::filesystem::path& url, const FileScanScope& scope,
                       const std::filesystem::path& homeDirectory);

// "name,location,size,preview" plus the dates the file has.
std::string metadataSummary(const FileMetadata& file);

// Adds the entries of `extra` whose keys `target` does not hold yet.
void mergeKeepingExisting(Metadata& target, const Metadata& extra);

} // namespace FilePresentationMetadata

} // namespace corvane
