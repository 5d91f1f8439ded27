#include "CorvaneCore/Foundation/PathResolution.hpp"

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane::FileSystemUtilities {
namespace fs = std::filesystem;

fs::path resolvingParentFolders(const fs::path& absolutePath) {
    const fs::path standardized = standardizedPath(absolutePath);
    const std::string& text = standardized.native();
    if (text == "/") return standardized;
    // The "/" before each component; the parent folder is the text before the last one. Only a
    // prefix shorter than PATH_MAX can resolve, and a prefix that resolves has ancestors that
    // resolve, so the longest existing ancestor is found by halving: a few realpath calls, each
    // on at most PATH_MAX bytes, and one pass over the text, however long the path is.
    std::vector<std::size_t> slashes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '/') slashes.push_back(i);
    }
    const auto resolves = [&](std::size_t index) -> std::optional<std::string> {
        if (index == 0) return std::string("/");
        if (slashes[index] >= PATH_MAX) return std::nullopt;
        char* resolved = ::realpath(text.substr(0, slashes[index]).c_str(), nullptr);
        if (resolved == nullptr) return std::nullopt;
        std::string result(resolved);
        std::free(resolved);
        return result;
    };
    std::size_t low = 0;                   // resolves
    std::size_t high = slashes.size() - 1; // the parent folder: the last candidate
    std::string base = "/";
    if (auto whole = resolves(high)) {
        low = high;
        base = std::move(*whole);
    } else {
        while (high - low > 1) {
            const std::size_t middle = low + (high - low) / 2;
            if (auto found = resolves(middle)) {
                low = middle;
                base = std::move(*found);
            } else {
                high = middle;
            }
        }
    }
    std::string rest = text.substr(slashes[low]);
    return fs::path(base == "/" ? rest : base + rest);
}

fs::path fullyResolvedPath(const fs::path& absolutePath) {
    if (char* resolved = ::realpath(absolutePath.c_str(), nullptr)) {
        fs::path result(resolved);
        std::free(resolved);
        return result;
    }
    return resolvingParentFolders(absolutePath);
}

} // namespace corvane::FileSystemUtilities
