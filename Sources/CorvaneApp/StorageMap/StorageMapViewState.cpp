/*
 * Holds the rules by which the map's state changes, as free functions over a state passed in, so
 * they need neither a view nor a worker. beginBuild() and finishBuild() bracket a build, and the
 * controller reads the tree between them. Navigation and selection are kept as paths and looked up
 * in the current tree on use; currentNode() gives the folder that taps and row drills start from.
 * A review request passes a chain of refusals before it yields a candidate.
 */
#include "CorvaneApp/StorageMap/StorageMapViewState.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/FolderAccessTexts.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"
#include "CorvaneCore/StorageMap/StorageMapViewBuilder.hpp"

namespace corvane::app {

namespace {

inline constexpr EnumTable<StorageMapGraphicStyle, 2> kStorageMapGraphicStyleNames{
    {{{StorageMapGraphicStyle::treemap, "treemap"}, {StorageMapGraphicStyle::sunburst, "sunburst"}}}};

} // namespace

std::string_view toString(StorageMapGraphicStyle style) { return kStorageMapGraphicStyleNames.name(style); }

std::optional<StorageMapGraphicStyle> parseStorageMapGraphicStyle(std::string_view rawValue) {
    return kStorageMapGraphicStyleNames.parse(rawValue);
}

std::string_view title(StorageMapGraphicStyle style) {
    return style == StorageMapGraphicStyle::sunburst ? "Sunburst" : "Treemap";
}

namespace StorageMapViewRules {

const SquarifiedTreemapLayout& treemapLayout() {
    // Made on first use and shared from then on, so every caller works with the same options.
    static const SquarifiedTreemapLayout layout(SquarifiedTreemapLayout::Options{0.01, 48});
    return layout;
}

const SunburstLayout& sunburstLayout() {
    static const SunburstLayout layout(SunburstLayout::Options(2, 0.24, 0.012, 48));
    return layout;
}

const StorageNode* currentNode(const StorageMapViewState& state) {
    if (!state.tree) return nullptr;
    const auto& root = state.tree->root();
    if (!state.navigationState) return &root;
    const auto* node = state.tree->node(state.navigationState->currentPath);
    // A path that is not in the tree falls back to the root, so the result is null only without a
    // tree.
    return node ? node : &root;
}

std::vector<const StorageNode*> ancestorChain(const StorageMapViewState& state) {
    if (!state.tree) return {};
    const auto& root = state.tree->root();
    auto chain = state.tree->chain(state.navigationState ? state.navigationState->currentPath : root.path);
    // Same fallback as currentNode(), which keeps the chain and the folder shown in agreement.
    if (chain.empty()) chain.push_back(&root);
    return chain;
}

// Children of zero bytes do not count, so a folder holding nothing but empty files is treated as
// having nothing to show.
bool hasVisibleChildren(const StorageNode& node) {
    return std::any_of(node.children.begin(), node.children.end(), [](const auto& child) { return child.sizeBytes >= 1; });
}

double intensityOpacity(double fraction, bool dark) {
    // Not a number reads as an empty share, never as a tint of its own.
    const double share = std::isnan(fraction) ? 0 : fraction;
    // The tint is full from a share of one third upwards. A share of 0.1 gives v = 0.3 and p of
    // about 0.58, hence an opacity of about 0.33 in dark mode and 0.46 in light; the ends are 0.16
    // to 0.46 and 0.2 to 0.65.
    const double v = std::min(3 * share, 1.0);
    // A negative base with a fractional exponent makes pow() return NaN, so a negative share is
    // taken as 0 beforehand.
    const double p = std::clamp(v < 0 ? 0 : std::pow(v, 0.45), 0.0, 1.0);
    return dark ? 0.16 + 0.3 * p : 0.2 + 0.45 * p;
}

bool beginBuild(StorageMapViewState& state, bool force) {
    // Checked before force is looked at, so a refused call cannot wipe the state that the running
    // build will complete.
    if (state.isBuildingTree) return false;
    // Dropping the tree here is also what lets a forced build past the check for an existing tree
    // below.
    if (force) {
        state.tree.reset();
        state.navigationState.reset();
        state.selectionState = {};
    }
    if (state.tree) return false;
    state.isBuildingTree = true;
    state.statusMessage.reset();
    return true;
}

std::string unreadableRootMessage(const std::string& rootPath, HomeLayoutKind layout) {
    const std::string advice = layout == HomeLayoutKind::freedesktop ? std::string(unreadableFolderRecovery(layout))
                                                                     : "Grant Full Disk Access or pick a readable folder.";
    return "Corvane could not read " + rootPath + ". " + advice;
}

void finishBuild(StorageMapViewState& state, std::shared_ptr<const StorageMapTree> tree, const std::string& rootPath,
                 HomeLayoutKind layout) {
    state.isBuildingTree = false;
    // Without a tree only the flag and the message change. state.tree stays empty after
    // beginBuild(), so a later build needs no force.
    if (!tree) {
        state.statusMessage = unreadableRootMessage(rootPath, layout);
        return;
    }
    // Has to precede the next line, which moves the pointer out of tree.
    state.navigationState = StorageMapNavigator::initial(tree->root());
    state.tree = std::move(tree);
}

void navigate(StorageMapViewState& state, const StorageNode& node) {
    if (!state.navigationState || node.path == state.navigationState->currentPath) return;
    state.navigationState = StorageMapNavigator::drillDown(node, *state.navigationState);
}

void goBack(StorageMapViewState& state) {
    if (state.navigationState) state.navigationState = StorageMapNavigator::goBack(*state.navigationState);
}

void drill(StorageMapViewState& state, const StorageNode& node) {
    StorageMapNavigationState base;
    if (state.navigationState) {
        base = *state.navigationState;
    } else {
        base.currentPath = node.path;
        base.breadcrumbs = {node.path};
    }
    state.navigationState = StorageMapNavigator::drillDown(node, base);
}

void handleTap(StorageMapViewState& state, const std::string& path, bool isDirectory) {
    // Selection comes before any test, so tapping a file, or a folder that cannot be opened, still
    // selects it and clears the status line.
    state.selectionState = state.selectionState.selecting(path);
    state.statusMessage.reset();
    const auto* shown = currentNode(state);
    if (!isDirectory || !shown || path == shown->path) return;
    // Searched only at or below the folder shown, so a path from another branch is selected but
    // not opened.
    const auto* folder = state.tree->node(path, *shown);
    if (folder && hasVisibleChildren(*folder)) drill(state, *folder);
}

void selectRow(StorageMapViewState& state, const std::string& path) {
    state.selectionState = state.selectionState.selecting(path);
    state.statusMessage.reset();
}

// Opens a folder even when it has no visible children, where handleTap() would only select it. An
// aggregate row is selected but never opened.
void drillRow(StorageMapViewState& state, const std::string& path, bool isDirectory, bool isAggregate) {
    selectRow(state, path);
    const auto* shown = currentNode(state);
    if (!isDirectory || isAggregate || !shown) return;
    if (const auto* folder = state.tree->node(path, *shown)) drill(state, *folder);
}

void hover(StorageMapViewState& state, std::optional<std::string> path) {
    state.selectionState = state.selectionState.hovering(std::move(path));
}

const StorageNode* selectedNode(const StorageMapViewState& state) {
    if (!state.tree || !state.selectionState.selectedPath) return nullptr;
    // Searches the whole tree, so a selection outlives navigating to another folder.
    return state.tree->node(*state.selectionState.selectedPath);
}

std::optional<ScanCandidate> matchingCandidate(const StorageNode& node, const std::vector<ScanCandidate>& candidates,
                                               const std::filesystem::path& home) {
    // A finding may give its path relative to the home or in full, so both forms of the node's
    // path are compared. The first match in list order wins; findings of another kind or without a
    // path are passed over.
    const std::string relative = FileSystemUtilities::pathRelativeToHome(node.path, home);
    for (const auto& candidate : candidates) {
        if (candidate.kind != CandidateKind::storageNode || !candidate.path) continue;
        if (*candidate.path == relative || *candidate.path == node.path) return candidate;
    }
    return std::nullopt;
}

bool isKeptFolder(const StorageNode& node, const std::vector<std::string>& keptFolders) {
    if (!node.isDirectory) return false;
    // Normalised the same way as the entries made by keptFolders(), so comparing strings is
    // enough. Only the folder itself matches, not what lies inside it.
    const std::string path = FileSystemUtilities::standardizedPath(node.path).string();
    return std::find(keptFolders.begin(), keptFolders.end(), path) != keptFolders.end();
}

std::string keptFolderText(const std::string& name) {
    return name + " is a folder the desktop keeps for itself and its programs, so it is never removed whole. Open it "
                  "to review what is inside.";
}

std::vector<std::string> keptFolders(const std::filesystem::path& home) {
    // The home itself heads the list, so it is refused as a whole along with the folders
    // HomeLayout names.
    std::vector<std::string> folders{FileSystemUtilities::standardizedPath(home).string()};
    for (const auto& folder : HomeLayout::fromProcessEnvironment(home).keptFolders(home)) {
        folders.push_back(FileSystemUtilities::standardizedPath(folder).string());
    }
    return folders;
}

void returnTo(StorageMapViewState& state, const std::string& path) {
    if (!state.tree || !state.navigationState) return;
    const auto* node = &state.tree->root();
    const std::string target = FileSystemUtilities::standardizedPath(path).string();
    // Goes down one level at a time and drills at each, so the navigation passes through every
    // folder in between. From /h to /h/a/b it opens /h/a and then /h/a/b.
    while (node->path != target) {
        const auto next = std::find_if(node->children.begin(), node->children.end(), [&](const StorageNode& child) {
            return child.isDirectory && FileSystemUtilities::isContained(target, child.path);
        });
        // The target no longer exists in the new tree: the deepest folder reached stays open, such
        // as /h/a when /h/a/b is gone.
        if (next == node->children.end()) return;
        node = &*next;
        drill(state, *node);
    }
}

StorageMapReviewOutcome requestReview(const StorageNode& node, const std::vector<ScanCandidate>& candidates,
                                      const std::filesystem::path& home, std::string_view moduleTitle,
                                      HomeLayoutKind layout, const std::vector<std::string>& keptFolders) {
    // This and the kept-folder test come before the findings are consulted, so a matching finding
    // cannot carry a blocked or kept node into removal.
    if (!node.selectable) {
        return {std::nullopt, node.name + " is blocked by safety policy and cannot be queued for removal."};
    }
    if (isKeptFolder(node, keptFolders)) return {std::nullopt, keptFolderText(node.name)};
    const auto match = matchingCandidate(node, candidates, home);
    if (!match) {
        return {std::nullopt, "Run \u201cScan " + std::string(moduleTitle) +
                                  "\u201d first: only items from the module scan can enter the review-first removal "
                                  "flow. You can still reveal " +
                                  node.name + " in " + std::string(PlatformTerms(layout)[PlatformTerm::finder]) + "."};
    }
    // A match alone is not enough. The plan is made from the full list with only this finding's
    // key selected, and an empty plan means it was turned down.
    const auto plan = StorageMapViewBuilder::removalReviewPlan(candidates, {match->stableKey()});
    if (plan.candidates.empty()) return {std::nullopt, node.name + " is not eligible for removal in this scan."};
    return {plan.candidates.front(), std::nullopt};
}

} // namespace StorageMapViewRules

} // namespace corvane::app
