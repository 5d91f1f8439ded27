#pragma once

// Describes one large file in three coarse dimensions so large-file findings can be grouped and
// explained: its kind (by extension), its size bucket and how long ago it was last used. Reads
// nothing from disk; the buckets describe and never select.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/FileMetadata.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

enum class LargeFileKind { archive, document, image, video, audio, diskImage, sourceCode, application, other };

inline constexpr EnumTable<LargeFileKind, 9> kLargeFileKindNames{{{
    {LargeFileKind::archive, "archive"},
    {LargeFileKind::document, "document"},
    {LargeFileKind::image, "image"},
    {LargeFileKind::video, "video"},
    {LargeFileKind::audio, "audio"},
    {LargeFileKind::diskImage, "diskImage"},
    {LargeFileKind::sourceCode, "sourceCode"},
    {LargeFileKind::application, "application"},
    {LargeFileKind::other, "other"},
}}};

enum class LargeFileSizeBucket { megabytes50To100, megabytes100To500, megabytes500To1024, gigabytes1To10, gigabytes10Plus };

inline constexpr EnumTable<LargeFileSizeBucket, 5> kLargeFileSizeBucketNames{{{
    {LargeFileSizeBucket::megabytes50To100, "megabytes50To100"},
    {LargeFileSizeBucket::megabytes100To500, "megabytes100To500"},
    {LargeFileSizeBucket::megabytes500To1024, "megabytes500To1024"},
    {LargeFileSizeBucket::gigabytes1To10, "gigabytes1To10"},
    {LargeFileSizeBucket::gigabytes10Plus, "gigabytes10Plus"},
}}};

enum class LargeFileAccessBucket { last7Days, last30Days, last90Days, olderThan90Days, unknown };

inline constexpr EnumTable<LargeFileAccessBucket, 5> kLargeFileAccessBucketNames{{{
    {LargeFileAccessBucket::last7Days, "last7Days"},
    {LargeFileAccessBucket::last30Days, "last30Days"},
    {LargeFileAccessBucket::last90Days, "last90Days"},
    {LargeFileAccessBucket::olderThan90Days, "olderThan90Days"},
    {LargeFileAccessBucket::unknown, "unknown"},
}}};

std::string_view toString(LargeFileKind kind);
std::optional<LargeFileKind> parseLargeFileKind(std::string_view rawValue);
const std::array<LargeFileKind, 9>& allLargeFileKinds();
std::string_view toString(LargeFileSizeBucket bucket);
std::optional<LargeFileSizeBucket> parseLargeFileSizeBucket(std::string_view rawValue);
const std::array<LargeFileSizeBucket, 5>& allLargeFileSizeBuckets();
std::string_view toString(LargeFileAccessBucket bucket);
std::optional<LargeFileAccessBucket> parseLargeFileAccessBucket(std::string_view rawValue);
const std::array<LargeFileAccessBucket, 5>& allLargeFileAccessBuckets();

CORVANE_JSON_ENUM(LargeFileKind, kLargeFileKindNames)
CORVANE_JSON_ENUM(LargeFileSizeBucket, kLargeFileSizeBucketNames)
CORVANE_JSON_ENUM(LargeFileAccessBucket, kLargeFileAccessBucketNames)

struct LargeFileClassification {
    LargeFileKind kind = LargeFileKind::other;
    LargeFileSizeBucket sizeBucket = LargeFileSizeBucket::megabytes50To100;
    LargeFileAccessBucket accessBucket = LargeFileAccessBucket::unknown;
    // The access date, else the modification date.
    std::optional<Date> accessDate;
    std::optional<Date> creationDate;
    std::optional<Date> modificationDate;

    bool operator==(const LargeFileClassification&) const = default;

    // "large-file:<kind>:<size bucket>:<access bucket>".
    std::string groupKey() const;
};

struct LargeFileClassifier {
    LargeFileClassification classify(const FileMetadata& file, Date now) const;
    // By the last extension, lower-cased; whole extensions only (tif is "other").
    LargeFileKind kind(const std::filesystem::path& url) const;
    // Every size below 100 MiB is the lowest bucket.
    LargeFileSizeBucket sizeBucket(std::int64_t bytes) const;
    // Dates after `now` count as recent; no date is unknown.
    LargeFileAccessBucket accessBucket(std::optional<Date> date, Date now) const;
};

// The lower-cased text after the last "." of the last path component; empty when there is none.
std::string lowercasedPathExtension(const std::filesystem::path& url);

} // namespace corvane
