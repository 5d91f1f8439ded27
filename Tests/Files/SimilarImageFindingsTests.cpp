/*
 * Draws small images from 64-bit patterns, so the hash distance between two files is known
 * beforehand, and follows them through hashing, grouping and the findings made from each group. In
 * a group one image is kept and the others become findings, less those that settings ignore or a
 * limit cuts off. The fixture gives every test its own temporary home, with a scan context built
 * on it. Most tests call the scanner's steps directly with a list of files; the last runs a whole
 * scan to see that findings and the limit's notice reach the result.
 */
#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <mutex>

#include "CorvaneCore/Files/FileScanner.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Imaging/PerceptualHash.hpp"
#include "FilesTestSupport.hpp"
#include "Review/ReviewTestImages.hpp"

namespace corvane {
namespace {

using testing::TempDir;

// A base pattern whose 8 × 8 blocks give the average hash bit for bit (white blocks set).
constexpr std::uint64_t kPattern = 0x0F0F'3C3C'F0F0'C3C3ULL;

// Gives a pattern exactly `bits` bits away, for 0 to 64. The positions go 0, 7, 14 and so on,
// modulo 64; as 7 and 64 share no factor, none comes up twice within 64 steps, which would undo an
// earlier flip.
std::uint64_t flipped(std::uint64_t pattern, int bits) {
    for (int bit = 0; bit < bits; ++bit) pattern ^= std::uint64_t{1} << (bit * 7 % 64);
    return pattern;
}

class SimilarImageFindingsTest : public ::testing::Test {
protected:
    TempDir home;
    CorvaneSettings settings;
    // Built from home's path, so home must stay declared above it: members are initialised in
    // declaration order.
    ScanContext context = testing::scanContextFor(home.path());
    FileScanner scanner;

    // An image of `side` × `side` pixels drawn in 8 × 8 blocks after `pattern`.
    FileMetadata image(const std::string& relative, std::uint64_t pattern, int side = 64) {
        std::filesystem::create_directories((home / relative).parent_path());
        testing::writeImage(home, relative, side, side, [&](int x, int y) {
            // Scales a pixel to its block, row first. With side 128 a block is 16 pixels wide, so
            // pixel (127, 16) is column 7 of row 1, bit 15. Sides that are multiples of 8 give
            // equal blocks.
            const int bit = (y * 8 / side) * 8 + (x * 8 / side);
            return ((pattern >> bit) & 1U) != 0;
        });
        // Read after the image is written, so that sizes and dates are those of the finished file.
        auto metadata = FileSystemUtilities::metadata(home / relative);
        EXPECT_TRUE(metadata.has_value());
        return *metadata;
    }

