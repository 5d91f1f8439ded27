#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <vips/vips.h>

#include "CorvaneCore/Imaging/ImageThumbnailDecoding.hpp"
#include "CorvaneCore/Imaging/SimilarImageAnalysis.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

FileMetadata fileAt(const std::filesystem::path& path, std::int64_t allocatedSize = 4096) {
    FileMetadata file;
    file.url = path;
    file.allocatedSize = allocatedSize;
    return file;
}

std::vector<std::string> paths(const SimilarImageGroup& group) {
    std::vector<std::string> result;
    for (const auto& file : group.files) result.push_back(file.url.string());
    return result;
}

TEST(SimilarImageGrouping, GroupsWithinEightBitsGreedilyInPathOrder) {
    const std::uint64_t base = 0;
    const std::uint64_t eightBits = 0xFF;        // distance 8 from base
    const std::uint64_t nineBits = 0x1FF;        // distance 9 from base, 1 from eightBits
    const std::uint64_t far = 0xFFFFFFFF00000000ULL;

    // Distance 8 groups, distance 9 does not.
    auto groups = groupSimilarImages({{fileAt("/p/b.jpg"), eightBits}, {fileAt("/p/a.jpg"), base}});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].perceptualHash, base);
    EXPECT_EQ(paths(groups[0]), (std::vector<std::string>{"/p/a.jpg", "/p/b.jpg"}));
    EXPECT_TRUE(groupSimilarImages({{fileAt("/p/a.jpg"), base}, {fileAt("/p/b.jpg"), nineBits}}).empty());

    // A newcomer needs only one close member, so a chain forms; the lone far image is dropped.
    groups = groupSimilarImages({{fileAt("/p/c.jpg"), nineBits},
                                 {fileAt("/p/z.jpg"), far},
                                 {fileAt("/p/a.jpg"), base},
                                 {fileAt("/p/b.jpg"), eightBits}});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(paths(groups[0]), (std::vector<std::string>{"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"}));

    // Path order decides: b (9 bits from a) opens its own group before c arrives; c is close to
    // both but joins the first group opened, and b is left alone and dropped.
    groups = groupSimilarImages({{fileAt("/p/a.jpg"), base}, {fileAt("/p/b.jpg"), nineBits},
                                 {fileAt("/p/c.jpg"), eightBits}});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(paths(groups[0]), (std::vector<std::string>{"/p/a.jpg", "/p/c.jpg"}));
    groups = groupSimilarImages({{fileAt("/p/a.jpg"), base}, {fileAt("/p/b.jpg"), nineBits}, {fileAt("/p/c.jpg"), far}});
    EXPECT_TRUE(groups.empty());
}

// The greedy rule written out plainly: each image, in path order, joins the first opened group
// holding a member within 8 bits.
std::vector<SimilarImageGroup> plainGreedyGroups(std::vector<std::pair<FileMetadata, std::uint64_t>> images) {
    std::stable_sort(images.begin(), images.end(),
                     [](const auto& a, const auto& b) { return a.first.url.string() < b.first.url.string(); });
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < images.size(); ++i) {
        auto joined = std::find_if(groups.begin(), groups.end(), [&](const auto& members) {
            return std::any_of(members.begin(), members.end(), [&](std::size_t m) {
                return __builtin_popcountll(images[m].second ^ images[i].second) <= 8;
            });
        });
        if (joined != groups.end()) joined->push_back(i);
        else groups.push_back({i});
    }
    std::vector<SimilarImageGroup> result;
    for (const auto& members : groups) {
        if (members.size() < 2) continue;
        SimilarImageGroup group{images[members.front()].second, {}};
        for (std::size_t m : members) group.files.push_back(images[m].first);
        result.push_back(group);
    }
    return result;
}

TEST(SimilarImageGrouping, MatchesThePlainGreedyRuleOnClusteredHashes) {
    // Clusters of near hashes (0 to 12 bits from their centre, so chains and near misses across
    // the 8-bit line are common), many repeated hashes, and far singles.
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    const auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::vector<std::uint64_t> centres;
    for (int c = 0; c < 40; ++c) centres.push_back(next());
    for (int round = 0; round < 3; ++round) {
        std::vector<std::pair<FileMetadata, std::uint64_t>> images;
        for (int i = 0; i < 1500; ++i) {
            std::uint64_t hash = centres[next() % centres.size()];
            const int flips = static_cast<int>(next() % 13);
            for (int f = 0; f < flips; ++f) hash ^= std::uint64_t{1} << (next() % 64);
            if (i % 10 == 0) hash = next();
            char name[32];
            std::snprintf(name, sizeof name, "/p/%08llx.jpg", static_cast<unsigned long long>(next() % 100000000));
            images.emplace_back(fileAt(name), hash);
        }
        const auto expected = plainGreedyGroups(images);
        EXPECT_GT(expected.size(), 40u);
        EXPECT_EQ(groupSimilarImages(images), expected) << "round " << round;
    }
}

