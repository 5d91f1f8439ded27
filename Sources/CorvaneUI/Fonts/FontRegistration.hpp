#pragma once

// Finds the interface's resource bundle ("Corvane_CorvaneUI.bundle") inside a program's package and
// offers the OpenType files of its font folders to a registering function, once per registrar.
//
// A package is laid out like an application bundle: <bundle>/Contents/MacOS/<program> and
// <bundle>/Contents/Resources/. A program that does not sit in such a layout (a build tree, a test)
// is its own bundle folder with no resources folder.

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace corvane::ui {

inline constexpr const char* kResourceBundleName = "Corvane_CorvaneUI.bundle";

struct BundleLayout {
    std::filesystem::path mainBundle;                            // the package folder
    std::optional<std::filesystem::path> mainResources;          // <bundle>/Contents/Resources, when it is a folder
    std::optional<std::filesystem::path> moduleCodeResources;    // resources of the bundle holding this code

    // The layout around a program's folder: ".../X.app/Contents/MacOS" gives the package X.app with
    // its Contents/Resources; any other folder is its own bundle without resources.
    static BundleLayout forProgramFolder(const std::filesystem::path& programFolder);
};

// The resource bundle: the first of <main resources>/, <module code resources>/, <main bundle>/
// followed by the bundle name that is a folder; none when there is none.
std::optional<std::filesystem::path> findResourceBundle(const BundleLayout& layout);

// The folders that may hold font files, in order, dropping those that cannot be formed:
//   1. <resource bundle>/Fonts (when it exists)
//   2. the resource bundle's resources folder (<resource bundle>/Contents/Resources when that is a
//      folder, else the resource bundle itself)
//   3. <main resources>/Corvane_CorvaneUI.bundle/Contents/Resources/Fonts
//   4. <main bundle>/Corvane_CorvaneUI.bundle/Contents/Resources/Fonts
//   5. <main resources>/Fonts
// Several may name the same folder; each is listed as given.
std::vector<std::filesystem::path> fontCandidateFolders(const BundleLayout& layout);

// The direct entries of a folder whose extension is "otf" in any letter case, sorted by name so
// every run registers in the same order. A folder that cannot be listed gives nothing.
std::vector<std::filesystem::path> fontFilesIn(const std::filesystem::path& folder);

// Registers fonts once: the first call marks the registrar as done before it does any work, so a
// later call never registers again, also when the first found nothing. A missing resource bundle or
// font folder is not an error: the interface then draws in the system's face.
class FontRegistrar {
public:
    using Register = std::function<void(const std::filesystem::path& fontFile)>;

    // Returns the number of files offered to `registerFile` (0 on every call after the first).
    int registerOnce(const BundleLayout& layout, const Register& registerFile);
    bool didRegister() const { return didRegister_; }

private:
    bool didRegister_ = false;
};

} // namespace corvane::ui
