// The executor's exclusion guard: the user's excluded paths bind every action, not only the scan
// that listed the item, so an exclusion saved after the scan (or written in another form than the
// finding's path, or through a link to the folder) still keeps the folder where it is.

#include "CorvaneCore/Actions/ActionExecutor.hpp"

#include <mutex>
#include <optional>
#include <set>

#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/ExcludedPaths.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"

namespace corvane {

namespace {

// The saved exclusions, decoded again only when the settings file's bytes differ from the last
// reading's, so a long batch reads a small file per item instead of decoding the settings each time.
std::set<std::string> savedExclusions(const std::filesystem::path& settingsFile) {
    struct Reading {
        std::filesystem::path file;
        std::optional<std::string> bytes;
        std::set<std::string> excludedPaths;
    };
    static std::mutex mutex;
    static std::optional<Reading> last;
    std::optional<std::string> bytes;
    try {
        bytes = BoundedDataReader::read(settingsFile, SettingsStore::maximumBytes);
    } catch (...) {
        // Missing or unreadable: the store's own reading decides what that means.
    }
    {
        const std::lock_guard lock(mutex);
        if (last && last->file == settingsFile && last->bytes == bytes) return last->excludedPaths;
    }
    Reading fresh{settingsFile, std::move(bytes), SettingsStore(settingsFile).load().excludedPaths};
    const std::lock_guard lock(mutex);
    last = fresh;
    return fresh.excludedPaths;
}

} // namespace

std::optional<std::string> ActionExecutor::exclusionRefusal(const ActionTarget& target) const {
    const auto excludedPaths = savedExclusions(
        CorvanePaths(homeDirectory_, HomeLayout::fromProcessEnvironment(homeDirectory_)).defaultSettingsURL());
    if (excludedPaths.empty()) return std::nullopt;
    // Made for this item: each exclusion is resolved as the disk stands now, and the matcher
    // compares the item's written place and its real place with every place an exclusion binds.
    const ExcludedPathMatcher matcher(excludedPaths, homeDirectory_);
    const std::string path = target.writtenPath.string();
    if (const auto excluded = matcher.excluding(path)) return excludedPathRefusal + *excluded + ".";
    if (const auto held = matcher.excludedWithin(path)) return holdsExcludedPathRefusal + *held + ".";
    return std::nullopt;
}

} // namespace corvane
