#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Files/FileReviewModels.hpp"

namespace corvane {
namespace {

ScanCandidate finding(CandidateKind kind, const std::string& name, std::int64_t size, Metadata metadata = {},
                      std::optional<std::string> path = std::nullopt) {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::files;
    candidate.kind = kind;
    candidate.displayName = name;
    candidate.path = path ? path : std::optional<std::string>("~/" + name);
    candidate.sizeBytes = size;
    candidate.metadata = std::move(metadata);
    return candidate;
}

ScanCandidate duplicateCopy(const std::string& name, std::int64_t size, Metadata metadata = {}) {
    return finding(CandidateKind::duplicateFile, name, size, std::move(metadata));
}

ScanCandidate image(const std::string& name, std::int64_t size, Metadata metadata = {}) {
    return finding(CandidateKind::similarImage, name, size, std::move(metadata));
}

std::vector<std::string> names(const auto& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.name);
    return out;
}

TEST(MetadataNumbers, OnlyWholeTextCounts) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> integer;
        std::optional<double> real;
    };
    const Case cases[] = {
        {"12", 12, 12.0},          {"+12", 12, 12.0},          {"-7", -7, -7.0},
        {"12 ", std::nullopt, std::nullopt}, {" 12", std::nullopt, std::nullopt},
        {"1e3", std::nullopt, 1000.0},       {"", std::nullopt, std::nullopt},
        {"12px", std::nullopt, std::nullopt}, {"+-1", std::nullopt, std::nullopt},
        {"0.5", std::nullopt, 0.5},          {"9223372036854775807", INT64_MAX, 9223372036854775807.0},
        {"9223372036854775808", std::nullopt, 9223372036854775808.0}, {"0x10", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const Metadata metadata{{"k", c.text}};
        EXPECT_EQ(metadataInteger(metadata, "k"), c.integer) << c.text;
        EXPECT_EQ(metadataReal(metadata, "k"), c.real) << c.text;
    }
    EXPECT_EQ(metadataInteger({}, "k"), std::nullopt);
}

TEST(DuplicateReviewPresenter, GroupsOnlyDuplicatesByKeyAndOrdersThem) {
    const std::vector<ScanCandidate> candidates{
        duplicateCopy("b.txt", 100, {{"duplicateHash", "aaa"}}),
        image("photo.jpg", 999, {{"perceptualHash", "f"}}),
        duplicateCopy("C.txt", 100, {{"duplicateHash", "aaa"}}),
        duplicateCopy("a.txt", 100, {{"duplicateHash", "aaa"}}),
        duplicateCopy("x.bin", 50, {{"duplicateHash", "bbb"}, {"duplicateGroupKey", "duplicate:custom"}}),
        duplicateCopy("y.bin", 150, {}),
        duplicateCopy("z1.bin", 300, {{"duplicateHash", "ccc"}}),
        duplicateCopy("z2.bin", 300, {{"duplicateHash", "ddd"}}),
    };
    const auto groups = DuplicateReviewPresenter().groups(candidates, std::nullopt);
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[0].groupKey, "duplicate:aaa");
    EXPECT_EQ(groups[0].fileCount, 3);
    EXPECT_EQ(groups[0].reclaimableBytes, 300);
    EXPECT_EQ(names(groups[0].items), (std::vector<std::string>{"a.txt", "b.txt", "C.txt"}));
    // Equal bytes: plain code-point order of the keys.
    EXPECT_EQ(groups[1].groupKey, "duplicate:ccc");
    EXPECT_EQ(groups[2].groupKey, "duplicate:ddd");
    EXPECT_EQ(groups[3].groupKey, "duplicate:unknown");
    EXPECT_EQ(groups[3].duplicateHash, "unknown");
    EXPECT_EQ(groups[4].groupKey, "duplicate:custom");
    EXPECT_EQ(groups[4].duplicateHash, "bbb");
    for (const auto& group : groups) {
        for (const auto& item : group.items) EXPECT_EQ(item.groupKey, group.groupKey);
    }

    EXPECT_TRUE(DuplicateReviewPresenter().groups({}, std::nullopt).empty());
    EXPECT_TRUE(DuplicateReviewPresenter().groups({image("p.jpg", 1)}, std::nullopt).empty());
}

