/*
 * Checks how a path, a size and a date become a large file's kind, size bucket and access bucket,
 * and how these join into one group key. The first tests take each part alone through tables of
 * inputs and expected results; the last hands whole FileMetadata records to classify and reads the
 * combined answer. Ages are measured from the constant kNow, which is passed in, so results don't
 * shift with the clock.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Files/LargeFileClassification.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"

namespace corvane {
namespace {

// Held in 64 bits because products below outgrow 32: 2048 * MiB is 2,147,483,648, one more than a
// 32-bit int holds.
constexpr std::int64_t MiB = 1'048'576;
const Date kNow = dateFromUnixSeconds(1'735'689'600);

// Days may be fractional or negative: daysAgo(-1.0 / 24) subtracts minus 3,600 seconds and so
// gives a moment one hour after kNow.
Date daysAgo(double days) {
    return kNow - std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(days * 86'400));
}

TEST(LargeFileClassifier, KindsByLastWholeExtension) {
    const LargeFileClassifier classifier;
    // Only the text after the last dot counts, in either case: backup.tar.gz is judged by gz. It
    // must match as a whole, so tif and jpe fall to other, as do names without an extension.
    const std::pair<const char*, LargeFileKind> cases[] = {
        {"/x/Movie.MKV", LargeFileKind::video},          {"/x/notes.TXT", LargeFileKind::document},
        {"/x/Backup.sparsebundle", LargeFileKind::diskImage}, {"/x/Makefile", LargeFileKind::other},
        {"/x/Tool.app", LargeFileKind::application},     {"/x/backup.tar.gz", LargeFileKind::archive},
        {"/x/scan.tif", LargeFileKind::other},           {"/x/photo.jpe", LargeFileKind::other},
        {"/x/photo.webp", LargeFileKind::image},         {"/x/song.flac", LargeFileKind::audio},
        {"/x/setup.iso", LargeFileKind::diskImage},      {"/x/main.rs", LargeFileKind::sourceCode},
        {"/x/config.yml", LargeFileKind::sourceCode},    {"/x/trailing.", LargeFileKind::other},
    };
    for (const auto& [path, kind] : cases) EXPECT_EQ(classifier.kind(path), kind) << path;
}

// The extension is read from the text without building a path; it must still follow the
// standard library's rule for every shape of name, dotted folders and trailing slashes included.
TEST(LargeFileClassifier, PathExtensionFollowsTheStandardRule) {
    const std::pair<const char*, const char*> cases[] = {
        {"/x/Movie.MKV", "mkv"},     {"/x/backup.tar.GZ", "gz"}, {"/x/.profile", ""},     {"/x/.", ""},
        {"/x/..", ""},               {"/x/..x", "x"},           {"/x/.a.b", "b"},        {"/x/trailing.", ""},
        {"/x/Tool.App/", "app"},     {"/x/Tool.app//", "app"},  {"/x.d/Makefile", ""},   {"/", ""},
        {"", ""},                    {"name.JPG", "jpg"},       {"/x/a b.Tar", "tar"},   {"//", ""},
    };
    for (const auto& [path, extension] : cases) {
        EXPECT_EQ(lowercasedPathExtension(path), extension) << path;
        // std::filesystem::path sees an empty file name after a trailing slash, so Tool.app/ would
        // have no extension. The slashes come off first; stopping at one character keeps the root,
        // and // ends as /.
        std::string text = path;
        while (text.size() > 1 && text.back() == '/') text.pop_back();
        std::string reference = std::filesystem::path(text).extension().string();
        if (!reference.empty()) reference.erase(0, 1);
        EXPECT_EQ(lowercasedPathExtension(path), asciiLowercased(reference)) << path;
    }
}

TEST(LargeFileClassifier, SizeBucketsIncludeTheirLowerBound) {
    const LargeFileClassifier classifier;
    // A limit belongs to the bucket above it: 100 * MiB - 1 is still in the lowest, 100 * MiB in
    // the next. The lowest also takes sizes under the 50 in its name, such as 10 MiB.
    const std::pair<std::int64_t, LargeFileSizeBucket> cases[] = {
        {10 * MiB, LargeFileSizeBucket::megabytes50To100},        {60 * MiB, LargeFileSizeBucket::megabytes50To100},
        {100 * MiB - 1, LargeFileSizeBucket::megabytes50To100},   {100 * MiB, LargeFileSizeBucket::megabytes100To500},
        {500 * MiB, LargeFileSizeBucket::megabytes500To1024},     {1024 * MiB - 1, LargeFileSizeBucket::megabytes500To1024},
        {1024 * MiB, LargeFileSizeBucket::gigabytes1To10},        {10 * 1024 * MiB - 1, LargeFileSizeBucket::gigabytes1To10},
        {10 * 1024 * MiB, LargeFileSizeBucket::gigabytes10Plus},
    };
    for (const auto& [bytes, bucket] : cases) EXPECT_EQ(classifier.sizeBucket(bytes), bucket) << bytes;
}

TEST(LargeFileClassifier, AccessBuckets) {
    const LargeFileClassifier classifier;
    // Here too a limit belongs to the next bucket: exactly 7 days is last30Days, exactly 90 is
    // olderThan90Days. A date one hour in the future counts as recent.
    const std::pair<std::optional<Date>, LargeFileAccessBucket> cases[] = {
        {std::nullopt, LargeFileAccessBucket::unknown},
        {daysAgo(3), LargeFileAccessBucket::last7Days},
        {daysAgo(-1.0 / 24), LargeFileAccessBucket::last7Days},
        {daysAgo(7), LargeFileAccessBucket::last30Days},
        {daysAgo(45), LargeFileAccessBucket::last90Days},
        {daysAgo(90), LargeFileAccessBucket::olderThan90Days},
        {daysAgo(200), LargeFileAccessBucket::olderThan90Days},
    };
    for (const auto& [date, bucket] : cases) EXPECT_EQ(classifier.accessBucket(date, kNow), bucket);
}

TEST(LargeFileClassifier, ClassifiesWithModificationDateFallback) {
    const LargeFileClassifier classifier;
    // An access date wins over a modification date. Both 180 and 300 days give olderThan90Days, so
    // the key can't show which was used; the accessDate check does.
    FileMetadata film{"/x/film.mov", false, 2048 * MiB, 2048 * MiB, daysAgo(400), daysAgo(300), daysAgo(180)};
    auto classification = classifier.classify(film, kNow);
    EXPECT_EQ(classification.groupKey(), "large-file:video:gigabytes1To10:olderThan90Days");
    EXPECT_EQ(classification.accessDate, daysAgo(180));
    EXPECT_EQ(classification.creationDate, daysAgo(400));
    EXPECT_EQ(classification.modificationDate, daysAgo(300));

    // Without an access date the modification date takes its place, for the bucket (40 days is
    // last90Days) and in accessDate itself.
    FileMetadata archive{"/x/a.zip", false, 700 * MiB, 700 * MiB, std::nullopt, daysAgo(40), std::nullopt};
    classification = classifier.classify(archive, kNow);
    EXPECT_EQ(classification.groupKey(), "large-file:archive:megabytes500To1024:last90Days");
    EXPECT_EQ(classification.accessDate, daysAgo(40));

    FileMetadata undated{"/x/blob", false, 60 * MiB, 60 * MiB, std::nullopt, std::nullopt, std::nullopt};
    classification = classifier.classify(undated, kNow);
    EXPECT_EQ(classification.accessBucket, LargeFileAccessBucket::unknown);
    EXPECT_FALSE(classification.accessDate.has_value());

    // Parsing and JSON must use the same bucket names as the group key.
    EXPECT_EQ(parseLargeFileSizeBucket("gigabytes10Plus"), LargeFileSizeBucket::gigabytes10Plus);
    EXPECT_EQ(allLargeFileKinds().back(), LargeFileKind::other);
    EXPECT_EQ(Json(LargeFileAccessBucket::olderThan90Days), "olderThan90Days");
}

} // namespace
} // namespace corvane
