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

#include <filesystem>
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
        std::string normal;              // as shown
        std::filesystem::path absolute;  // the home expanded
    };
    std::optional<std::filesystem::path> absolute(std::string_view path) const;

    std::filesystem::path home_;
    std::vector<Entry> entries_;
};

} // namespace corvane
