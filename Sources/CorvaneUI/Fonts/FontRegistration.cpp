/*
 * Works out where font files may lie from the folder a program runs in, then hands each one found
 * to a callback. BundleLayout::forProgramFolder describes the package, findResourceBundle picks
 * the resource bundle from that layout, fontCandidateFolders turns both into an ordered folder
 * list, and FontRegistrar::registerOnce walks the list through fontFilesIn. Apart from the
 * registrar's flag nothing is remembered, so the disk is looked at when a function is called.
 */
#include "CorvaneUI/Fonts/FontRegistration.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"

#include <algorithm>
#include <string>
#include <system_error>

namespace corvane::ui {
namespace fs = std::filesystem;

namespace {

bool isFolder(const fs::path& path) {
    // The error-code overload makes a missing or unreadable path count as "not a folder" instead
    // of throwing.
    std::error_code error;
    return fs::is_directory(path, error);
}

bool hasOpenTypeExtension(const fs::path& file) {
    // A file named just ".otf" has no extension for std::filesystem, so it does not match.
    return asciiLowercased(file.extension().string()) == ".otf";
}

} // namespace

BundleLayout BundleLayout::forProgramFolder(const fs::path& programFolder) {
    BundleLayout layout;
    const fs::path folder = programFolder.lexically_normal();
    // A trailing slash leaves an empty file name, so "/opt/X.app/Contents/MacOS/" must drop to its
    // parent path before the names are compared.
    const fs::path trimmed = folder.has_filename() ? folder : folder.parent_path();
    if (trimmed.filename() == "MacOS" && trimmed.parent_path().filename() == "Contents") {
        layout.mainBundle = trimmed.parent_path().parent_path();
        const fs::path resources = trimmed.parent_path() / "Resources";
        // Without this folder the package is still X.app, but both resource paths stay unset and
        // later lookups skip them.
        if (isFolder(resources)) {
            layout.mainResources = resources;
            layout.moduleCodeResources = resources; // the module is linked into the program
        }
    } else {
        layout.mainBundle = trimmed;
    }
    return layout;
}

std::optional<fs::path> findResourceBundle(const BundleLayout& layout) {
    std::vector<fs::path> candidates;
    if (layout.mainResources) candidates.push_back(*layout.mainResources / kResourceBundleName);
    if (layout.moduleCodeResources) candidates.push_back(*layout.moduleCodeResources / kResourceBundleName);
    candidates.push_back(layout.mainBundle / kResourceBundleName);
    for (const auto& candidate : candidates) {
        if (isFolder(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::vector<fs::path> fontCandidateFolders(const BundleLayout& layout) {
    std::vector<fs::path> folders;
    const fs::path nested = fs::path(kResourceBundleName) / "Contents" / "Resources" / "Fonts";
    if (auto bundle = findResourceBundle(layout)) {
        if (isFolder(*bundle / "Fonts")) {
            folders.push_back(*bundle / "Fonts");
        }
        const fs::path ownResources = *bundle / "Contents" / "Resources";
        // Covers both a nested bundle and a flat one that keeps its files at its root.
        folders.push_back(isFolder(ownResources) ? ownResources : *bundle);
    }
    // From here on folders are added unchecked; fontFilesIn returns an empty list for those that
    // do not exist.
    if (layout.mainResources) folders.push_back(*layout.mainResources / nested);
    folders.push_back(layout.mainBundle / nested);
    if (layout.mainResources) folders.push_back(*layout.mainResources / "Fonts");
    return folders;
}

std::vector<fs::path> fontFilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        return files;
    }
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) {
            break;
        }
        if (hasOpenTypeExtension(it->path())) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

int FontRegistrar::registerOnce(const BundleLayout& layout, const Register& registerFile) {
    if (didRegister_) {
        return 0;
    }
    didRegister_ = true;
    int offered = 0;
    for (const auto& folder : fontCandidateFolders(layout)) {
        for (const auto& file : fontFilesIn(folder)) {
            // A folder listed twice has its files offered and counted twice.
            registerFile(file);
            ++offered;
        }
    }
    return offered;
}

} // namespace corvane::ui
