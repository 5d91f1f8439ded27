#include "CorvaneCore/LocalAI/LocalAIHomeLayout.hpp"

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane::LocalAIInventory {

namespace fs = std::filesystem;

std::vector<LocalAIInventoryItem> withFreedesktopCacheTwins(std::vector<LocalAIInventoryItem> items, const fs::path& home,
                                                            const fs::path& cacheHome) {
    const fs::path macCaches = FileSystemUtilities::standardizedPath(home / "Library" / "Caches");
    const fs::path target = FileSystemUtilities::standardizedPath(cacheHome);
    std::vector<bool> moved(items.size(), false);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const fs::path url = FileSystemUtilities::standardizedPath(items[i].url);
        if (url == macCaches || !FileSystemUtilities::isContained(url, macCaches)) continue;
        items[i].url = target / url.lexically_relative(macCaches);
        moved[i] = true;
    }

    const auto overlaps = [](const fs::path& a, const fs::path& b) {
        return FileSystemUtilities::isContained(a, b) || FileSystemUtilities::isContained(b, a);
    };
    std::vector<bool> dropped(items.size(), false);
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (std::size_t j = 0; moved[i] && !dropped[i] && j < items.size(); ++j) {
            // Against rows that stayed, and against moved rows earlier in the catalogue.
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

} // namespace corvane::LocalAIInventory
