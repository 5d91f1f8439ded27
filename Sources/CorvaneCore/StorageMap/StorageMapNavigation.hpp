#pragma once

// Moving through a storage map like a browser: the folder shown, its breadcrumbs, and back and
// forward stacks (StorageMapNavigationState, each move a new value made by StorageMapNavigator),
// and which node is selected and which is under the pointer (StorageMapSelectionState).
//
// The current path is kept as given; only the breadcrumbs are standardized ("." dropped, ".."
// removing the component before it, lexically, links not resolved), root "/" first.
// Neither stack has a cap. Going back then forward (or forward then back) restores a state
// exactly; a drill down or a move up discards the forward stack.
//
// JSON: navigation "currentPath", "breadcrumbs", "backStack", "forwardStack", all required;
// selection "selectedPath" and "hoveredPath", each written only when present.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/StorageMap/StorageNode.hpp"

namespace corvane {

struct StorageMapNavigationState {
    std::string currentPath;
    std::vector<std::string> breadcrumbs;
    std::vector<std::string> backStack;    // most recent last
    std::vector<std::string> forwardStack; // next first

    bool operator==(const StorageMapNavigationState&) const = default;
};

namespace StorageMapNavigator {

// The components of the standardized path, "/" first; the path itself alone when there are none.
std::vector<std::string> breadcrumbs(const std::string& path);

StorageMapNavigationState initial(const StorageNode& root);
// Does not check where the target lies: drilling into the current path pushes it again.
StorageMapNavigationState drillDown(const StorageNode& target, const StorageMapNavigationState& from);
// Unchanged when the back (forward) stack is empty.
StorageMapNavigationState goBack(const StorageMapNavigationState& from);
StorageMapNavigationState goForward(const StorageMapNavigationState& from);
// To the current path without its last component; unchanged when that is the path itself ("/")
// or empty.
StorageMapNavigationState moveUp(const StorageMapNavigationState& from);

} // namespace StorageMapNavigator

struct StorageMapSelectionState {
    std::optional<std::string> selectedPath;
    std::optional<std::string> hoveredPath;

    bool operator==(const StorageMapSelectionState&) const = default;

    StorageMapSelectionState selecting(std::optional<std::string> path) const;
    StorageMapSelectionState hovering(std::optional<std::string> path) const;
    // The path is the selected or the hovered one, compared as whole strings (an ancestor of the
    // selected node is not highlighted).
    bool isHighlighted(const std::string& path) const;
    bool isHighlighted(const StorageNode& node) const { return isHighlighted(node.path); }
    bool isSelected(const std::string& path) const { return selectedPath && *selectedPath == path; }
};

void to_json(nlohmann::json& json, const StorageMapNavigationState& state);
void from_json(const nlohmann::json& json, StorageMapNavigationState& state);
void to_json(nlohmann::json& json, const StorageMapSelectionState& state);
void from_json(const nlohmann::json& json, StorageMapSelectionState& state);

} // namespace corvane
