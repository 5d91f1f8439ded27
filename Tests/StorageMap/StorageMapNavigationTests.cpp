/*
 * Checks map browsing and selection as plain values: each step takes a state and returns a new
 * one, so an earlier state stays usable and can be compared with a later one. Drilling down and
 * moving up push the folder being left onto the back stack and empty the forward stack, while
 * going back and forward shifts paths between the two. The selection tests set the selected and
 * hovered paths independently. Both kinds of state are also sent through JSON, where they treat
 * absent keys differently.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/StorageMap/StorageMapNavigation.hpp"
#include "StorageMapTestSupport.hpp"

namespace corvane {
namespace {

using namespace storagemaptest;
namespace navigator = StorageMapNavigator;
using Paths = std::vector<std::string>;

TEST(StorageMapNavigation, BackAndForwardStacks) {
    const auto a = navigator::initial(folder("/A", 0));
    EXPECT_EQ(a.currentPath, "/A");
    // With nothing on the stack, a step returns an equal state, so callers need not test for an
    // empty history first.
    EXPECT_EQ(navigator::goBack(a), a);
    EXPECT_EQ(navigator::goForward(a), a);

    // The inner call runs first, so the visits are /A, /A/B, /A/C.
    const auto c = navigator::drillDown(folder("/A/C", 0), navigator::drillDown(folder("/A/B", 0), a));
    EXPECT_EQ(c.currentPath, "/A/C");
    EXPECT_EQ(c.backStack, (Paths{"/A", "/A/B"}));
    const auto b = navigator::goBack(c);
    EXPECT_EQ(b.currentPath, "/A/B");
    EXPECT_EQ(b.backStack, (Paths{"/A"}));
    EXPECT_EQ(b.forwardStack, (Paths{"/A/C"}));
    const auto first = navigator::goBack(b);
    EXPECT_EQ(first.currentPath, "/A");
    EXPECT_TRUE(first.backStack.empty());
    // The front of the forward stack is the next stop: going back from /A/B puts it ahead of /A/C,
    // and going forward takes it off again.
    EXPECT_EQ(first.forwardStack, (Paths{"/A/B", "/A/C"}));
    EXPECT_EQ(first.breadcrumbs, (Paths{"/", "A"}));
    const auto forward = navigator::goForward(first);
    EXPECT_EQ(forward, b);
    EXPECT_EQ(navigator::goBack(navigator::goForward(b)), b);

    const auto d = navigator::drillDown(folder("/A/D", 0), b);
    EXPECT_TRUE(d.forwardStack.empty());
    EXPECT_EQ(d.backStack, (Paths{"/A", "/A/B"}));
    // Drilling into the folder already shown still counts as a step, so one step back lands on the
    // same path.
    const auto again = navigator::drillDown(folder("/A/D", 0), d);
    EXPECT_EQ(again.backStack.back(), "/A/D");
    EXPECT_EQ(navigator::goBack(again).currentPath, "/A/D");
}

TEST(StorageMapNavigation, BreadcrumbsAreStandardizedAndThePathIsKept) {
    struct Case {
        std::string path;
        Paths breadcrumbs;
    };
    // "Music/.." cancels out, "." and a trailing slash add no crumb, and an empty path still
    // yields one empty crumb.
    const std::vector<Case> cases = {
        {"/Users/ana", {"/", "Users", "ana"}},
        {"/Users/ana/./Music/../Movies", {"/", "Users", "ana", "Movies"}},
        {"/Users/ana/Music/", {"/", "Users", "ana", "Music"}},
        {"/", {"/"}},
        {"", {""}},
    };
    for (const auto& c : cases) {
        const auto state = navigator::initial(folder(c.path, 0));
        EXPECT_EQ(state.currentPath, c.path);
        EXPECT_EQ(state.breadcrumbs, c.breadcrumbs) << c.path;
    }
}

TEST(StorageMapNavigation, MovingUp) {
    // Stepping back to /Users leaves Music ahead, which gives the later move up from this state a
    // forward entry to discard.
    const auto music = navigator::goBack(navigator::drillDown(folder("/Users/ana/Music", 0), navigator::initial(folder("/Users", 0))));
    ASSERT_EQ(music.forwardStack, (Paths{"/Users/ana/Music"}));
    const auto fromMusic = navigator::goForward(music);
    const auto up = navigator::moveUp(fromMusic);
    EXPECT_EQ(up.currentPath, "/Users/ana");
    EXPECT_EQ(up.breadcrumbs, (Paths{"/", "Users", "ana"}));
    EXPECT_EQ(up.backStack, (Paths{"/Users", "/Users/ana/Music"}));
    EXPECT_TRUE(up.forwardStack.empty());
    EXPECT_TRUE(navigator::moveUp(music).forwardStack.empty()); // a move up discards the forward stack
    EXPECT_EQ(navigator::moveUp(navigator::initial(folder("/Users", 0))).currentPath, "/");
    const auto root = navigator::initial(folder("/", 0));
    // A path with no parent to show comes back unchanged, without an extra back entry.
    EXPECT_EQ(navigator::moveUp(root), root);
    const auto relative = navigator::initial(folder("name", 0));
    EXPECT_EQ(navigator::moveUp(relative), relative);
}

TEST(StorageMapSelection, SelectingHoveringAndItsText) {
    const StorageMapSelectionState none;
    EXPECT_FALSE(none.isHighlighted(file("/a", 1)));
    const auto hovered = none.hovering("/b");
    const auto both = hovered.selecting("/a");
    EXPECT_EQ(both, (StorageMapSelectionState{"/a", "/b"}));
    EXPECT_TRUE(both.isHighlighted(file("/a", 1)));
    EXPECT_TRUE(both.isHighlighted(file("/b", 1)));
    EXPECT_FALSE(both.isHighlighted(file("/", 1))); // an ancestor is not highlighted
    EXPECT_EQ(both.hovering(std::nullopt), (StorageMapSelectionState{"/a", std::nullopt}));
    EXPECT_EQ(both.selecting(std::nullopt), (StorageMapSelectionState{std::nullopt, "/b"}));

    // An unset path is left out rather than written as null, which is why an empty object reads as
    // no selection.
    EXPECT_EQ(nlohmann::json(hovered).dump(), R"({"hoveredPath":"/b"})");
    EXPECT_EQ(nlohmann::json::parse("{}").get<StorageMapSelectionState>(), none);
    EXPECT_EQ(nlohmann::json(both).get<StorageMapSelectionState>(), both);

    const auto state = navigator::drillDown(folder("/x/y", 0), navigator::initial(folder("/x", 0)));
    EXPECT_EQ(nlohmann::json(state).get<StorageMapNavigationState>(), state);
    // Unlike the selection, a navigation state with a key missing is refused.
    auto missing = nlohmann::json(state);
    missing.erase("forwardStack");
    EXPECT_THROW(missing.get<StorageMapNavigationState>(), CorvaneError);
}

} // namespace
} // namespace corvane
