#include "CorvaneCore/Cleanup/StartupItemAttributes.hpp"

#include <algorithm>

#include "CorvaneCore/Cleanup/CacheSafety.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/UnicodeText.hpp"

namespace corvane::StartupItemAttributes {

namespace fsu = FileSystemUtilities;

namespace {

std::string lastComponent(const std::filesystem::path& url) {
    auto name = url.filename().string();
    if (!name.empty()) return name;
    // "/a/b/" names "b", like the platform's URLs.
    return fsu::standardizedPath(url).filename().string();
}

bool endsWithAppSuffix(std::string_view piece) { return asciiLowercased(piece).ends_with(".app"); }

void removeAll(std::string& text, std::string_view needle) {
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at)) text.erase(at, needle.size());
}

bool contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

} // namespace

std::vector<std::string> nonEmptyPieces(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string pathExtension(const std::filesystem::path& url) {
    const auto name = lastComponent(url);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

std::string lastComponentWithoutExtension(const std::filesystem::path& url) {
    const auto name = lastComponent(url);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return name;
    return name.substr(0, dot);
}

std::string itemName(const std::filesystem::path& url) {
    return pathExtension(url) == "app" ? lastComponentWithoutExtension(url) : lastComponent(url);
}

std::optional<std::string> appName(const std::optional<std::filesystem::path>& url) {
    if (!url) return std::nullopt;
    for (const auto& piece : nonEmptyPieces(fsu::standardizedPath(*url).string(), '/')) {
        if (endsWithAppSuffix(piece)) return piece.substr(0, piece.size() - 4);
    }
    return std::nullopt;
}

std::string inferredOwner(const std::filesystem::path& url) {
    const auto name = lastComponentWithoutExtension(url);
    if (name.find('.') == std::string::npos) return name;
    const auto pieces = nonEmptyPieces(name, '.');
    if (pieces.empty()) return {};
    if (pieces.size() == 1) return pieces.front();
    return pieces[pieces.size() - 2] + "." + pieces.back();
}

std::string publisher(const std::filesystem::path& url, std::string_view ownerApp, std::string_view codeSignStatus) {
    if (contains(lowercased(fsu::standardizedPath(url).string()), "/system/")) return "Apple";
    if (contains(lowercased(ownerApp), "apple")) return "Apple";
    if (codeSignStatus == "valid") return "Verified Developer";
    return "Unknown Publisher";
}

std::string launchFrequency(const PropertyListDictionary& launchItem) {
    if (launchItem.count("KeepAlive")) return "keep-alive";
    if (auto runAtLoad = launchItem.find("RunAtLoad");
        runAtLoad != launchItem.end() && runAtLoad->second.boolean() && *runAtLoad->second.boolean()) {
        return "at-load";
    }
    if (launchItem.count("StartInterval")) return "interval";
    if (launchItem.count("StartCalendarInterval")) return "calendar";
    return "on-demand";
}

std::string programRunningState(const std::optional<std::filesystem::path>& executable,
                                const std::vector<RunningProcess>& userProcesses) {
    if (!executable || executable->empty()) return "not-running";
    const auto resolved = [](const std::filesystem::path& path) {
        std::error_code error;
        auto canonical = std::filesystem::canonical(path, error);
        return error ? fsu::standardizedPath(path) : canonical;
    };
    const auto program = resolved(*executable);
    const auto fileName = program.filename().string();
    const auto names = [&](const std::string& argument) {
        return !argument.empty() && argument.front() == '/' && resolved(argument) == program;
    };
    for (const auto& process : userProcesses) {
        if (process.executablePath ? resolved(*process.executablePath) == program : process.name() == fileName) {
            return "running";
        }
        for (std::size_t index = 0; index < std::min<std::size_t>(2, process.arguments.size()); ++index) {
            if (names(process.arguments[index])) return "running";
        }
    }
    return "not-running";
}

std::string runningState(std::string_view name, std::string_view ownerApp,
                         const std::optional<std::filesystem::path>& executableURL,
                         const std::set<std::string>& runningProcessNames) {
    std::vector<std::string> candidates{std::string(name), std::string(ownerApp),
                                        executableURL ? lastComponentWithoutExtension(*executableURL) : "",
                                        executableURL ? lastComponent(*executableURL) : ""};
    std::vector<std::string> compared;
    for (auto& candidate : candidates) {
        auto folded = lowercased(candidate);
        removeAll(folded, ".app");
        if (!folded.empty() && folded != "unknown") compared.push_back(std::move(folded));
    }
    for (const auto& running : runningProcessNames) {
        const auto folded = lowercased(running);
        for (const auto& candidate : compared) {
            if (contains(folded, candidate) || contains(candidate, folded)) return "running";
        }
    }
    return "not-running";
}

bool isBelowHome(const std::filesystem::path& url, const std::filesystem::path& home) {
    const auto path = fsu::standardizedPath(url).string();
    auto prefix = fsu::standardizedPath(home).string();
    if (prefix != "/") prefix += "/";
    return path.size() > prefix.size() && path.starts_with(prefix);
}

std::string pathForCandidate(const std::filesystem::path& url, const std::filesystem::path& home) {
    return isBelowHome(url, home) ? fsu::pathRelativeToHome(url, home) : url.string();
}

std::string relatedAppPath(const std::filesystem::path& url, const std::filesystem::path& home) {
    std::string collected;
    for (const auto& piece : nonEmptyPieces(fsu::standardizedPath(url).string(), '/')) {
        collected.append("/").append(piece);
        if (endsWithAppSuffix(piece)) return pathForCandidate(collected, home);
    }
    return pathForCandidate(url, home);
}

std::optional<std::string> bundleIdentifier(const std::filesystem::path& bundle) {
    if (pathExtension(bundle) != "app") return std::nullopt;
    const auto infoPlist = PropertyListReader::read(bundle / "Contents" / "Info.plist");
    if (!infoPlist) return std::nullopt;
    const auto* identifier = infoPlist->member("CFBundleIdentifier");
    if (!identifier || !identifier->string()) return std::nullopt;
    return *identifier->string();
}

std::optional<std::string> inferredBundleIdentifier(const std::filesystem::path& url) {
    auto name = lastComponentWithoutExtension(url);
    if (nonEmptyPieces(name, '.').size() < 3) return std::nullopt;
    return name;
}

std::vector<std::filesystem::path> discoverAppBundles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> bundles;
    const auto entries = fsu::folderEntries(folder, {.includeHidden = false, .typeEveryEntry = false});
    if (!entries) return {};
    for (const auto& entry : *entries) {
        auto bundle = folder / entry.name;
        if (pathExtension(bundle) == "app") bundles.push_back(std::move(bundle));
    }
    std::sort(bundles.begin(), bundles.end(),
              [](const auto& a, const auto& b) { return a.string() < b.string(); });
    return bundles;
}

} // namespace corvane::StartupItemAttributes
