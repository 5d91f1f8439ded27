/*
 * Computes each navigation step as a new state and leaves the one passed in untouched. Every move
 * that changes the path goes through navigationAt, which derives the breadcrumbs from the new path
 * so the two agree. The moves differ in what they do with the stacks: going back or forward shifts
 * one path across, while drilling down or moving up records the current path and empties the
 * forward stack. Selection changes work the same way, replacing one of two independent marks.
 */
#include "CorvaneCore/StorageMap/StorageMapNavigation.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

namespace {

StorageMapNavigationState navigationAt(std::string path, std::vector<std::string> backStack,
                                       std::vector<std::string> forwardStack) {
    StorageMapNavigationState state;
    // Has to come before the next line, which moves `path` away.
    state.breadcrumbs = StorageMapNavigator::breadcrumbs(path);
    state.currentPath = std::move(path);
    state.backStack = std::move(backStack);
    state.forwardStack = std::move(forwardStack);
    return state;
}

// The stack is taken by value, so the push changes a copy and not the state it came from.
std::vector<std::string> pushed(std::vector<std::string> stack, const std::string& path) {
    stack.push_back(path);
    return stack;
}

} // namespace

namespace StorageMapNavigator {

std::vector<std::string> breadcrumbs(const std::string& path) {
    if (path.empty()) return {path};
    const std::string standardized = FileSystemUtilities::standardizedPath(path).string();
    std::vector<std::string> components{"/"};
    // A view into `standardized`, which must outlive the loop; the components are copied out as
    // strings.
    std::string_view rest = standardized;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view component = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // Skips the empty piece before a leading slash, so "/a/b" gives "/", "a", "b" without a
        // blank entry.
        if (!component.empty()) components.emplace_back(component);
    }
    return components;
}

StorageMapNavigationState initial(const StorageNode& root) { return navigationAt(root.path, {}, {}); }

StorageMapNavigationState drillDown(const StorageNode& target, const StorageMapNavigationState& from) {
    return navigationAt(target.path, pushed(from.backStack, from.currentPath), {});
}

// With back [A, B], current C and forward [D], the result is back [A], current B, forward [C, D].
// The current path goes to the front of the forward stack, where goForward takes it from.
StorageMapNavigationState goBack(const StorageMapNavigationState& from) {
    if (from.backStack.empty()) return from;
    std::vector<std::string> back(from.backStack.begin(), from.backStack.end() - 1);
    std::vector<std::string> forward{from.currentPath};
    forward.insert(forward.end(), from.forwardStack.begin(), from.forwardStack.end());
    return navigationAt(from.backStack.back(), std::move(back), std::move(forward));
}

// The mirror of goBack: back [A], current B, forward [C, D] becomes back [A, B], current C,
// forward [D].
StorageMapNavigationState goForward(const StorageMapNavigationState& from) {
    if (from.forwardStack.empty()) return from;
    std::vector<std::string> forward(from.forwardStack.begin() + 1, from.forwardStack.end());
    return navigationAt(from.forwardStack.front(), pushed(from.backStack, from.currentPath), std::move(forward));
}

// Trailing slashes are dropped first, so "/a/b/" goes to "/a" and not to "/a/b". A slash at
// position 0 is kept as the parent, so "/a" goes to "/". A name without a slash has no parent and
// changes nothing.
StorageMapNavigationState moveUp(const StorageMapNavigationState& from) {
    std::string path = from.currentPath;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const auto slash = path.rfind('/');
    std::string parent;
    if (slash == 0) {
        parent = "/";
    } else if (slash != std::string::npos) {
        parent = path.substr(0, slash);
    }
    // Both comparisons are needed: "//" is trimmed to "/", whose parent "/" differs from the
    // current path but equals the trimmed one.
    if (parent.empty() || parent == from.currentPath || parent == path) return from;
    return navigationAt(std::move(parent), pushed(from.backStack, from.currentPath), {});
}

} // namespace StorageMapNavigator

// Keeps the hovered path; passing no path clears the selection.
StorageMapSelectionState StorageMapSelectionState::selecting(std::optional<std::string> path) const {
    return StorageMapSelectionState{std::move(path), hoveredPath};
}

StorageMapSelectionState StorageMapSelectionState::hovering(std::optional<std::string> path) const {
    return StorageMapSelectionState{selectedPath, std::move(path)};
}

bool StorageMapSelectionState::isHighlighted(const std::string& path) const {
    return isSelected(path) || (hoveredPath && *hoveredPath == path);
}

void to_json(nlohmann::json& json, const StorageMapNavigationState& state) {
    json = nlohmann::json{
        {"currentPath", state.currentPath},
        {"breadcrumbs", state.breadcrumbs},
        {"backStack", state.backStack},
        {"forwardStack", state.forwardStack},
    };
}

// The breadcrumbs are taken as stored, not derived again from currentPath. The caller's state is
// replaced only after all four members were read.
void from_json(const nlohmann::json& json, StorageMapNavigationState& state) {
    StorageMapNavigationState decoded;
    decoded.currentPath = requireMember<std::string>(json, "currentPath");
    decoded.breadcrumbs = requireMember<std::vector<std::string>>(json, "breadcrumbs");
    decoded.backStack = requireMember<std::vector<std::string>>(json, "backStack");
    decoded.forwardStack = requireMember<std::vector<std::string>>(json, "forwardStack");
    state = std::move(decoded);
}

void to_json(nlohmann::json& json, const StorageMapSelectionState& state) {
    // Starts from an empty object, so a state with neither path is written as {} and not as null.
    json = nlohmann::json::object();
    if (state.selectedPath) json["selectedPath"] = *state.selectedPath;
    if (state.hoveredPath) json["hoveredPath"] = *state.hoveredPath;
}

void from_json(const nlohmann::json& json, StorageMapSelectionState& state) {
    StorageMapSelectionState decoded;
    decoded.selectedPath = optionalMember<std::string>(json, "selectedPath");
    decoded.hoveredPath = optionalMember<std::string>(json, "hoveredPath");
    // Replaces both paths together, so no earlier selection or hover survives the read.
    state = std::move(decoded);
}

} // namespace corvane
