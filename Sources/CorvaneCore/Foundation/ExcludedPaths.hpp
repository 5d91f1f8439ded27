#pragma once

// The user's excluded paths, whatever form they were written in.
//
// Settings accept a folder as a full path ("/home/me/.cache/mozilla"), home-relative
// ("~/.cache/mozilla") and with or without a trailing slash; all of them name the same folder.
// The normal form is the one findings use: "~" or "~/rest" for the home and what lies below it, the
// absolute path otherwise, with "." / ".." and repeated or trailing slashes resolved lexically.
// Text that names no folder (blank, relative, "~user/...") has no normal form: such an entry
// never matches anything rather than matching relative to whatever folder a program runs in.
//
// An excluded folder binds itself and everything below it; a folder holding an excluded one is
// not itself excluded, but acting on it whole would take the excluded folder with it, so
// `excludedWithin` names that case for the executor.
//
// An exclusion names a folder however it is reached. Each entry binds the folder as written and
// the folder the written path leads to on disk (every link followed, a part not there yet taken
// as written), resolved when the matcher is made: once per scan, and again for every action, so
// a link changed since the scan is read as it stands. An item matches by the place it is written
// at and by its real place (its folders resolved, the item itself not followed), so
// "~/Projekte/keep/a.txt" lies in an exclusion written "~/Desktop/ProjLink/keep" when ProjLink
// leads to ~/Projekte, and the other way round. Resolving only compares places; nothing here acts.

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The normal form of `written` for the user whose home is `home`, or nothing.
std::optional<std::string> normalizedExcludedPath(std::string_view written, const std::filesystem::path& home);

class ExcludedPathMatcher {
public:
    ExcludedPathMatcher() = default;
    // Entries without a normal form are dropped; each entry is normalised once here.
    ExcludedPathMatcher(const std::set<std::string>& excludedPaths, const std::filesystem::path& home);

    bool empty() const { return entries_.empty(); }

    // The excluded entry (normal form) that `path` ("~/…" or absolute, as findings and actions
    // write it) is, or lies below; nothing for any other path, a relative one included.
    std::optional<std::string> excluding(std::string_view path) const;
    // The first excluded entry that lies strictly below `path`.
    std::optional<std::string> excludedWithin(std::string_view path) const;

private:
    struct Entry {
        std::string normal;                         // as shown
        std::vector<std::filesystem::path> places;  // the home expanded; then where it leads, when elsewhere
    };
    struct ResolvedFolders;
    // The item's place as written ("~" expanded, standardized) and its real place.
    struct ItemPlaces {
        std::filesystem::path written;
        std::filesystem::path real;
    };
    std::optional<ItemPlaces> places(std::string_view path) const;

    std::filesystem::path home_;
    std::vector<Entry> entries_;
    // The folders of items already resolved, by their written path (items of one folder share it).
    std::shared_ptr<ResolvedFolders> resolvedFolders_;
};

} // namespace corvane
