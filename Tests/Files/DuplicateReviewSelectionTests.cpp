/*
 * Checks the state that records which duplicate findings are selected for removal and which
 * findings or groups are ignored. The state is built from candidates and settings, and each change
 * returns a new state, so calls can be chained and the old value compared. Findings are tracked by
 * their stable keys, and groups by a key derived from the content hash. At the end the ignores are
 * folded back into the settings, and the state itself is stored as JSON.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Files/DuplicateReviewSelection.hpp"

namespace corvane {
namespace {

// The defaults describe a copy marked for removal in group "duplicate:abc". Passing nullopt leaves
// the metadata entry out altogether, which is how a finding without a role or without a group is
// made.
ScanCandidate selectionDuplicateCopy(const std::string& path, const std::optional<std::string>& hash = "abc",
                   const std::optional<std::string>& role = "remove", CandidateKind kind = CandidateKind::duplicateFile) {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::files;
    candidate.kind = kind;
    candidate.displayName = path;
    candidate.path = path;
    if (hash) candidate.metadata["duplicateHash"] = *hash;
    if (role) candidate.metadata["smartSelectionRole"] = *role;
    return candidate;
}

std::vector<std::string> duplicatePaths(const std::vector<ScanCandidate>& candidates) {
    std::vector<std::string> out;
    for (const auto& c : candidates) out.push_back(c.path.value_or(""));
    return out;
}

TEST(DuplicateReviewSelection, InitialSelectionTakesEveryRemoveCopyTheSettingsDoNotIgnore) {
    struct Case {
        const char* name;
        ScanCandidate candidate;
        std::set<std::string> ignoredCandidates;
        std::set<std::string> ignoredGroups;
        bool selected;
    };
    const auto ignoredByKey = selectionDuplicateCopy("~/b");
    // The role must be exactly "remove", so "Remove" with a capital is not selected. A finding
    // without a hash has no group key and is looked up as an empty string: ignoring
    // "duplicate:abc" leaves it selected, but an empty entry in the ignored groups excludes it.
    const Case cases[] = {
        {"remove", selectionDuplicateCopy("~/a"), {}, {}, true},
        {"review", selectionDuplicateCopy("~/a", "abc", "review"), {}, {}, false},
        {"keep", selectionDuplicateCopy("~/a", "abc", "keep"), {}, {}, false},
        {"upper-case role", selectionDuplicateCopy("~/a", "abc", "Remove"), {}, {}, false},
        {"no role", selectionDuplicateCopy("~/a", "abc", std::nullopt), {}, {}, false},
        {"other kind", selectionDuplicateCopy("~/a", "abc", "remove", CandidateKind::similarImage), {}, {}, false},
        {"ignored key", ignoredByKey, {ignoredByKey.stableKey()}, {}, false},
        {"ignored group", selectionDuplicateCopy("~/a"), {}, {"duplicate:abc"}, false},
        {"other group ignored", selectionDuplicateCopy("~/a"), {}, {"duplicate:zzz"}, true},
        {"no group, empty not ignored", selectionDuplicateCopy("~/a", std::nullopt), {}, {"duplicate:abc"}, true},
        {"no group, empty ignored", selectionDuplicateCopy("~/a", std::nullopt), {}, {""}, false},
    };
    for (const auto& c : cases) {
        CorvaneSettings settings;
        settings.ignoredCandidateKeys = c.ignoredCandidates;
        settings.ignoredGroupKeys = c.ignoredGroups;
        const auto state = DuplicateReviewSelectionState::initial({c.candidate}, settings);
        EXPECT_EQ(state.isSelected(c.candidate), c.selected) << c.name;
        EXPECT_EQ(state.ignoredCandidateKeys, c.ignoredCandidates) << c.name;
        // The ignore sets are taken over whole, including entries such as "duplicate:zzz" that
        // match no candidate. Dropping those would lose them from the state.
        EXPECT_EQ(state.ignoredGroupKeys, c.ignoredGroups) << c.name;
        // Selecting cannot bring back what the settings ignore.
        if (!c.ignoredCandidates.empty() || c.ignoredGroups.contains(c.candidate.groupKey().value_or(""))) {
            EXPECT_EQ(state.selecting(c.candidate), state) << c.name;
        }
    }
}

TEST(DuplicateReviewSelection, IgnoringAGroupKeepsMembersSelectedButHandsNoneOn) {
    const std::vector<ScanCandidate> group{selectionDuplicateCopy("~/a"), selectionDuplicateCopy("~/b"), selectionDuplicateCopy("~/c")};
    const auto other = selectionDuplicateCopy("~/d", "def");
    auto all = group;
    all.push_back(other);
    const auto state = DuplicateReviewSelectionState::initial(all, CorvaneSettings{});
    EXPECT_EQ(duplicatePaths(state.selectedCandidates(all)), (std::vector<std::string>{"~/a", "~/b", "~/c", "~/d"}));

    const auto ignored = state.ignoringGroup(group[0]);
    EXPECT_FALSE(ignored.isSelected(group[0]));
    // Ignoring a group deselects only the finding it was called with. isSelected still answers
    // true for the other members, so code that acts on the selection must go through
    // selectedCandidates, which filters out ignored groups and here leaves just ~/d.
    EXPECT_TRUE(ignored.isSelected(group[1]));
    EXPECT_TRUE(ignored.isSelected(group[2]));
    EXPECT_EQ(ignored.ignoredGroupKeys, (std::set<std::string>{"duplicate:abc"}));
    EXPECT_EQ(duplicatePaths(ignored.selectedCandidates(all)), (std::vector<std::string>{"~/d"}));
    EXPECT_EQ(ignored.selecting(group[0]), ignored);
    // The receiver is left unchanged.
    EXPECT_TRUE(state.isSelected(group[0]));
}

TEST(DuplicateReviewSelection, IgnoringAGroupOfAFindingWithoutGroupChangesNothing) {
    const auto loose = selectionDuplicateCopy("~/a", std::nullopt);
    const auto state = DuplicateReviewSelectionState::initial({loose}, CorvaneSettings{});
    ASSERT_TRUE(state.isSelected(loose));
    // The finding even stays selected. Storing an empty group key instead would ignore every
    // finding that has no group.
    EXPECT_EQ(state.ignoringGroup(loose), state);
}

TEST(DuplicateReviewSelection, SelectDeselectAndIgnoreOneFinding) {
    const auto a = selectionDuplicateCopy("~/a", "abc", "review");
    const auto b = selectionDuplicateCopy("~/b", "abc", "review");
    const std::vector<ScanCandidate> list{a, b, a};
    auto state = DuplicateReviewSelectionState::initial(list, CorvaneSettings{});
    EXPECT_TRUE(state.selectedCandidates(list).empty());

    state = state.selecting(a);
    EXPECT_EQ(state.selecting(a), state);
    // A finding listed twice is handed on twice.
    EXPECT_EQ(duplicatePaths(state.selectedCandidates(list)), (std::vector<std::string>{"~/a", "~/a"}));
    EXPECT_EQ(state.deselecting(b), state);
    EXPECT_FALSE(state.deselecting(a).isSelected(a));

    // Ignoring a finding that was not selected adds its key to the ignored set and leaves the
    // selection as it was.
    const auto ignoredUnselected = state.ignoringCandidate(b);
    EXPECT_EQ(ignoredUnselected.selectedCandidateKeys, state.selectedCandidateKeys);
    EXPECT_EQ(ignoredUnselected.ignoredCandidateKeys, (std::set<std::string>{b.stableKey()}));

    const auto ignoredSelected = state.ignoringCandidate(a);
    EXPECT_FALSE(ignoredSelected.isSelected(a));
    EXPECT_EQ(ignoredSelected.selecting(a), ignoredSelected);

    // Clearing the selection must not clear the ignores: the key of a and the group of b both
    // outlast deselectingAll.
    const auto cleared = ignoredSelected.ignoringGroup(b).deselectingAll();
    EXPECT_TRUE(cleared.selectedCandidateKeys.empty());
    EXPECT_EQ(cleared.ignoredCandidateKeys, ignoredSelected.ignoredCandidateKeys);
    EXPECT_EQ(cleared.ignoredGroupKeys, (std::set<std::string>{"duplicate:abc"}));
}

TEST(DuplicateReviewSelection, IgnoresFoldIntoSettingsWithoutTouchingAnythingElse) {
    CorvaneSettings settings;
    settings.ignoredCandidateKeys = {"old-key"};
    settings.ignoredGroupKeys = {"duplicate:old"};
    settings.excludedPaths = {"~/Keep"};
    settings.telemetryOptIn = true;

    const DuplicateReviewSelectionState empty;
    // A state without ignores must not wipe those already saved. Folding is a union, so "old-key",
    // present on both sides below, appears once in the result.
    EXPECT_EQ(empty.applyingIgnores(settings), settings);

    const DuplicateReviewSelectionState state{{"selected"}, {"old-key", "new-key"}, {"duplicate:new"}};
    const auto folded = state.applyingIgnores(settings);
    EXPECT_EQ(folded.ignoredCandidateKeys, (std::set<std::string>{"new-key", "old-key"}));
    EXPECT_EQ(folded.ignoredGroupKeys, (std::set<std::string>{"duplicate:new", "duplicate:old"}));
    // Putting the two ignore sets back and comparing the whole settings object shows that no other
    // compared field changed, and that the "selected" key was not stored anywhere in it.
    auto rest = folded;
    rest.ignoredCandidateKeys = settings.ignoredCandidateKeys;
    rest.ignoredGroupKeys = settings.ignoredGroupKeys;
    EXPECT_EQ(rest, settings);

    // The next review skips what was folded in.
    const auto again = selectionDuplicateCopy("~/x", "new");
    EXPECT_FALSE(DuplicateReviewSelectionState::initial({again}, folded).isSelected(again));
}

TEST(DuplicateReviewSelection, JsonHoldsExactlyTheThreeKeys) {
    const DuplicateReviewSelectionState state{{"a", "b"}, {"c"}, {"duplicate:d", ""}};
    const nlohmann::json json = state;
    EXPECT_EQ(json.size(), 3u);
    EXPECT_EQ(json.get<DuplicateReviewSelectionState>(), state);

    auto extra = json;
    extra["note"] = "ignored";
    EXPECT_EQ(extra.get<DuplicateReviewSelectionState>(), state);

    for (const char* key : {"selectedCandidateKeys", "ignoredCandidateKeys", "ignoredGroupKeys"}) {
        // Each variant starts from a fresh copy of the good JSON, so exactly one key is wrong at a
        // time. All three keys are required and must be arrays of strings: a missing key, plain
        // text and an array holding the number 1 each have to throw, while an unknown extra key is
        // accepted.
        auto missing = json;
        missing.erase(key);
        EXPECT_ANY_THROW((void)missing.get<DuplicateReviewSelectionState>()) << key;
        auto mistyped = json;
        mistyped[key] = "text";
        EXPECT_ANY_THROW((void)mistyped.get<DuplicateReviewSelectionState>()) << key;
        auto wrongElement = json;
        wrongElement[key] = nlohmann::json::array({1});
        EXPECT_ANY_THROW((void)wrongElement.get<DuplicateReviewSelectionState>()) << key;
    }
}

} // namespace
} // namespace corvane