TEST(DuplicateReviewPresenter, EqualNamesKeepTheirInputOrder) {
    auto first = duplicateCopy("same.txt", 1, {{"duplicateHash", "h"}, {"fileName", "first"}});
    auto second = duplicateCopy("SAME.txt", 1, {{"duplicateHash", "h"}, {"fileName", "second"}});
    auto third = duplicateCopy("same.txt", 1, {{"duplicateHash", "h"}, {"fileName", "third"}});
    const auto groups = DuplicateReviewPresenter().groups({first, second, third}, std::nullopt);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(names(groups[0].items), (std::vector<std::string>{"first", "second", "third"}));
}

TEST(DuplicateReviewPresenter, GroupValuesComeFromTheFirstFindingAsWritten) {
    struct Case {
        const char* count;
        const char* bytes;
        std::int64_t fileCount;
        std::int64_t reclaimable;
    };
    const Case cases[] = {
        {"5", "1000", 5, 1000}, {"+12", "+7", 12, 7}, {"3 ", "1e3", 2, 300}, {"", "", 2, 300},
    };
    for (const auto& c : cases) {
        const std::vector<ScanCandidate> candidates{
            duplicateCopy("a", 100, {{"duplicateHash", "h"}, {"groupCount", c.count}, {"groupReclaimableBytes", c.bytes},
                            {"allocatedSizeBytes", "4096"}}),
            duplicateCopy("b", 200, {{"duplicateHash", "h"}, {"groupCount", "99"}, {"groupReclaimableBytes", "99"}}),
        };
        const auto group = DuplicateReviewPresenter().groups(candidates, std::nullopt).at(0);
        EXPECT_EQ(group.fileCount, c.fileCount) << c.count;
        // The computed fallback sums the finding sizes, not "allocatedSizeBytes".
        EXPECT_EQ(group.reclaimableBytes, c.reclaimable) << c.bytes;
    }
}

TEST(DuplicateReviewPresenter, ItemsFallBackWhenKeysAreMissing) {
    auto bare = duplicateCopy("Bare.txt", 42, {{"duplicateHash", "h"}, {"previewKind", "hologram"}});
    bare.path.reset();
    const auto full = duplicateCopy("Display", 10,
                           {{"duplicateHash", "h"},
                            {"fileName", "Full.jpg"},
                            {"location", "~/Pictures"},
                            {"creationDate", "2024-03-05T14:07:09Z"},
                            {"allocatedSizeBytes", "8192"},
                            {"previewKind", "image"},
                            {"previewSourcePath", "~/Pictures/Full.jpg"},
                            {"metadataSummary", "name,location,size,preview"},
                            {"smartSelectionRole", "remove"},
                            {"recommendedKeepName", "Keep.jpg"},
                            {"recommendedKeepPath", "~/Keep.jpg"}});
    const auto items = DuplicateReviewPresenter().groups({bare, full}, std::nullopt).at(0).items;
    const DuplicateReviewItem expectedBare{bare.stableKey(), "duplicate:h", "Bare.txt", "", "unknown", 42,
                                           FilePreviewKind::generic, std::nullopt, "", DuplicateSelectionRole::review,
                                           std::nullopt, std::nullopt, false};
    const DuplicateReviewItem expectedFull{full.stableKey(), "duplicate:h", "Full.jpg", "~/Pictures",
                                           "2024-03-05T14:07:09Z", 8192, FilePreviewKind::image,
                                           "~/Pictures/Full.jpg", "name,location,size,preview",
                                           DuplicateSelectionRole::remove, "Keep.jpg", "~/Keep.jpg", true};
    EXPECT_EQ(items, (std::vector<DuplicateReviewItem>{expectedBare, expectedFull}));
    // A path without "location" shows the path.
    EXPECT_EQ(DuplicateReviewPresenter().groups({duplicateCopy("p", 1)}, std::nullopt).at(0).items.at(0).location, "~/p");
}

