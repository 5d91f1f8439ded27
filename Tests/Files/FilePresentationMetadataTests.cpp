/*
 * Pins how a path or a FileMetadata record becomes display strings: a preview kind, a flat map of
 * file details, and a small map naming the scan root. The paths are made up, and the expected
 * values shorten the home folder to a tilde. Dates are fixed Unix seconds, so the expected UTC
 * text is exact.
 */
#include <gtest/gtest.h>

#include "CorvaneCore/Files/FilePresentationMetadata.hpp"

namespace corvane {
namespace {

const std::filesystem::path kHome = "/home/ann";

TEST(FilePresentationMetadata, PreviewKindsByExtension) {
    // Upper-case endings must match like lower-case ones. "Tool.app/" ends in a slash, so
    // std::filesystem gives it an empty filename(), yet the kind must still be application.
    const std::pair<const char*, FilePreviewKind> cases[] = {
        {"Photo.JPG", FilePreviewKind::image},          {"raw.dng", FilePreviewKind::image},
        {"notes.TXT", FilePreviewKind::document},       {"Makefile", FilePreviewKind::generic},
        {"data.csv", FilePreviewKind::generic},         {"Component.h", FilePreviewKind::sourceCode},
        {"setup.appinstaller", FilePreviewKind::installer}, {"a.tar.gz", FilePreviewKind::archive},
        {"Tool.app/", FilePreviewKind::application},    {"report.pdf", FilePreviewKind::pdf},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(FilePresentationMetadata::previewKind(kHome / name), kind) << name;
}

TEST(FilePresentationMetadata, DescribesAFile) {
    // The two sizes differ and the dates are one second apart, so swapped fields would fail. The
    // last date is absent, so it gets neither a key nor a place in the summary.
    FileMetadata photo{kHome / "Pictures/Trip/Beach.JPG", false, 8192, 5000, dateFromUnixSeconds(1'709'647'629),
                       dateFromUnixSeconds(1'709'647'630), std::nullopt};
    const Metadata expected{
        {"fileName", "Beach.JPG"},
        {"location", "~/Pictures/Trip"},
        {"path", "~/Pictures/Trip/Beach.JPG"},
        {"fileExtension", "jpg"},
        {"allocatedSizeBytes", "8192"},
        {"logicalSizeBytes", "5000"},
        {"previewKind", "image"},
        {"previewSourcePath", "~/Pictures/Trip/Beach.JPG"},
        {"quickLookAvailable", "true"},
        {"metadataSummary", "name,location,size,preview,creationDate,modifiedDate"},
        {"creationDate", "2024-03-05T14:07:09Z"},
        {"modifiedDate", "2024-03-05T14:07:10Z"},
        {"thumbnailSourcePath", "~/Pictures/Trip/Beach.JPG"},
    };
    EXPECT_EQ(FilePresentationMetadata::metadata(photo, kHome), expected);

    // Outside home the path stays absolute. Second 0 counts as a real date, while the missing
    // creation date reads "unknown" and drops out of the summary.
    FileMetadata film{"/media/usb/film.mkv", false, 1, 1, std::nullopt, std::nullopt, dateFromUnixSeconds(0)};
    auto metadata = FilePresentationMetadata::metadata(film, kHome, "recommendedKeep");
    EXPECT_EQ(metadata.at("recommendedKeepLocation"), "/media/usb");
    EXPECT_EQ(metadata.at("recommendedKeepCreationDate"), "unknown");
    EXPECT_EQ(metadata.at("recommendedKeepLastAccessed"), "1970-01-01T00:00:00Z");
    EXPECT_EQ(metadata.at("recommendedKeepMetadataSummary"), "name,location,size,preview,lastAccessed");
    EXPECT_FALSE(metadata.count("recommendedKeepThumbnailSourcePath"));
    // rfind from position 0 can only match at the start, so a result of 0 means the key begins
    // with the prefix.
    for (const auto& [key, value] : metadata) EXPECT_EQ(key.rfind("recommendedKeep", 0), 0u) << key;

    FileMetadata atHome{kHome / "todo", false, 1, 1, std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(FilePresentationMetadata::metadata(atHome, kHome).at("location"), "~");
    // at() throws on a missing key, so a file without an extension must still store an empty
    // string.
    EXPECT_EQ(FilePresentationMetadata::metadata(atHome, kHome).at("fileExtension"), "");
}

TEST(FilePresentationMetadata, NamesTheScanRoot) {
    const FileScanScope scope({FileScanRoot(kHome / "Documents", FileScanScopeKind::vellScanBalanced, std::string("Documents"))});
    EXPECT_EQ(FilePresentationMetadata::scopeMetadata(kHome / "Documents/a/b.txt", scope, kHome),
              (Metadata{{"scanScopeKind", "vellScanBalanced"}, {"scanRootName", "Documents"}, {"scanRootPath", "~/Documents"}}));
    // Outside the scope's root, the item's own path takes the place of the root path and no root
    // name is written.
    EXPECT_EQ(FilePresentationMetadata::scopeMetadata(kHome / "Downloads/x.dmg", scope, kHome),
              (Metadata{{"scanScopeKind", "unknown"}, {"scanRootPath", "~/Downloads"}}));
}

} // namespace
} // namespace corvane