TEST(SimilarImageAnalyzer, NameFormatAndLibraryHints) {
    struct Case {
        std::string path;
        bool edited;
        bool favorite;
        bool higherFidelity;
        bool photos;
    };
    const std::vector<Case> cases{
        {"/p/credit.png", true, false, false, false},
        {"/p/selection.jpg", false, true, false, false},
        {"/p/Final_Fav.jpg", true, true, false, false},
        {"/p/scan.TIFF", false, false, true, false},
        {"/p/scan.tif", false, false, false, false},
        {"/p/raw.heif", false, false, false, false},
        {"/h/Pictures/Photos Library.photoslibrary/originals/A/IMG_1.heic", false, false, true, true},
        {"/h/Pictures/Exports/IMG_1.heic", false, false, true, false},
    };
    for (const auto& c : cases) {
        const auto analysis = SimilarImageAnalyzer().metadata(fileAt(c.path));
        EXPECT_EQ(analysis.editedHint, c.edited) << c.path;
        EXPECT_EQ(analysis.favoriteHint, c.favorite) << c.path;
        EXPECT_EQ(analysis.higherFidelityFormat, c.higherFidelity) << c.path;
        EXPECT_EQ(analysis.photosLibraryAsset, c.photos) << c.path;
        EXPECT_EQ(analysis.photosAssetIdentifier.has_value(), c.photos) << c.path;
        if (c.photos) {
            const auto& id = *analysis.photosAssetIdentifier;
            EXPECT_EQ(id.size(), 24u);
            EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char ch) { return std::isxdigit(ch) && !std::isupper(ch); }));
            EXPECT_EQ(id, SimilarImageAnalyzer::assetIdentifier(c.path + "/./"));
        }
    }
}

TEST(SimilarImageAnalyzer, ReadsSizeAndSharpnessFromTheImage) {
    testing::TempDir dir;
    ASSERT_TRUE(ensureImageLibraryStarted());
    // A 200 × 100 checkerboard of 10-pixel squares: sharp edges everywhere.
    std::vector<std::uint8_t> pixels(200 * 100 * 3);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            for (int c = 0; c < 3; ++c) pixels[static_cast<std::size_t>((y * 200 + x) * 3 + c)] = ((x / 10 + y / 10) % 2) ? 255 : 0;
    VipsImage* image = vips_image_new_from_memory_copy(pixels.data(), pixels.size(), 200, 100, 3, VIPS_FORMAT_UCHAR);
    ASSERT_NE(image, nullptr);
    const auto path = dir.path() / "board.png";
    ASSERT_EQ(vips_image_write_to_file(image, path.c_str(), nullptr), 0);
    g_object_unref(image);

    auto file = fileAt(path);
    file.contentModificationDate = Date{};
    const auto analysis = SimilarImageAnalyzer().metadata(file);
    EXPECT_EQ(analysis.width, 200);
    EXPECT_EQ(analysis.height, 100);
    EXPECT_EQ(analysis.pixelCount, 20000);
    EXPECT_GT(analysis.sharpnessScore, 0.0);
    EXPECT_LE(analysis.sharpnessScore, 1.0);
    EXPECT_EQ(analysis.metadataCompletenessScore, 6); // size 3, modification date, extension, allocated size

    DecodedThumbnail line;
    line.width = 1;
    line.height = 40;
    line.rgb.assign(40 * 3, 200);
    EXPECT_EQ(sharpnessScore(line), 0.0);
}

TEST(SimilarImageAnalysisJson, RoundTripsAndWritesTheIdentifierOnlyWhenPresent) {
    const auto outside = SimilarImageAnalyzer().metadata(fileAt("/p/final.jpg"));
    const auto inside = SimilarImageAnalyzer().metadata(fileAt("/h/P.photoslibrary/originals/x.jpg"));
    EXPECT_FALSE(toJson(outside).contains("photosAssetIdentifier"));
    EXPECT_EQ(toJson(inside).at("photosAssetIdentifier"), *inside.photosAssetIdentifier);
    EXPECT_EQ(similarImageAnalysisMetadataFromJson(toJson(inside)), inside);
    const SimilarImageKeepRecommendation recommendation{"/p/final.jpg", {"edited filename hint"}, 10'001'500, outside};
    EXPECT_EQ(similarImageKeepRecommendationFromJson(toJson(recommendation)), recommendation);
    auto broken = toJson(recommendation);
    broken.erase("score");
    EXPECT_THROW(similarImageKeepRecommendationFromJson(broken), CorvaneError);
}