TEST(DuplicateReviewPresenter, SelectionFollowsTheStateOrTheRole) {
    const auto remove = duplicateCopy("a", 1, {{"duplicateHash", "h"}, {"smartSelectionRole", "remove"}});
    const auto keep = duplicateCopy("b", 1, {{"duplicateHash", "h"}, {"smartSelectionRole", "keep"}});
    const auto upper = duplicateCopy("c", 1, {{"duplicateHash", "h"}, {"smartSelectionRole", "Remove"}});
    const std::vector<ScanCandidate> candidates{remove, keep, upper};

    struct Case {
        const char* name;
        std::optional<DuplicateReviewSelectionState> state;
        std::vector<bool> selected;
    };
    const Case cases[] = {
        {"roles", std::nullopt, {true, false, false}},
        {"empty state", DuplicateReviewSelectionState{}, {false, false, false}},
        {"state overrides roles", DuplicateReviewSelectionState{{keep.stableKey()}, {}, {}}, {false, true, false}},
        {"ignores do not filter",
         DuplicateReviewSelectionState{{remove.stableKey()}, {remove.stableKey()}, {"duplicate:h"}},
         {true, false, false}},
    };
    for (const auto& c : cases) {
        const auto groups = DuplicateReviewPresenter().groups(candidates, c.state);
        ASSERT_EQ(groups.size(), 1u) << c.name;
        std::vector<bool> selected;
        std::int64_t count = 0;
        for (const auto& item : groups[0].items) {
            selected.push_back(item.selected);
            count += item.selected ? 1 : 0;
        }
        EXPECT_EQ(selected, c.selected) << c.name;
        EXPECT_EQ(groups[0].selectedCount, count) << c.name;
        EXPECT_EQ(groups[0].items[2].smartSelectionRole, DuplicateSelectionRole::review) << c.name;
    }
}

TEST(DuplicateReviewPresenter, GroupsRoundTripThroughJson) {
    const auto groups = DuplicateReviewPresenter().groups(
        {duplicateCopy("a", 1, {{"duplicateHash", "h"}, {"previewSourcePath", "~/a"}}), duplicateCopy("b", 2, {{"duplicateHash", "h"}})},
        std::nullopt);
    const nlohmann::json json = groups;
    EXPECT_EQ(json[0]["items"][0]["previewKind"], "generic");
    EXPECT_EQ(json[0]["items"][0]["smartSelectionRole"], "review");
    EXPECT_FALSE(json[0]["items"][1].contains("previewSourcePath"));
    EXPECT_EQ(json.get<std::vector<DuplicateReviewGroupModel>>(), groups);
    auto missing = json;
    missing[0]["items"][0].erase("location");
    EXPECT_ANY_THROW((void)missing.get<std::vector<DuplicateReviewGroupModel>>());
    auto fractional = json;
    fractional[0]["fileCount"] = 2.5;
    EXPECT_ANY_THROW((void)fractional.get<std::vector<DuplicateReviewGroupModel>>());
}

