/*
 * Rewrites the macOS places in a list of catalogue rows to where a freedesktop system keeps the
 * same data. The two public functions build a rule that maps a path to its new place, or to
 * nothing, and hand it to one shared pass that moves rows and removes overlaps. Nothing is moved
 * on disk; only the rows' paths change, and the surviving rows keep their order.
 */
#include "CorvaneCore/LocalAI/LocalAIHomeLayout.hpp"

#include <functional>
#include <optional>
#include <system_error>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane::LocalAIInventory {

namespace fs = std::filesystem;

namespace {

// Moves the rows `twin` gives a new place to, then drops each moved row that falls on (or inside,
// or around) a row that stayed or a moved row earlier in the catalogue.
std::vector<LocalAIInventoryItem> withTwins(std::vector<LocalAIInventoryItem> items,
                                            const std::function<std::optional<fs::path>(const fs::path&)>& twin) {
    std::vector<bool> moved(items.size(), false);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (auto place = twin(FileSystemUtilities::standardizedPath(items[i].url))) {
            items[i].url = std::move(*place);
            moved[i] = true;
        }
    }
    const auto overlaps = [](const fs::path& a, const fs::path& b) {
        return FileSystemUtilities::isContained(a, b) || FileSystemUtilities::isContained(b, a);
    };
    // Overlaps are looked for only after all moves are done, so that the comparisons see final
    // places. Of two moved rows that collide, the j < i test drops the later one; a row that
    // stayed is never dropped.
    std::vector<bool> dropped(items.size(), false);
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (std::size_t j = 0; moved[i] && !dropped[i] && j < items.size(); ++j) {
            if (j != i && (!moved[j] || j < i) && overlaps(items[i].url, items[j].url)) dropped[i] = true;
        }
    }
    std::vector<LocalAIInventoryItem> kept;
    kept.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!dropped[i]) kept.push_back(std::move(items[i]));
    }
    return kept;
}

// The part of `url` strictly below `base`, if any.
std::optional<fs::path> below(const fs::path& url, const fs::path& base) {
    if (url == base || !FileSystemUtilities::isContained(url, base)) return std::nullopt;
    return url.lexically_relative(base);
}

} // namespace

std::vector<LocalAIInventoryItem> withFreedesktopCacheTwins(std::vector<LocalAIInventoryItem> items, const fs::path& home,
                                                            const fs::path& cacheHome) {
    const fs::path macCaches = FileSystemUtilities::standardizedPath(home / "Library" / "Caches");
    const fs::path target = FileSystemUtilities::standardizedPath(cacheHome);
    return withTwins(std::move(items), [&](const fs::path& url) -> std::optional<fs::path> {
        if (auto relative = below(url, macCaches)) return target / *relative;
        return std::nullopt;
    });
}

std::vector<LocalAIInventoryItem> withProgramSupportTwins(std::vector<LocalAIInventoryItem> items, const fs::path& home,
                                                          const std::vector<fs::path>& programSupportFolders) {
    if (programSupportFolders.empty()) return items;
    const fs::path macSupport = FileSystemUtilities::standardizedPath(home / "Library" / "Application Support");
    return withTwins(std::move(items), [&](const fs::path& url) -> std::optional<fs::path> {
        const auto relative = below(url, macSupport);
        if (!relative) return std::nullopt;
        // below() excludes the folder itself, so the relative path has at least one part: for
        // Code/Cache the program is Code.
        const fs::path program = *relative->begin();
        for (const auto& folder : programSupportFolders) {
            std::error_code error;
            // The error_code overload reports trouble without throwing, so a folder that can't be
            // checked counts as not holding the program.
            if (fs::is_directory(folder / program, error)) return FileSystemUtilities::standardizedPath(folder) / *relative;
        }
        // The early return for an empty list is what makes front() valid here.
        return FileSystemUtilities::standardizedPath(programSupportFolders.front()) / *relative;
    });
}

} // namespace corvane::LocalAIInventory
