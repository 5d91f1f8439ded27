/*
 * Turns files and folders into plain strings, sets and lists that the store tests can compare with
 * what they expect on disk.
 */
#pragma once

// Small file inspections shared by the store tests.

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace corvane::testing {

// A file that cannot be opened gives an empty string, so a missing file and an empty one look
// alike here.
inline std::string fileContents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Lists one level only, subfolders by name, and throws when the folder does not exist.
inline std::set<std::string> folderEntries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The "<name>.unreadable-..." files set aside beside `file`.
inline std::vector<std::filesystem::path> movedAsideFiles(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> found;
    const auto prefix = file.filename().string() + ".unreadable-";
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        // Searching backwards from position 0 can match only at the start of the name.
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    }
    return found;
}

} // namespace corvane::testing