TEST(SimilarImageReviewPresenter, GroupsImagesAndReadsTheirProperties) {
    const std::vector<ScanCandidate> candidates{
        image("b.jpg", 100,
              {{"perceptualHash", "ff"}, {"thumbnailSourcePath", "~/b.jpg"}, {"imageWidth", "4032"},
               {"imageHeight", "3024px"}, {"sharpnessScore", "0.75"}, {"favoriteHint", "true"},
               {"editedHint", "TRUE"}, {"metadataCompletenessScore", "+3"}, {"recommendedKeep", "true"}}),
        image("a.jpg", 200, {{"perceptualHash", "ff"}, {"recommendedKeepPath", "~/keep.jpg"}}),
        image("c.jpg", 300, {{"perceptualHash", "ff"}, {"thumbnailSourcePath", "~/c.jpg"}, {"recommendedKeep", "True"}}),
        duplicateCopy("dup.bin", 10'000, {{"duplicateHash", "x"}}),
        image("loose.jpg", 50),
        image("twin.jpg", 600, {{"perceptualHash", "aa"}, {"duplicateHash", "d"}}),
    };
    const auto groups = SimilarImageReviewPresenter().groups(candidates, std::nullopt);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].groupKey, "duplicate:d");
    EXPECT_EQ(groups[1].groupKey, "similar-image:ff");
    EXPECT_EQ(groups[2].groupKey, "similar-image:unknown");
    EXPECT_EQ(groups[2].perceptualHash, "");

    const auto& group = groups[1];
    EXPECT_EQ(group.perceptualHash, "ff");
    EXPECT_EQ(group.fileCount, 3);
    EXPECT_EQ(group.totalSizeBytes, 600);
    EXPECT_EQ(group.recommendedKeepPath, "~/keep.jpg");
    EXPECT_EQ(group.thumbnailSourcePaths, (std::vector<std::string>{"~/b.jpg", "~/c.jpg"}));
    EXPECT_EQ(names(group.items), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(group.selectedCount, 2);

    const auto& b = group.items[1];
    const SimilarImageReviewItem expected{candidates[0].stableKey(), "b.jpg", "~/b.jpg", "~/b.jpg", 100, 4032, 0, 0.75,
                                          true, false, 3, true, false};
    EXPECT_EQ(b, expected);
    EXPECT_FALSE(group.items[2].recommendedKeep);
    EXPECT_TRUE(group.items[2].selected);
}

TEST(SimilarImageReviewPresenter, SelectionFollowsTheStateAndIgnoresItsIgnoreSets) {
    const auto a = image("a.jpg", 1, {{"perceptualHash", "1"}, {"recommendedKeep", "true"}});
    const auto b = image("b.jpg", 1, {{"perceptualHash", "1"}});
    struct Case {
        const char* name;
        std::optional<SimilarImageReviewSelectionState> state;
        std::vector<bool> selected;
    };
    const Case cases[] = {
        {"default", std::nullopt, {false, true}},
        {"empty state", SimilarImageReviewSelectionState{}, {false, false}},
        {"keeper selected", SimilarImageReviewSelectionState{{a.stableKey()}, {}, {"similar-image:1"}}, {true, false}},
    };
    for (const auto& c : cases) {
        const auto group = SimilarImageReviewPresenter().groups({a, b}, c.state).at(0);
        EXPECT_EQ((std::vector<bool>{group.items[0].selected, group.items[1].selected}), c.selected) << c.name;
    }
}

TEST(SimilarImageReviewPresenter, GroupsRoundTripThroughJson) {
    auto pathless = image("b.jpg", 2, {{"perceptualHash", "1"}});
    pathless.path.reset();
    const auto groups = SimilarImageReviewPresenter().groups(
        {image("a.jpg", 1, {{"perceptualHash", "1"}, {"sharpnessScore", "0.5"}, {"recommendedKeepPath", "~/k"}}), pathless},
        std::nullopt);
    const nlohmann::json json = groups;
    EXPECT_FALSE(json[0]["items"][1].contains("path"));
    EXPECT_FALSE(json[0]["items"][1].contains("thumbnailSourcePath"));
    EXPECT_EQ(json.get<std::vector<SimilarImageReviewGroupModel>>(), groups);
    auto missing = json;
    missing[0].erase("thumbnailSourcePaths");
    EXPECT_ANY_THROW((void)missing.get<std::vector<SimilarImageReviewGroupModel>>());
}

} // namespace
} // namespace corvane
