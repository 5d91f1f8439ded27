/*
 * Follows the selection in a review of similar images: it starts from candidates and settings,
 * changes as findings or groups are ignored, and ends as ignored keys written back into settings.
 * Each operation returns a new state and leaves the old one as it was, so tests can compare the
 * two. Candidates are built in memory with just the fields that selection reads, and no image is
 * opened.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Files/SimilarImageReviewSelection.hpp"

namespace corvane {
namespace {

// An absent hash or keep leaves its metadata key out altogether. The hash decides the group: "ff"
// gives the group key similar-image:ff, and without a hash the candidate has no group to ignore.
ScanCandidate selectionImage(const std::string& path, const std::optional<std::string>& hash = "ff",
                    const std::optional<std::string>& keep = std::nullopt, CandidateKind kind = CandidateKind::similarImage) {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::files;
    candidate.kind = kind;
    candidate.displayName = path;
    candidate.path = path;
    if (hash) candidate.metadata["perceptualHash"] = *hash;
    if (keep) candidate.metadata["recommendedKeep"] = *keep;
    return candidate;
}

std::vector<std::string> similarPaths(const std::vector<ScanCandidate>& candidates) {
    std::vector<std::string> out;
    for (const auto& c : candidates) out.push_back(c.path.value_or(""));
    return out;
}

TEST(SimilarImageReviewSelection, InitialSelectionLeavesOutKeepersAndIgnoredFindings) {
    struct Case {
        const char* name;
        ScanCandidate candidate;
        std::set<std::string> ignoredCandidates;
        std::set<std::string> ignoredGroups;
        bool selected;
    };
    // Made before the table because its row needs both the candidate and the stable key computed
    // from it.
    const auto ignoredByKey = selectionImage("~/k.jpg");
    // Only the exact text "true" marks a keeper, so "True" is still selected. Candidates of
    // another kind are never selected here, and ignoring similar-image:ff does not touch a
    // candidate without a hash.
    const Case cases[] = {
        {"plain", selectionImage("~/a.jpg"), {}, {}, true},
        {"keeper", selectionImage("~/a.jpg", "ff", "true"), {}, {}, false},
        {"keeper in other case", selectionImage("~/a.jpg", "ff", "True"), {}, {}, true},
        {"not a keeper", selectionImage("~/a.jpg", "ff", "false"), {}, {}, true},
        {"duplicate kind", selectionImage("~/a.jpg", "ff", std::nullopt, CandidateKind::duplicateFile), {}, {}, false},
        {"ignored key", ignoredByKey, {ignoredByKey.stableKey()}, {}, false},
        {"ignored group", selectionImage("~/a.jpg"), {}, {"similar-image:ff"}, false},
        {"no group, empty ignored", selectionImage("~/a.jpg", std::nullopt), {}, {""}, false},
        {"no group", selectionImage("~/a.jpg", std::nullopt), {}, {"similar-image:ff"}, true},
    };
    for (const auto& c : cases) {
        CorvaneSettings settings;
        settings.ignoredCandidateKeys = c.ignoredCandidates;
        settings.ignoredGroupKeys = c.ignoredGroups;
        const auto state = SimilarImageReviewSelectionState::initial({c.candidate}, settings);
        EXPECT_EQ(state.isSelected(c.candidate), c.selected) << c.name;
        // Both ignored sets are taken over from the settings unchanged, whether or not they match
        // a candidate.
        EXPECT_EQ(state.ignoredCandidateKeys, c.ignoredCandidates) << c.name;
        EXPECT_EQ(state.ignoredGroupKeys, c.ignoredGroups) << c.name;
    }
    EXPECT_TRUE(SimilarImageReviewSelectionState::initial({}, CorvaneSettings{}).selectedCandidateKeys.empty());
}

TEST(SimilarImageReviewSelection, IgnoringAGroupHandsNoneOfItOn) {
    const std::vector<ScanCandidate> all{selectionImage("~/a.jpg"), selectionImage("~/b.jpg"), selectionImage("~/c.jpg"), selectionImage("~/d.jpg", "11")};
    const auto state = SimilarImageReviewSelectionState::initial(all, CorvaneSettings{});
    // Only the key of all[1] leaves the selection; a.jpg and c.jpg still answer isSelected with
    // true. selectedCandidates also checks the ignored groups and so holds back all three, leaving
    // d.jpg, whose hash "11" puts it in another group.
    const auto ignored = state.ignoringGroup(all[1]);
    EXPECT_FALSE(ignored.isSelected(all[1]));
    EXPECT_TRUE(ignored.isSelected(all[0]));
    EXPECT_TRUE(ignored.isSelected(all[2]));
    EXPECT_EQ(similarPaths(ignored.selectedCandidates(all)), (std::vector<std::string>{"~/d.jpg"}));
    EXPECT_EQ(similarPaths(state.selectedCandidates(all)), (std::vector<std::string>{"~/a.jpg", "~/b.jpg", "~/c.jpg", "~/d.jpg"}));

    // With no group to ignore, the call must give back an equal state.
    const auto loose = selectionImage("~/e.jpg", std::nullopt);
    const auto withLoose = SimilarImageReviewSelectionState::initial({loose}, CorvaneSettings{});
    EXPECT_EQ(withLoose.ignoringGroup(loose), withLoose);
}

TEST(SimilarImageReviewSelection, IgnoreCandidateDeselectAllAndFoldIntoSettings) {
    const auto a = selectionImage("~/a.jpg");
    const auto keeper = selectionImage("~/k.jpg", "ff", "true");
    auto state = SimilarImageReviewSelectionState::initial({a, keeper}, CorvaneSettings{});
    state = state.ignoringCandidate(keeper);
    // The keeper was never selected, so ignoring it only adds its key to the ignored ones.
    EXPECT_EQ(state.selectedCandidateKeys, (std::set<std::string>{a.stableKey()}));
    EXPECT_EQ(state.ignoredCandidateKeys, (std::set<std::string>{keeper.stableKey()}));

    // Deselecting clears the selection alone; both ignored sets must survive it to reach the
    // settings.
    const auto cleared = state.ignoringGroup(a).deselectingAll();
    EXPECT_TRUE(cleared.selectedCandidateKeys.empty());
    EXPECT_EQ(cleared.ignoredGroupKeys, (std::set<std::string>{"similar-image:ff"}));
    EXPECT_EQ(cleared.ignoredCandidateKeys, state.ignoredCandidateKeys);

    CorvaneSettings settings;
    // Ignored keys are added to those already there, and unrelated settings such as the threshold
    // pass through. Starting again from the folded settings then leaves a.jpg out, because its
    // group is now ignored.
    settings.ignoredGroupKeys = {"duplicate:old"};
    settings.largeFileThresholdBytes = 7;
    const auto folded = cleared.applyingIgnores(settings);
    EXPECT_EQ(folded.ignoredGroupKeys, (std::set<std::string>{"duplicate:old", "similar-image:ff"}));
    EXPECT_EQ(folded.ignoredCandidateKeys, state.ignoredCandidateKeys);
    EXPECT_EQ(folded.largeFileThresholdBytes, 7);
    EXPECT_TRUE(SimilarImageReviewSelectionState::initial({a}, folded).selectedCandidateKeys.empty());
}

TEST(SimilarImageReviewSelection, JsonNeedsAllThreeKeys) {
    const SimilarImageReviewSelectionState state{{"a"}, {"b", "c"}, {"similar-image:ff"}};
    const nlohmann::json json = state;
    EXPECT_EQ(json.get<SimilarImageReviewSelectionState>(), state);
    for (const char* key : {"selectedCandidateKeys", "ignoredCandidateKeys", "ignoredGroupKeys"}) {
        // A fresh copy each time, so that exactly one key is absent and each is shown to be
        // required.
        auto missing = json;
        missing.erase(key);
        EXPECT_ANY_THROW((void)missing.get<SimilarImageReviewSelectionState>()) << key;
    }
}

} // namespace
} // namespace corvane
