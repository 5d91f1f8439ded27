// The executor's exclusion guard: the user's excluded paths bind every action, not only the scan
// that listed the item, so an exclusion saved after the scan (or written in another form than the
// finding's path) still keeps the folder where it is.

#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/ExcludedPaths.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"

namespace corvane {

std::optional<std::string> ActionExecutor::exclusionRefusal(const ActionTarget& target) const {
    const auto excludedPaths =
        SettingsStore(CorvanePaths(homeDirectory_, HomeLayout::fromProcessEnvironment(homeDirectory_)).defaultSettingsURL())
            .load()
            .excludedPaths;
    if (excludedPaths.empty()) return std::nullopt;
    // Both the home as given and the home resolved, so a path written either way is recognised.
    for (const auto& home : {homeDirectory_, resolvedHome_}) {
        const ExcludedPathMatcher matcher(excludedPaths, home);
        for (const auto& path : {target.writtenPath, target.resolvedPath}) {
            if (const auto excluded = matcher.excluding(path.string())) return excludedPathRefusal + *excluded + ".";
            if (const auto held = matcher.excludedWithin(path.string())) return holdsExcludedPathRefusal + *held + ".";
        }
    }
    return std::nullopt;
}

} // namespace corvane
