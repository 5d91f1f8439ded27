#pragma once

// One folder of a home reached by several written paths, and the forms an exclusion of it may be
// written in: ~/Projekte/keep, with ~/Desktop/ProjLink -> ../Projekte (relative),
// ~/Desktop/KeepLink -> <home>/Projekte/keep and ~/Desktop/HomeLink -> <home>. Every form names
// ~/Projekte/keep and nothing else (~/Projekte/other stays free).

#include <filesystem>
#include <string>
#include <vector>

namespace corvane::testing {

struct LinkedExclusionForm {
    const char* label;
    std::string written;  // "~/…" as typed; "<home>" stands for the home's full path
    std::string shown;    // the normal form a refusal names

    std::string text(const std::filesystem::path& home) const {
        if (!written.starts_with("<home>")) return written;
        return home.string() + written.substr(6);
    }
};

inline void makeLinkedFolders(const std::filesystem::path& home) {
    namespace fs = std::filesystem;
    fs::create_directories(home / "Projekte/keep");
    fs::create_directories(home / "Projekte/other");
    fs::create_directories(home / "Desktop");
    fs::create_directory_symlink("../Projekte", home / "Desktop/ProjLink");
    fs::create_directory_symlink(home / "Projekte/keep", home / "Desktop/KeepLink");
    fs::create_directory_symlink(home, home / "Desktop/HomeLink");
}

inline std::vector<LinkedExclusionForm> linkedExclusionForms() {
    return {
        {"the folder as it is", "~/Projekte/keep", "~/Projekte/keep"},
        {"a link to the folder", "~/Desktop/KeepLink", "~/Desktop/KeepLink"},
        {"a link in a parent folder", "~/Desktop/ProjLink/keep", "~/Desktop/ProjLink/keep"},
        {"a link to the home in a parent folder", "~/Desktop/HomeLink/Projekte/keep", "~/Desktop/HomeLink/Projekte/keep"},
        {"full path through a link", "<home>/Desktop/ProjLink/keep", "~/Desktop/ProjLink/keep"},
        {"trailing slash through a link", "~/Desktop/ProjLink/keep/", "~/Desktop/ProjLink/keep"},
        {"dot segments through a link", "~/Desktop/./ProjLink/../ProjLink//keep", "~/Desktop/ProjLink/keep"},
        // Read by the system, ".." after a link leaves the folder the link names.
        {"'..' after a link", "~/Desktop/ProjLink/../Projekte/keep", "~/Desktop/Projekte/keep"},
    };
}

} // namespace corvane::testing
