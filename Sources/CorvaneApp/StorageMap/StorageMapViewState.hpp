#pragma once

// The storage map view's own state and every rule that moves it. The view maps one folder (the
// home unless a root is given) as a bounded size tree built in the background, shows one folder
// level at a time as a treemap or a sunburst beside a list of the same items, and hands a selected
// item to the file manager or to the review-first removal flow; it never changes a file.
//
// The state lives as long as the view: a new view starts without a tree. Navigation moves only
// through StorageMapNavigator and never touches the selection; a forced rebuild clears the tree,
// the navigation and the selection; a tap, a row click or a new build clears the status line.
// All functions are pure and run on the main thread; only the tree walk runs elsewhere.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneApp/StorageMap/StorageMapTree.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/StorageMap/SquarifiedTreemapLayout.hpp"
#include "CorvaneCore/StorageMap/StorageMapNavigation.hpp"
#include "CorvaneCore/StorageMap/SunburstLayout.hpp"

namespace corvane::app {

enum class StorageMapGraphicStyle { treemap, sunburst };
// Raw values "treemap" and "sunburst"; titles "Treemap" and "Sunburst".
std::string_view toString(StorageMapGraphicStyle style);
std::optional<StorageMapGraphicStyle> parseStorageMapGraphicStyle(std::string_view rawValue);
std::string_view title(StorageMapGraphicStyle style);

struct StorageMapViewState {
    std::shared_ptr<const StorageMapTree> tree; // absent until a build succeeds
    bool isBuildingTree = false;
    StorageMapGraphicStyle graphicStyle = StorageMapGraphicStyle::treemap;
    std::optional<StorageMapNavigationState> navigationState; // absent until a tree exists
    StorageMapSelectionState selectionState;
    std::optional<std::string> statusMessage;
};

// What the footer's review button leads to: a finding for the view model's confirmation, or a
// status sentence and nothing else.
struct StorageMapReviewOutcome {
    std::optional<ScanCandidate> candidate;
    std::optional<std::string> statusMessage;
};

namespace StorageMapViewRules {

// The treemap of the view and of its list: tiles of at least 1% of the folder, at most 48.
const SquarifiedTreemapLayout& treemapLayout();
// Two rings, centre radius 0.24, slices of at least 1.2% of their parent, at most 48 per parent.
const SunburstLayout& sunburstLayout();

// The folder shown: none without a tree; the root without a navigation state or when its current
// path is not in the tree.
const StorageNode* currentNode(const StorageMapViewState& state);
// Root first, down to the folder shown (the root alone when its path is not in the tree).
std::vector<const StorageNode*> ancestorChain(const StorageMapViewState& state);
// At least one child of at least 1 byte.
bool hasVisibleChildren(const StorageNode& node);
// The tint of an item from its share of the folder: 0.2 to 0.65 (light), 0.16 to 0.46 (dark); a
// share of a third or more is the strongest, a negative or not-a-number share the weakest.
double intensityOpacity(double fraction, bool dark);

// Starts a build unless one runs; with `force` the tree, navigation and selection go first, and
// without it an existing tree is kept. Returns whether the caller must now walk the tree.
bool beginBuild(StorageMapViewState& state, bool force);
// The walk's result: the tree at its root, or the could-not-read sentence for `rootPath`.
void finishBuild(StorageMapViewState& state, std::shared_ptr<const StorageMapTree> tree, const std::string& rootPath,
                 HomeLayoutKind layout);
std::string unreadableRootMessage(const std::string& rootPath, HomeLayoutKind layout);

// A breadcrumb: drills to the node (an ancestor too, so "Go back" returns to the deeper folder);
// nothing for the folder already shown or without a navigation state.
void navigate(StorageMapViewState& state, const StorageNode& node);
void goBack(StorageMapViewState& state);
// Drills into a folder from the current navigation state (a fresh one at the node without one).
void drill(StorageMapViewState& state, const StorageNode& node);
// A tile or slice: selects it and clears the status line; a folder below the shown one with sized
// children is drilled into, anything else (a file, the "Other" item, an empty folder) only selected.
void handleTap(StorageMapViewState& state, const std::string& path, bool isDirectory);
// A list row's click: selects it and clears the status line.
void selectRow(StorageMapViewState& state, const std::string& path);
// A list row's double-click (after its clicks selected it): drills into a folder row found below
// the shown folder, even one without sized children; the "Other" row and files only stay selected.
void drillRow(StorageMapViewState& state, const std::string& path, bool isDirectory, bool isAggregate);
void hover(StorageMapViewState& state, std::optional<std::string> path);

// The node the selected path names anywhere in the tree; none for "Other", which is not in it.
const StorageNode* selectedNode(const StorageMapViewState& state);

// The first storage-node finding whose path is the node's home-relative form ("~/...") or its full
// path, compared exactly (no case folding).
std::optional<ScanCandidate> matchingCandidate(const StorageNode& node, const std::vector<ScanCandidate>& candidates,
                                               const std::filesystem::path& home);
// Whether the node is one of `keptFolders` (standardized paths): a folder no action takes whole.
bool isKeptFolder(const StorageNode& node, const std::vector<std::string>& keptFolders);
// Why such a folder offers no removal, naming it.
std::string keptFolderText(const std::string& name);
// The folders the map offers no removal for: the home and the folders the desktop keeps for itself
// (HomeLayout::keptFolders of the home under this process's layout), standardized.
std::vector<std::string> keptFolders(const std::filesystem::path& home);

// The footer's review: refuses a system-critical node and a kept folder, asks for the module's scan
// when no finding matches, says so when the plan drops the finding, else hands over the plan's
// first finding.
StorageMapReviewOutcome requestReview(const StorageNode& node, const std::vector<ScanCandidate>& candidates,
                                      const std::filesystem::path& home, std::string_view moduleTitle,
                                      HomeLayoutKind layout, const std::vector<std::string>& keptFolders = {});

// Where the map shows the same folder again after it was measured anew: the new tree drilled down,
// level by level, to the deepest folder of `path` it still holds.
void returnTo(StorageMapViewState& state, const std::string& path);

} // namespace StorageMapViewRules

} // namespace corvane::app
