/*
 * Checks how font files are found and offered for registration, using real folders in a temporary
 * directory. A layout is worked out from the program's folder, candidate folders follow from the
 * layout, and the registrar hands each font file it finds to a callback and returns how many there
 * were. The callbacks here just record or count, so no font is really registered. A registrar does
 * its search once, so each test creates its own.
 */
#include "CorvaneUI/Fonts/FontRegistration.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/TempDir.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::TempDir;

// Keeps the order of the files, so the comparisons also check the order in which they were
// offered.
std::vector<std::string> namesOf(const std::vector<fs::path>& files) {
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f.filename().string());
    return names;
}

// A package laid out like an application bundle, with the program in Contents/MacOS.
struct Package {
    // Must stay the first member: members are initialised in declaration order, and the two paths
    // below are created through it.
    TempDir dir;
    fs::path program = dir.mkdir("Corvane.app/Contents/MacOS");
    fs::path resources = dir.mkdir("Corvane.app/Contents/Resources");
};

TEST(FontRegistration, OffersOpenTypeFilesOfAnyCaseAndSkipsOthers) {
    Package package;
    const std::string fonts = "Corvane.app/Contents/Resources/Corvane_CorvaneUI.bundle/Fonts/";
    // The extension is compared without regard to case, and only the last one counts, so
    // "G.otf.bak" is skipped. "C.ttf" is skipped as well.
    for (const char* name : {"A.otf", "B.OTF", "C.ttf", "D.Otf", "E.woff", "F", "G.otf.bak"}) {
        package.dir.write(fonts + name, "font");
    }
    package.dir.mkdir(fonts + "nested.otf"); // a folder is listed but is no font file; offered anyway is harmless
    const auto layout = BundleLayout::forProgramFolder(package.program);
    // Must hold before the optional is dereferenced on the next line.
    ASSERT_TRUE(layout.mainResources);
    EXPECT_EQ(*layout.mainResources, package.resources);

    FontRegistrar registrar;
    std::vector<fs::path> offered;
    registrar.registerOnce(layout, [&](const fs::path& f) { offered.push_back(f); });
    // Only the bundle's Fonts folder exists among the candidates, so each file is offered once.
    EXPECT_EQ(namesOf(offered), (std::vector<std::string>{"A.otf", "B.OTF", "D.Otf", "nested.otf"}));
}

// The first call uses up the registrar even though it finds nothing. Late.otf then appears in a
// folder that is searched, as the next test shows, so the second zero comes from the registrar's
// state and not from a missing file.
TEST(FontRegistration, SecondCallRegistersNothingEvenWhenTheFirstFoundNothing) {
    Package package;
    const auto layout = BundleLayout::forProgramFolder(package.program);
    FontRegistrar registrar;
    int calls = 0;
    EXPECT_EQ(registrar.registerOnce(layout, [&](const fs::path&) { ++calls; }), 0);
    EXPECT_TRUE(registrar.didRegister());
    package.dir.write("Corvane.app/Contents/Resources/Fonts/Late.otf", "font");
    EXPECT_EQ(registrar.registerOnce(layout, [&](const fs::path&) { ++calls; }), 0);
    EXPECT_EQ(calls, 0);
}

TEST(FontRegistration, MissingBundleFallsBackQuietlyToOtherFolders) {
    Package package;
    package.dir.write("Corvane.app/Contents/Resources/Fonts/Main.otf", "font");
    const auto layout = BundleLayout::forProgramFolder(package.program);
    EXPECT_FALSE(findResourceBundle(layout)); // no bundle anywhere: not fatal
    FontRegistrar registrar;
    std::vector<fs::path> offered;
    EXPECT_EQ(registrar.registerOnce(layout, [&](const fs::path& f) { offered.push_back(f); }), 1);
    EXPECT_EQ(namesOf(offered), std::vector<std::string>{"Main.otf"});
}

TEST(FontRegistration, CandidateFoldersInOrder) {
    Package package;
    // Creates the bundle together with its Fonts folder, then steps up to the bundle itself.
    const fs::path bundle = package.dir.mkdir("Corvane.app/Contents/Resources/Corvane_CorvaneUI.bundle/Fonts").parent_path();
    const auto layout = BundleLayout::forProgramFolder(package.program);
    const fs::path app = package.dir.path() / "Corvane.app";
    const fs::path nested = fs::path("Corvane_CorvaneUI.bundle") / "Contents" / "Resources" / "Fonts";
    EXPECT_EQ(findResourceBundle(layout), bundle);
    // Order matters here. The bundle that was found comes first, then the nested layout under the
    // resources and the application folder, and the plain Fonts folder last. Folders are listed
    // whether or not they exist; the nested ones were not created here.
    EXPECT_EQ(fontCandidateFolders(layout), (std::vector<fs::path>{
                                                bundle / "Fonts",
                                                bundle,
                                                package.resources / nested,
                                                app / nested,
                                                package.resources / "Fonts",
                                            }));
}

// With no Contents/MacOS around it, the program's own folder serves as the main bundle and there
// is no separate resources folder. The resource bundle is then found right beside the program.
TEST(FontRegistration, ProgramOutsideAPackageIsItsOwnBundle) {
    TempDir dir;
    dir.write("build/Corvane_CorvaneUI.bundle/Fonts/Inter-Regular.otf", "font");
    const auto layout = BundleLayout::forProgramFolder(dir.path() / "build");
    EXPECT_EQ(layout.mainBundle, dir.path() / "build");
    EXPECT_FALSE(layout.mainResources);
    EXPECT_EQ(findResourceBundle(layout), dir.path() / "build" / "Corvane_CorvaneUI.bundle");
    FontRegistrar registrar;
    EXPECT_EQ(registrar.registerOnce(layout, [](const fs::path&) {}), 1);
}

// Both cases end in an empty list and not an exception, which lets candidate folders be searched
// without checking them first.
TEST(FontRegistration, UnreadableOrMissingFoldersGiveNothing) {
    TempDir dir;
    EXPECT_TRUE(fontFilesIn(dir.path() / "absent").empty());
    EXPECT_TRUE(fontFilesIn(dir.write("file.otf", "x")).empty()); // a file, not a folder
}

} // namespace
} // namespace corvane::ui
