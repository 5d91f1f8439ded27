/*
 * Matches paths against the user's exclusions, both as written and as they resolve through links.
 * The constructor turns each exclusion into an entry with a normal text and the places it stands
 * for; places() does the like for a path being asked about. excluding() then looks for an
 * exclusion above the path and excludedWithin() for one below it, and both answer with the entry's
 * normal text. Resolved parent folders are cached behind a mutex.
 */
#include "CorvaneCore/Foundation/ExcludedPaths.hpp"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/PathResolution.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"

namespace corvane {
namespace fs = std::filesystem;

namespace {

// "~", "~/rest" or "/…" expanded and standardized; nothing for any other text.
std::optional<fs::path> absoluteForm(std::string_view text, const fs::path& home) {
    if (text.empty()) return std::nullopt;
    if (text == "~" || text.starts_with("~/")) {
        // "~" needs an absolute home; with an empty or relative one the text is refused, since the
        // result would not be absolute.
        if (home.empty() || home.string().front() != '/') return std::nullopt;
        return FileSystemUtilities::standardizedPath(FileSystemUtilities::expandingHomeRelativePath(text, home));
    }
    // Relative text ends here, and so does "~name/rest", as just the plain "~" is expanded.
    if (text.front() != '/') return std::nullopt;
    return FileSystemUtilities::standardizedPath(fs::path(std::string(text)));
}

} // namespace

// Without a home the absolute form is kept as it is, and texts starting with "~" give nothing.
std::optional<std::string> normalizedExcludedPath(std::string_view written, const fs::path& home) {
    const std::string trimmed = trimmedWhitespaceAndNewlines(written);
    const auto absolute = absoluteForm(trimmed, home);
    if (!absolute) return std::nullopt;
    if (home.empty()) return absolute->string();
    return FileSystemUtilities::pathRelativeToHome(*absolute, home);
}

// Keyed by the parent folder as written, so items of one folder share a single resolution. Entries
// are not refreshed: a link changed later keeps its old answer here.
struct ExcludedPathMatcher::ResolvedFolders {
    std::mutex mutex;
    std::unordered_map<std::string, fs::path> byWrittenFolder;
};

ExcludedPathMatcher::ExcludedPathMatcher(const std::set<std::string>& excludedPaths, const fs::path& home)
    : home_(home), resolvedFolders_(std::make_shared<ResolvedFolders>()) {
    for (const auto& written : excludedPaths) {
        auto normal = normalizedExcludedPath(written, home_);
        // Text that can't be made absolute is dropped and excludes nothing.
        if (!normal) continue;
        auto expanded = absoluteForm(*normal, home_);
        if (!expanded) continue;
        // An entry ends with one to three distinct places: the expanded path, its resolved form
        // and the resolved raw text.
        Entry entry{std::move(*normal), {*expanded}};
        const auto bind = [&](const fs::path& place) {
            if (std::find(entry.places.begin(), entry.places.end(), place) == entry.places.end()) entry.places.push_back(place);
        };
        bind(FileSystemUtilities::fullyResolvedPath(*expanded));
        // As the system reads the text itself: ".." after a link leads out of the folder the link
        // names, not back to where the link stands.
        const std::string trimmed = trimmedWhitespaceAndNewlines(written);
        bind(FileSystemUtilities::fullyResolvedPath(FileSystemUtilities::expandingHomeRelativePath(trimmed, home_)));
        entries_.push_back(std::move(entry));
    }
}

std::optional<ExcludedPathMatcher::ItemPlaces> ExcludedPathMatcher::places(std::string_view path) const {
    auto written = absoluteForm(path, home_);
    if (!written) return std::nullopt;
    // The root has no file name to join to a resolved folder, so it stands for itself in both
    // forms.
    if (*written == written->root_path()) return ItemPlaces{*written, *written};
    const std::string folder = written->parent_path().string();
    std::optional<fs::path> resolvedFolder;
    {
        const std::lock_guard lock(resolvedFolders_->mutex);
        if (const auto found = resolvedFolders_->byWrittenFolder.find(folder); found != resolvedFolders_->byWrittenFolder.end()) {
            resolvedFolder = found->second;
        }
    }
    if (!resolvedFolder) {
        // Resolved outside the lock, so that other threads don't wait for it. Two threads may
        // resolve the same folder; emplace then keeps the first result.
        resolvedFolder = FileSystemUtilities::fullyResolvedPath(written->parent_path());
        const std::lock_guard lock(resolvedFolders_->mutex);
        resolvedFolders_->byWrittenFolder.emplace(folder, *resolvedFolder);
    }
    // Just the folder is resolved; the last name is kept, so an item that is itself a link is
    // judged by where it stands and not by its target. This must come before the move of written
    // below.
    fs::path real = *resolvedFolder / written->filename();
    return ItemPlaces{std::move(*written), std::move(real)};
}

std::optional<std::string> ExcludedPathMatcher::excluding(std::string_view path) const {
    // Without entries no path needs resolving.
    if (entries_.empty()) return std::nullopt;
    const auto item = places(path);
    if (!item) return std::nullopt;
    for (const auto* place : {&item->written, &item->real}) {
        for (const auto& entry : entries_) {
            for (const auto& excluded : entry.places) {
                if (FileSystemUtilities::isContained(*place, excluded)) return entry.normal;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> ExcludedPathMatcher::excludedWithin(std::string_view path) const {
    if (entries_.empty()) return std::nullopt;
    const auto item = places(path);
    if (!item) return std::nullopt;
    for (const auto* place : {&item->written, &item->real}) {
        for (const auto& entry : entries_) {
            for (const auto& excluded : entry.places) {
                // The reverse of excluding(): with "/d/a/keep" excluded, asking about "/d/a" finds
                // it. The inequality leaves out the path that is the excluded place itself.
                if (excluded != *place && FileSystemUtilities::isContained(excluded, *place)) return entry.normal;
            }
        }
    }
    return std::nullopt;
}

} // namespace corvane