    FileScanScope scope() const { return FileScanScope::homeFolder(context); }
};

TEST_F(SimilarImageFindingsTest, EveryImageTypeHashesToItsPattern) {
    // Lossy formats may blur a block edge, never by more than a bit or two on this picture.
    for (const char* name : {"a.png", "a.jpg", "a.JPEG", "a.heic", "a.tiff", "a.gif"}) {
        const auto file = image(std::string("Pictures/") + name, kPattern, 128);
        const auto hash = perceptualHash(file.url);
        ASSERT_TRUE(hash.has_value()) << name;
        // The bits set in the XOR are those in which the two hashes differ.
        EXPECT_LE(std::bitset<64>(*hash ^ kPattern).count(), 2u) << name;
    }
    // PNG is lossless, so here the hash must be exact.
    EXPECT_EQ(perceptualHash(home / "Pictures/a.png"), kPattern);
}

TEST_F(SimilarImageFindingsTest, CloseImagesGroupAndOnlyTheOthersBecomeFindings) {
    // Three bits from a-small.png, well within the threshold of 8, and with four times its pixels:
    // the two group, and this one is kept although its path sorts second.
    const auto kept = image("Pictures/b-large.png", flipped(kPattern, 3), 128);
    const auto other = image("Pictures/a-small.png", kPattern);
    image("Pictures/c-unrelated.png", ~kPattern);
    // Nine bits from c-unrelated.png, one past the threshold, and 55 or more from the first two
    // images. Neither it nor c-unrelated.png may join a group.
    image("Pictures/d-nine-bits.png", flipped(~kPattern, 9));
    home.write("Pictures/damaged.jpg", "not an image");

    const auto files = FileSystemUtilities::recursivelyEnumerateFiles(home / "Pictures", 4);
    const auto batch = scanner.similarImageCandidates(files, context, scope(), settings, std::nullopt);
    ASSERT_EQ(batch.candidates.size(), 1u);
    EXPECT_FALSE(batch.limitReached);
    const auto& finding = batch.candidates[0];
    EXPECT_EQ(finding.path, "~/Pictures/a-small.png");
    EXPECT_EQ(finding.kind, CandidateKind::similarImage);
    EXPECT_EQ(finding.module, CorvaneModule::files);
    EXPECT_EQ(finding.sizeBytes, other.allocatedSize);
    EXPECT_EQ(finding.safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(finding.behavior, RemovalBehavior::moveToTrash);
    EXPECT_EQ(finding.reason, "This image is visually similar to another image by perceptual hash and metadata. Review before removal.");

    const auto& m = finding.metadata;
    // The group opens with the first path, a-small.png.
    EXPECT_EQ(m.at("perceptualHash"), similarImageGroupKey(kPattern).substr(14));
    // The group key is the text similar-image: followed by the hash; substr(14) above cuts off
    // that prefix.
    EXPECT_EQ(finding.groupKey(), similarImageGroupKey(kPattern));
    EXPECT_EQ(m.at("groupCount"), "2");
    // Counts the group's findings, so the kept image is left out; groupCount and groupTotalBytes
    // include it.
    EXPECT_EQ(m.at("groupSelectedCount"), "1");
    EXPECT_EQ(m.at("groupTotalBytes"), std::to_string(kept.allocatedSize + other.allocatedSize));
    EXPECT_EQ(m.at("recommendedKeep"), "false");
    EXPECT_EQ(m.at("similarityAlgorithm"), "average-hash-plus-metadata");
    EXPECT_EQ(m.at("similarityHashDistanceThreshold"), "8");
    EXPECT_EQ(m.at("imageWidth"), "64");
    EXPECT_EQ(m.at("imagePixelCount"), "4096");
    // The creation date adds one point, and not every file system records it.
    EXPECT_EQ(m.at("metadataCompletenessScore"), other.contentCreationDate ? "7" : "6");
    EXPECT_EQ(m.at("thumbnailSourcePath"), "~/Pictures/a-small.png");
    EXPECT_EQ(m.at("photosLibrary"), "false");
    EXPECT_EQ(m.at("photosRemovalWorkflow"), "file-trash-or-permanent-delete");
    EXPECT_EQ(m.at("directFileRemovalBlocked"), "false");
    EXPECT_EQ(m.at("recommendedKeepPath"), "~/Pictures/b-large.png");
    EXPECT_EQ(m.at("recommendedKeepName"), "b-large.png");
    EXPECT_EQ(m.at("recommendedKeepImageWidth"), "128");
    // rfind from position 0 tests only the start of the text, leaving the later reasons open.
    EXPECT_EQ(m.at("recommendedKeepReasons").rfind("highest resolution candidate,", 0), 0u);
    EXPECT_EQ(m.count("photosAssetIdentifier"), 0u);
    EXPECT_EQ(m.at("stableKey"), finding.stableKey());
    // Presentation and scope facts come along, without replacing the image's own keys.
    EXPECT_EQ(m.at("fileName"), "a-small.png");
    EXPECT_EQ(m.at("scanScopeKind"), "homeFolder");
    EXPECT_EQ(m.at("sharpnessScore"), "0"); // block edges fall between the sampled pixels
}

TEST_F(SimilarImageFindingsTest, DamagedImagesHaveNoHashAndNeverLookAlike) {
    // Cut inside the pixel data: a lenient decoder would fill the rest with black.
    home.mkdir("Pictures");
    const auto whole = testing::writeImage(home, "Pictures/whole.png", 256, 256,
                                           [](int x, int y) { return (x * 7919 + y * 104729) % 13 < 6; });
    std::string bytes;
    {
        std::ifstream in(whole, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The two cuts differ by 7 bytes. If the lost part were filled in, both would decode to nearly
    // the same picture and form a false group.
    home.write("Pictures/cut-1.png", bytes.substr(0, bytes.size() / 2));
    home.write("Pictures/cut-2.png", bytes.substr(0, bytes.size() / 2 + 7));
    home.write("Pictures/text.jpg", "not an image");
    for (const char* name : {"cut-1.png", "cut-2.png", "text.jpg"}) {
        EXPECT_FALSE(perceptualHash(home / "Pictures" / name).has_value()) << name;
    }
    const auto files = FileSystemUtilities::recursivelyEnumerateFiles(home / "Pictures", 2);
    // Only whole.png has a hash, and one image alone makes no group.
    EXPECT_TRUE(scanner.similarImageGroups(files).empty());
}

TEST_F(SimilarImageFindingsTest, PhotosLibraryImagesAreFindingsTheLibraryMustRemove) {
    image("Pictures/Photos Library.photoslibrary/originals/a.png", kPattern);
    // The same pattern at 96 pixels a side has more pixels than a.png, so b.png is kept and a.png
    // is the finding.
    image("Pictures/Photos Library.photoslibrary/originals/b.png", kPattern, 96);
    const auto files = FileSystemUtilities::recursivelyEnumerateFiles(home / "Pictures", 6);
    const auto batch = scanner.similarImageCandidates(files, context, scope(), settings, std::nullopt);
    ASSERT_EQ(batch.candidates.size(), 1u);
    const auto& finding = batch.candidates[0];
    EXPECT_EQ(finding.displayName, "a.png");
    EXPECT_EQ(finding.behavior, RemovalBehavior::unsupported);
    EXPECT_EQ(finding.reason, "This image is visually similar to another image and belongs to a Photos library. Use the "
                              "Photos Recently Deleted workflow after review.");
    EXPECT_EQ(finding.metadata.at("photosLibrary"), "true");
    EXPECT_EQ(finding.metadata.at("directFileRemovalBlocked"), "true");
    EXPECT_EQ(finding.metadata.at("photosRemovalWorkflow"), "photos-recently-deleted");
    EXPECT_EQ(finding.metadata.at("photosAssetIdentifier"),
              SimilarImageAnalyzer::assetIdentifier(home / "Pictures/Photos Library.photoslibrary/originals/a.png"));
}

TEST_F(SimilarImageFindingsTest, IgnoredKeysLimitsAndCancellation) {
    std::vector<FileMetadata> files{
        image("Pictures/a.png", kPattern),
        image("Pictures/b.png", flipped(kPattern, 2)),
        image("Pictures/c.png", flipped(kPattern, 4), 128),
    };
    // c.png has the most pixels and is kept; a.png and b.png are findings.
    auto all = scanner.similarImageCandidates(files, context, scope(), settings, std::nullopt);
    ASSERT_EQ(all.candidates.size(), 2u);
    EXPECT_EQ(all.candidates[0].displayName, "a.png");
    EXPECT_EQ(all.candidates[1].displayName, "b.png");
    EXPECT_EQ(all.candidates[0].metadata.at("groupSelectedCount"), "2");

    struct Case {
        std::optional<int> limit;
        std::size_t findings;
        bool limitReached;
    };
    // The limit counts as reached only when it leaves a finding out. There are two findings, so a
    // limit of 2 takes both and reports false, while 0 returns nothing and still reports true.
    for (const auto& [limit, findings, limitReached] : {Case{0, 0, true}, Case{1, 1, true}, Case{2, 2, false}}) {
        const auto batch = scanner.similarImageCandidates(files, context, scope(), settings, limit);
        EXPECT_EQ(batch.candidates.size(), findings) << *limit;
        EXPECT_EQ(batch.limitReached, limitReached) << *limit;
    }

    CorvaneSettings ignoring = settings;
    // A candidate key removes that one finding; b.png from the same group stays.
    ignoring.ignoredCandidateKeys.insert(all.candidates[0].stableKey());
    auto withoutA = scanner.similarImageCandidates(files, context, scope(), ignoring, std::nullopt);
    ASSERT_EQ(withoutA.candidates.size(), 1u);
    EXPECT_EQ(withoutA.candidates[0].displayName, "b.png");

    // With the group ignored no finding is left to cut off, so even a limit of 0 is not reported
    // as reached. Ignored findings must be dropped before the limit is applied.
    ignoring.ignoredGroupKeys.insert(similarImageGroupKey(kPattern));
    EXPECT_TRUE(scanner.similarImageCandidates(files, context, scope(), ignoring, 0).candidates.empty());
    EXPECT_FALSE(scanner.similarImageCandidates(files, context, scope(), ignoring, 0).limitReached);

    context.cancellationToken = std::make_shared<ScanCancellationToken>();
    context.cancellationToken->cancel();
    EXPECT_TRUE(scanner.similarImageCandidates(files, context, scope(), settings, std::nullopt).candidates.empty());
}

TEST_F(SimilarImageFindingsTest, GroupsDoNotDependOnHashingOrderAndProgressCountsEveryImage) {
    // Chains through a middle image: a–b and b–c close, a–c far. Path order decides.
    const std::uint64_t a = kPattern;
    const std::uint64_t b = a ^ 0xFFULL;          // 8 bits from a
    const std::uint64_t c = b ^ 0xFF00ULL;        // 8 bits from b, 16 from a
    std::vector<FileMetadata> files{image("Pictures/1.png", a), image("Pictures/2.png", b), image("Pictures/3.png", c)};
    // Each differs from ~kPattern in one bit of its own, so any two are 2 bits apart. They are at
    // least 47 bits from the three images above and form a second group.
    for (int i = 0; i < 30; ++i) files.push_back(image("Pictures/x" + std::to_string(i) + ".png", ~kPattern ^ (std::uint64_t{1} << i)));

    std::mutex mutex;
    std::vector<int> counts;
    const auto groups = scanner.similarImageGroups(files, nullptr, [&](int n, int total, const std::optional<std::string>& path) {
        // Guards counts in case progress is reported from several hashing threads.
        std::lock_guard lock(mutex);
        EXPECT_EQ(total, 33);
        EXPECT_TRUE(path.has_value());
        counts.push_back(n);
    });
    // Each of the first ten images is reported, then 20, then the last; 30 is passed over. The
    // exact comparison also requires the calls to come in rising order.
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 33}));
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_EQ(groups[0].files.size(), 3u);
    // The group carries the hash of its first file by path. 3.png is 16 bits from it and belongs
    // only through 2.png.
    EXPECT_EQ(groups[0].perceptualHash, a);
    EXPECT_EQ(groups[0].files[2].url, home / "Pictures/3.png");
    EXPECT_EQ(groups[1].files.size(), 30u);
    for (int run = 0; run < 3; ++run) EXPECT_EQ(scanner.similarImageGroups(files), groups);
}

TEST_F(SimilarImageFindingsTest, WholeScanReportsFindingsAndTheirLimit) {
    image("Pictures/a.png", kPattern);
    image("Pictures/b.png", kPattern, 96);
    image("Pictures/c.png", kPattern, 80);
    FileScanOptions options;
    // b.png has the most pixels and is kept, which leaves a.png and c.png as findings. A maximum
    // of 1 keeps the first and must add an issue saying so.
    options.maximumSimilarImageCandidates = 1;
    const auto result = scanner.scan(context, FileScanScope::selectedFolders({home / "Pictures"}), settings, options);
    std::vector<std::string> similar;
    // A whole scan can give other kinds of candidate too, so only similar images are compared.
    for (const auto& candidate : result.candidates) {
        if (candidate.kind == CandidateKind::similarImage) similar.push_back(candidate.displayName);
    }
    EXPECT_EQ(similar, (std::vector<std::string>{"a.png"}));
    ASSERT_FALSE(result.issues.empty());
    EXPECT_NE(result.issues.back().message.find("Similar-image"), std::string::npos) << result.issues.back().message;
}

} // namespace
} // namespace corvane