TEST(SimilarImageKeepRecommender, ChoosesByScoreThenName) {
    testing::TempDir dir;
    SimilarImageKeepRecommender recommender;
    EXPECT_FALSE(recommender.recommendation({}).has_value());

    // None of these decode, so only names, formats and sizes tell them apart.
    const auto unreadable = [&](const std::string& name) { return dir.write(name, "not an image"); };
    struct Case {
        std::string label;
        std::vector<FileMetadata> files;
        std::string keptName;
        std::vector<std::string> reasons;
    };
    const std::vector<Case> cases{
        // Equal completeness decides nothing, so it is no reason.
        {"edited hint in credit.png", {fileAt(unreadable("photo.png")), fileAt(unreadable("credit.png"))}, "credit.png",
         {"edited filename hint"}},
        {"format bonus of scan.TIFF",
         {fileAt(unreadable("scan.tif"), 9000), fileAt(unreadable("scan.TIFF"), 10)},
         "scan.TIFF",
         {"higher-fidelity format"}},
        {"case-insensitive tie", {fileAt(unreadable("Banana.jpg")), fileAt(unreadable("apple.jpg"))}, "apple.jpg",
         {"first by name among equal candidates"}},
        {"larger copy", {fileAt(unreadable("a.jpg"), 4096), fileAt(unreadable("b.jpg"), 8192)}, "b.jpg",
         {"largest file size"}},
        {"edit and fav once", {fileAt(unreadable("edit-fav.jpg")), fileAt(unreadable("plain.jpg"), 9'000'000)},
         "edit-fav.jpg",
         {"edited filename hint", "favorite filename hint"}},
        {"nothing known", {fileAt(unreadable("blob"), 0)}, "blob", {"largest file size"}},
        {"alone", {fileAt(unreadable("one.jpg"))}, "one.jpg", {"more complete file metadata"}},
    };
    for (const auto& c : cases) {
        SimilarImageGroup group{0, c.files};
        const auto recommendation = recommender.recommendation(group);
        ASSERT_TRUE(recommendation.has_value()) << c.label;
        EXPECT_EQ(std::filesystem::path(recommendation->keepPath).filename().string(), c.keptName) << c.label;
        EXPECT_EQ(recommendation->reasons, c.reasons) << c.label;
    }

    // The edited bonus is counted once even when both hints are present.
    const auto both = fileAt("/p/edit-fav.jpg", 0);
    const auto one = fileAt("/p/edit.jpg", 0);
    EXPECT_EQ(recommender.score(both, recommender.analyzer.metadata(both)),
              recommender.score(one, recommender.analyzer.metadata(one)));
}

// The reasons name what put the kept image ahead and are true of it against the whole group: an
// edited copy smaller than its original is kept for its name, never as the highest resolution.
TEST(SimilarImageKeepRecommender, ReasonsAreWhatDecidedAndTrueOfTheKeptImage) {
    const auto analysis = [](std::int64_t width, std::int64_t height, double sharpness, bool edited = false,
                             std::int64_t pixels = 0) {
        SimilarImageAnalysisMetadata image;
        image.width = width;
        image.height = height;
        image.pixelCount = pixels > 0 ? pixels : width * height;
        image.sharpnessScore = sharpness;
        image.editedHint = edited;
        image.metadataCompletenessScore = 5;
        return image;
    };
    struct Image {
        const char* name;
        std::int64_t bytes;
        SimilarImageAnalysisMetadata analysis;
    };
    struct Case {
        const char* label;
        std::vector<Image> images;
        std::string keptName;
        std::vector<std::string> reasons;
    };
    const std::vector<Case> cases{
        {"smaller edited copy",
         {{"beach_1.jpg", 52'000, analysis(640, 480, 0.2)}, {"beach_1_edited.jpg", 30'000, analysis(576, 432, 0.2, true)}},
         "beach_1_edited.jpg",
         {"edited filename hint"}},
        {"larger original",
         {{"IMG_1.jpg", 400'000, analysis(1360, 1020, 0.3)}, {"IMG_1 copy.jpg", 500'000, analysis(1600, 1200, 0.3)}},
         "IMG_1 copy.jpg",
         {"highest resolution candidate"}},
        // Ahead of the runner-up (b) in pixels, but c has more: not the highest resolution, and
        // no other single measure holds against the whole group either.
        {"a third with more pixels",
         {{"a.jpg", 100'000, analysis(1000, 1000, 0.9)},
          {"b.jpg", 139'900, analysis(990, 1000, 0.9)},
          {"c.jpg", 100'000, analysis(1000, 1000, 0.1, false, 1'000'100)}},
         "a.jpg",
         {"highest keep score"}},
        {"sharpest of three",
         {{"a.jpg", 100'000, analysis(1000, 1000, 0.9)},
          {"b.jpg", 100'000, analysis(1000, 1000, 0.5)},
          {"c.jpg", 100'000, analysis(1000, 1000, 0.1)}},
         "a.jpg",
         {"stronger sharpness score"}},
    };
    const SimilarImageKeepRecommender recommender;
    for (const auto& c : cases) {
        SimilarImageGroup group;
        std::vector<SimilarImageAnalysisMetadata> analyses;
        for (const auto& image : c.images) {
            group.files.push_back(fileAt(std::filesystem::path("/p") / image.name, image.bytes));
            analyses.push_back(image.analysis);
        }
        const auto recommendation = recommender.recommendation(group, analyses);
        ASSERT_TRUE(recommendation.has_value()) << c.label;
        EXPECT_EQ(std::filesystem::path(recommendation->keepPath).filename().string(), c.keptName) << c.label;
        EXPECT_EQ(recommendation->reasons, c.reasons) << c.label;
    }
}

} // namespace
} // namespace corvane
