#include "CorvaneCore/Foundation/ExcludedPaths.hpp"

#include "CorvaneCore/Foundation/TextTrimming.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {
namespace fs = std::filesystem;

namespace {

// "~", "~/rest" or "/…" expanded and standardized; nothing for any other text.
std::optional<fs::path> absoluteForm(std::string_view text, const fs::path& home) {
    if (text.empty()) return std::nullopt;
    if (text == "~" || text.starts_with("~/")) {
        if (home.empty() || home.string().front() != '/') return std::nullopt;
        return FileSystemUtilities::standardizedPath(FileSystemUtilities::expandingHomeRelativePath(text, home));
    }
    if (text.front() != '/') return std::nullopt;
    return FileSystemUtilities::standardizedPath(fs::path(std::string(text)));
}

} // namespace

std::optional<std::string> normalizedExcludedPath(std::string_view written, const fs::path& home) {
    const std::string trimmed = trimmedWhitespaceAndNewlines(written);
    const auto absolute = absoluteForm(trimmed, home);
    if (!absolute) return std::nullopt;
    if (home.empty()) return absolute->string();
    return FileSystemUtilities::pathRelativeToHome(*absolute, home);
}

ExcludedPathMatcher::ExcludedPathMatcher(const std::set<std::string>& excludedPaths, const fs::path& home) : home_(home) {
    for (const auto& written : excludedPaths) {
        auto normal = normalizedExcludedPath(written, home_);
        if (!normal) continue;
        auto expanded = absoluteForm(*normal, home_);
        if (!expanded) continue;
        entries_.push_back({std::move(*normal), std::move(*expanded)});
    }
}

std::optional<fs::path> ExcludedPathMatcher::absolute(std::string_view path) const { return absoluteForm(path, home_); }

std::optional<std::string> ExcludedPathMatcher::excluding(std::string_view path) const {
    if (entries_.empty()) return std::nullopt;
    const auto item = absolute(path);
    if (!item) return std::nullopt;
    for (const auto& entry : entries_) {
        if (FileSystemUtilities::isContained(*item, entry.absolute)) return entry.normal;
    }
    return std::nullopt;
}

std::optional<std::string> ExcludedPathMatcher::excludedWithin(std::string_view path) const {
    if (entries_.empty()) return std::nullopt;
    const auto item = absolute(path);
    if (!item) return std::nullopt;
    for (const auto& entry : entries_) {
        if (entry.absolute != *item && FileSystemUtilities::isContained(entry.absolute, *item)) return entry.normal;
    }
    return std::nullopt;
}

} // namespace corvane
