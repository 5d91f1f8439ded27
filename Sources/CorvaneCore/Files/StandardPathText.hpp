#pragma once

// The standardized text of a path (FileSystemUtilities::standardizedPath) without building it when
// the text is standard already, as every path the walker lists is: absolute, no empty, "." or ".."
// component, no trailing "/". Bookkeeping over a whole index (de-duplicating, testing against a few
// folders) then costs no allocation per file.

#include <filesystem>
#include <string>
#include <string_view>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {

inline bool isStandardPathText(std::string_view text) {
    if (text.empty() || text.front() != '/') return false;
    if (text.size() == 1) return true;
    if (text.back() == '/') return false;
    std::size_t start = 1;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view component = text.substr(start, end - start);
        if (component.empty() || component == "." || component == "..") return false;
        start = end + 1;
    }
    return true;
}

// A view of the path's standardized text: the path's own text when standard, else `scratch`
// filled with the standardized form. Valid while both live unchanged.
inline std::string_view standardPathText(const std::filesystem::path& url, std::string& scratch) {
    if (isStandardPathText(url.native())) return url.native();
    scratch = FileSystemUtilities::standardizedPath(url).string();
    return scratch;
}

// The item is the folder itself or below it, both given as standardized text (isContained's rule).
inline bool standardPathIsWithin(std::string_view item, std::string_view folder) {
    if (folder == "/") return !item.empty() && item.front() == '/';
    if (!item.starts_with(folder)) return false;
    return item.size() == folder.size() || item[folder.size()] == '/';
}

} // namespace corvane
