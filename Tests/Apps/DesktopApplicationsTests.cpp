// The desktop's own applications under a temporary system root and home: desktop entries of a
// Debian package, a Flatpak, a snap, an AppImage and a local launcher, each listed once with its
// source, version, size, processor and icon; entries that hide themselves or an id; and the
// readers of Flatpak permissions, AppStream versions and snap.yaml.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "Apps/AppsTestFixtures.hpp"
#include "CorvaneCore/Apps/AppScanner.hpp"
#include "CorvaneCore/Apps/DebianPackageDatabase.hpp"
#include "CorvaneCore/Apps/DesktopApplications.hpp"
#include "CorvaneCore/Apps/RecentlyUsedApplications.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Platform/DesktopEntry.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::AppsFixtureTree;
using testing::writeFixtureFile;

// The first bytes of an ELF executable for a machine number, optionally with the AppImage magic.
std::string elfBytes(unsigned machine, bool appImage = false) {
    std::string bytes(64, '\0');
    bytes[0] = 0x7F;
    bytes[1] = 'E';
    bytes[2] = 'L';
    bytes[3] = 'F';
    bytes[4] = 2; // 64-bit
    bytes[5] = 1; // little-endian
    if (appImage) {
        bytes[8] = 'A';
        bytes[9] = 'I';
        bytes[10] = 2;
    }
    bytes[18] = static_cast<char>(machine & 0xFF);
    bytes[19] = static_cast<char>(machine >> 8);
    return bytes;
}

std::string launcher(const std::string& name, const std::string& exec, const std::string& extra = {}) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + extra;
}

class DesktopApplicationsTest : public ::testing::Test {
protected:
    AppsFixtureTree tree;

    void SetUp() override {
        const auto& root = tree.root;
        // A Debian package: its entry, its program and its lines in the package database.
        writeFixtureFile(root / "usr/share/applications/editor.desktop",
                         launcher("Text Editor", "editor %U", "Name[de]=Texteditor\nIcon=editor\n"));
        writeFixtureFile(root / "usr/bin/editor", elfBytes(0x3E));
        writeFixtureFile(root / "usr/share/icons/hicolor/48x48/apps/editor.png", "png");
        writeFixtureFile(root / "var/lib/dpkg/status",
                         "Package: editor\nStatus: install ok installed\nPriority: optional\nInstalled-Size: 2048\n"
                         "Architecture: amd64\nVersion: 2.1-1\nDescription: an editor\n with a long text\n\n"
                         "Package: removed-tool\nStatus: deinstall ok config-files\nVersion: 1\n\n"
                         "Package: files-shell\nStatus: install ok installed\nPriority: required\nVersion: 9\n");
        writeFixtureFile(root / "var/lib/dpkg/info/editor:amd64.list",
                         "/.\n/usr\n/usr/bin/editor\n/usr/share/applications/editor.desktop\n");
        writeFixtureFile(root / "usr/share/applications/files.desktop", launcher("Files", "files-shell"));
        writeFixtureFile(root / "var/lib/dpkg/info/files-shell.list", "/usr/share/applications/files.desktop\n");

        // Entries that are not listed: hidden, not shown, not an application, and one whose id the
        // user's own Hidden entry takes away.
        writeFixtureFile(root / "usr/share/applications/helper.desktop", launcher("Helper", "helper", "NoDisplay=true\n"));
        writeFixtureFile(root / "usr/share/applications/link.desktop", "[Desktop Entry]\nType=Link\nName=Web\nURL=x\n");
        writeFixtureFile(root / "usr/share/applications/viewer.desktop", launcher("Viewer", "viewer"));
        writeFixtureFile(tree.home / ".local/share/applications/viewer.desktop", launcher("Viewer", "viewer", "Hidden=true\n"));
        // The user's own copy of an id wins over the system's.
        writeFixtureFile(root / "usr/local/share/applications/kde4/notes.desktop", launcher("System Notes", "notes"));
        writeFixtureFile(tree.home / ".local/share/applications/kde4-notes.desktop", launcher("My Notes", "notes"));

        // A system Flatpak, exported as links into its deploy folder.
        const auto app = root / "var/lib/flatpak/app/org.example.Paint";
        const auto deploy = app / "x86_64/stable/0123abcd";
        writeFixtureFile(deploy / "metadata", "[Application]\nname=org.example.Paint\ncommand=paint\n\n"
                                              "[Context]\nshared=network;\nfilesystems=xdg-pictures;!home;\n");
        writeFixtureFile(deploy / "files/bin/paint", elfBytes(0xB7));
        writeFixtureFile(deploy / "files/share/metainfo/org.example.Paint.metainfo.xml",
                         "<component><releases><release date=\"2026-01-02\" version=\"3.4.5\"/>"
                         "<release version=\"3.4.4\"/></releases></component>");
        writeFixtureFile(deploy / "export/share/applications/org.example.Paint.desktop",
                         launcher("Paint", "/usr/bin/flatpak run org.example.Paint", "X-Flatpak=org.example.Paint\n"));
        fs::create_directory_symlink("0123abcd", app / "x86_64/stable/active");
        fs::create_directory_symlink("x86_64/stable", app / "current");
        fs::create_directories(root / "var/lib/flatpak/exports/share/applications");
        fs::create_symlink("../../../app/org.example.Paint/current/active/export/share/applications/org.example.Paint.desktop",
                           root / "var/lib/flatpak/exports/share/applications/org.example.Paint.desktop");

        // A snap, through snapd's desktop folder.
        writeFixtureFile(root / "var/lib/snapd/desktop/applications/hello_hello.desktop",
                         launcher("Hello", "/snap/bin/hello", "X-SnapInstanceName=hello\n"));
        writeFixtureFile(root / "snap/hello/current/meta/snap.yaml", "name: hello\nversion: '2.10'\nsummary: hi\n");

        // AppImages: one started by the user's entry, one lying in ~/Applications, and a file that
        // only looks like one by name.
        writeFixtureFile(tree.home / "Apps/Draw.AppImage", elfBytes(0x3E, true));
        writeFixtureFile(tree.home / ".local/share/applications/appimagekit-draw.desktop",
                         launcher("Draw", "\"" + (tree.home / "Apps/Draw.AppImage").string() + "\" %F"));
        writeFixtureFile(tree.home / "Applications/Shot-1.2-x86_64.AppImage", elfBytes(0x3E, true));
        writeFixtureFile(tree.home / "Applications/notes.txt", "not an executable");
        writeFixtureFile(tree.home / "Downloads/Fake.AppImage", elfBytes(0x3E, false));

        // A launcher of the user's own for a script.
        writeFixtureFile(tree.home / ".local/bin/backup", "#!/bin/sh\n");
        writeFixtureFile(tree.home / ".local/share/applications/backup.desktop", launcher("Backup", "env LANG=C backup"));
    }

    ScanContext context() const {
        auto context = tree.context();
        context.homeLayout = HomeLayout::freedesktop(tree.home, {});
        return context;
    }

    std::vector<AppRecord> inventory(bool deep, const std::string& locale = "C") const {
        AppScanner scanner;
        scanner.desktopLocale = locale;
        return scanner.appInventory(context(), deep);
    }
};

const AppRecord* findNamed(const std::vector<AppRecord>& records, const std::string& name) {
    const auto found = std::find_if(records.begin(), records.end(), [&](const AppRecord& r) { return r.name == name; });
    return found == records.end() ? nullptr : &*found;
}

TEST_F(DesktopApplicationsTest, ListsEachApplicationOnceWithItsSourceVersionAndPlace) {
    const auto records = inventory(false);
    std::vector<std::string> names;
    for (const auto& record : records) names.push_back(record.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Backup", "Draw", "Files", "Hello", "My Notes", "Paint",
                                               "Shot-1.2-x86_64", "Text Editor"}));

    const auto& root = tree.root;
    const struct {
        const char* name;
        const char* source;
        std::optional<std::string> identifier;
        std::optional<std::string> version;
        fs::path path;
    } cases[] = {
        {"Text Editor", "Debian package", "editor", "2.1-1", root / "usr/share/applications/editor.desktop"},
        {"Paint", "Flatpak", "org.example.Paint", "3.4.5", fs::canonical(root / "var/lib/flatpak/app/org.example.Paint/current/active")},
        {"Hello", "Snap", "hello", "2.10", root / "snap/hello"},
        {"Draw", "AppImage", "appimagekit-draw", std::nullopt, tree.home / "Apps/Draw.AppImage"},
        {"Shot-1.2-x86_64", "AppImage", "Shot-1.2-x86_64", std::nullopt, tree.home / "Applications/Shot-1.2-x86_64.AppImage"},
        {"Backup", "Local", "backup", std::nullopt, tree.home / ".local/share/applications/backup.desktop"},
        {"My Notes", "Local", "kde4-notes", std::nullopt, tree.home / ".local/share/applications/kde4-notes.desktop"},
    };
    for (const auto& c : cases) {
        const auto* record = findNamed(records, c.name);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->installSource, c.source) << c.name;
        EXPECT_EQ(record->bundleIdentifier, c.identifier) << c.name;
        EXPECT_EQ(record->version, c.version) << c.name;
        EXPECT_EQ(record->path, c.path.string()) << c.name;
        EXPECT_EQ(record->sizeBytes, 0) << "the quick pass measures nothing: " << c.name;
        EXPECT_EQ(record->signatureStatus, "unknown") << c.name;
    }
    EXPECT_EQ(findNamed(records, "Files")->metadata.at("protectedPackage"), "true");
    EXPECT_FALSE(findNamed(records, "Text Editor")->metadata.contains("protectedPackage"));
    EXPECT_EQ(findNamed(records, "Paint")->metadata.at("flatpakInstallation"), "system");
    EXPECT_EQ(findNamed(records, "Paint")->permissionsSummary, "Local Network, Photos");
    EXPECT_EQ(findNamed(records, "Text Editor")->permissionsSummary, "none declared");
}

TEST_F(DesktopApplicationsTest, ShowsNamesInTheChosenLocale) {
    EXPECT_NE(findNamed(inventory(false, "de_DE.UTF-8"), "Texteditor"), nullptr);
    EXPECT_NE(findNamed(inventory(false, "fr_FR.UTF-8"), "Text Editor"), nullptr);
}

TEST_F(DesktopApplicationsTest, DeepMetadataMeasuresAndFindsProcessorAndIcon) {
    const auto records = inventory(true);
    const auto* editor = findNamed(records, "Text Editor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->sizeBytes, 2048 * 1024) << "the package's installed size";
    EXPECT_EQ(editor->architecture, "x86_64");
    EXPECT_EQ(editor->iconPath, (tree.root / "usr/share/icons/hicolor/48x48/apps/editor.png").string());
    ASSERT_NE(findNamed(records, "Paint"), nullptr);
    EXPECT_EQ(findNamed(records, "Paint")->architecture, "arm64");
    EXPECT_GT(findNamed(records, "Paint")->sizeBytes, 0);
    EXPECT_EQ(findNamed(records, "Draw")->architecture, "x86_64");
    EXPECT_GT(findNamed(records, "Draw")->sizeBytes, 0);
    EXPECT_EQ(findNamed(records, "Backup")->architecture, "unknown") << "a script has no processor";
    EXPECT_TRUE(findNamed(records, "Backup")->lastOpenedAt.has_value());

    // Enriching a quick record gives what the deep pass gives.
    AppScanner scanner;
    scanner.desktopLocale = "C";
    const auto quick = inventory(false);
    auto enriched = scanner.enrichedAppRecord(*findNamed(quick, "Text Editor"), context());
    enriched.lastOpenedAt = editor->lastOpenedAt;
    EXPECT_EQ(enriched, *editor);
}

// "Last opened" is when the program ran or the desktop saw it open a file, never when something
// read its entry; and the inventory's own reading changes no access time.
TEST_F(DesktopApplicationsTest, LastOpenedIsWhenTheProgramRanNeverWhenItsEntryWasRead) {
    const auto setTimes = [](const fs::path& file, long long accessed) {
        const struct timespec times[2] = {{static_cast<time_t>(accessed), 0}, {1'500'000'000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
    };
    const auto accessedAt = [](const fs::path& file) {
        struct stat info {};
        EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
        return static_cast<long long>(info.st_atim.tv_sec);
    };
    const auto& root = tree.root;
    const std::vector<fs::path> entries = {
        root / "usr/share/applications/editor.desktop", root / "usr/share/applications/files.desktop",
        tree.home / ".local/share/applications/backup.desktop", tree.home / ".local/share/applications/kde4-notes.desktop",
        root / "var/lib/snapd/desktop/applications/hello_hello.desktop",
        tree.home / ".local/share/applications/appimagekit-draw.desktop"};
    for (const auto& entry : entries) setTimes(entry, 1'600'000'000);
    setTimes(root / "usr/bin/editor", 1'600'000'000);
    setTimes(tree.home / ".local/bin/backup", 1'700'000'000);
    setTimes(tree.home / "Apps/Draw.AppImage", 1'690'000'000);
    writeFixtureFile(tree.home / ".local/share/recently-used.xbel",
                     "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\">\n"
                     "<bookmark href=\"file:///home/u/a.txt\"><info><metadata><bookmark:applications>\n"
                     "<bookmark:application name=\"Text Editor\" exec=\"&apos;editor %u&apos;\" "
                     "modified=\"2026-12-01T10:00:00.123456Z\" count=\"2\"/>\n"
                     "</bookmark:applications></metadata></info></bookmark></xbel>\n");

    const auto records = inventory(true);
    const struct {
        const char* name;
        std::optional<long long> lastOpened;
    } cases[] = {
        {"Text Editor", 1'796'119'200},  // the list's 2026-12-01T10:00:00Z, later than the program's own time
        {"Backup", 1'700'000'000},       // the user's own script: its access time
        {"Draw", 1'690'000'000},         // the AppImage
        {"Hello", std::nullopt},         // no program to look at, no entry in the list
        {"My Notes", std::nullopt},
        {"Files", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto* record = findNamed(records, c.name);
        ASSERT_NE(record, nullptr) << c.name;
        const std::optional<long long> seconds =
            record->lastOpenedAt ? std::optional<long long>(unixSeconds(*record->lastOpenedAt)) : std::nullopt;
        EXPECT_EQ(seconds, c.lastOpened) << c.name;
    }
    for (const auto& entry : entries) EXPECT_EQ(accessedAt(entry), 1'600'000'000) << entry;
    EXPECT_EQ(accessedAt(root / "usr/bin/editor"), 1'600'000'000);
    EXPECT_EQ(accessedAt(tree.home / "Apps/Draw.AppImage"), 1'690'000'000);
}

TEST(RecentlyUsedApplications, ReadsEachApplicationsLatestUseByNameAndProgram) {
    const std::string list =
        "<bookmark:applications>"
        "<bookmark:application name=\"gedit\" exec=\"&apos;gedit %u&apos;\" modified=\"2026-11-02T08:00:00Z\" count=\"1\"/>"
        "<bookmark:application name=\"gedit\" exec=\"&apos;gedit %u&apos;\" modified=\"2026-12-02T08:00:00.5Z\"/>"
        "<bookmark:application name=\"Image Viewer\" exec=\"&quot;/usr/bin/eog&quot; %U\" timestamp=\"1700000000\"/>"
        "<bookmark:application name='old' exec='old-tool' modified='not a date'/>"
        "<bookmark:application name=\"cut"
        "</bookmark:applications>";
    const auto uses = RecentlyUsedApplications::parse(list);
    const auto at = [&](std::string_view name) -> std::optional<long long> {
        const auto found = RecentlyUsedApplications::lastUse(uses, {name});
        return found ? std::optional<long long>(unixSeconds(*found)) : std::nullopt;
    };
    EXPECT_EQ(at("gedit"), 1'796'198'400); // the later of its two entries
    EXPECT_EQ(at("eog"), 1'700'000'000);   // the program of a quoted path
    EXPECT_EQ(at("Image Viewer"), 1'700'000'000);
    EXPECT_EQ(at("old"), std::nullopt);    // no date it can read
    EXPECT_EQ(at("old-tool"), std::nullopt);
    EXPECT_EQ(RecentlyUsedApplications::lastUse(uses, {"nothing", "eog", "gedit"}).has_value(), true);
    EXPECT_TRUE(RecentlyUsedApplications::parse("").empty());
    EXPECT_TRUE(RecentlyUsedApplications::read("/nonexistent/recently-used.xbel").empty());
}

TEST_F(DesktopApplicationsTest, TheMacLayoutListsNoDesktopEntries) {
    EXPECT_TRUE(AppScanner().appInventory(tree.context(), false).empty());
}

// The sources of a fixture tree: its root, its home and their data folders.
DesktopApplicationSources fixtureSources(const AppsFixtureTree& tree) {
    DesktopApplicationSources sources;
    sources.systemRoot = tree.root;
    sources.homeFolder = tree.home;
    sources.userDataFolder = tree.home / ".local/share";
    sources.systemDataFolders = {tree.root / "usr/share"};
    return sources;
}

TEST(DesktopApplicationNames, ARecordIsNamedByItsIdOrItsDesktopFileIdWithOrWithoutTheExtension) {
    AppRecord vim;
    vim.bundleIdentifier = "vim";
    vim.metadata = {{"desktopFileID", "vim.desktop"}};
    AppRecord flatpak;
    flatpak.bundleIdentifier = "org.example.Paint";
    flatpak.metadata = {{"desktopFileID", "org.example.Paint.desktop"}};
    AppRecord nested;
    nested.bundleIdentifier = "kde4-a";
    nested.metadata = {{"desktopFileID", "kde4-a.desktop"}};
    AppRecord bundle;
    bundle.bundleIdentifier = "com.example.App";
    const struct {
        const AppRecord* record;
        const char* name;
        bool named;
    } cases[] = {
        {&vim, "vim", true},
        {&vim, "vim.desktop", true},
        {&vim, "vim.desk", false},
        {&vim, "vi", false},
        {&vim, "", false},
        {&vim, ".desktop", false},
        {&flatpak, "org.example.Paint.desktop", true},
        {&flatpak, "org.example.Paint", true},
        {&nested, "kde4-a.desktop", true},
        {&bundle, "com.example.App", true},
        {&bundle, "com.example.App.desktop", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DesktopApplications::isNamedBy(*c.record, c.name), c.named);
    }
}

TEST(DesktopApplicationReaders, IconThemeIndexIsTriedNearestSizeFirstAndOnlyRegularFilesCount) {
    AppsFixtureTree tree;
    const auto sources = fixtureSources(tree);
    const auto theme = tree.root / "usr/share/icons/hicolor";
    writeFixtureFile(theme / "index.theme", "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps,64x64/apps,256x256/apps\n\n"
                                            "[16x16/apps]\nSize=16\n\n[64x64/apps]\nSize=64\n\n[256x256/apps]\nSize=256\n");
    writeFixtureFile(theme / "16x16/apps/tool.png", "small");
    writeFixtureFile(theme / "256x256/apps/tool.png", "large");
    writeFixtureFile(theme / "64x64/apps/tool.svg", "near");
    EXPECT_EQ(DesktopApplications::iconFile("tool", sources), theme / "64x64/apps/tool.svg");
    writeFixtureFile(tree.root / "usr/share/pixmaps/old.xpm", "xpm");
    EXPECT_EQ(DesktopApplications::iconFile("old", sources), tree.root / "usr/share/pixmaps/old.xpm");
    fs::create_directories(theme / "48x48/apps/folder.png");
    EXPECT_EQ(DesktopApplications::iconFile("folder", sources), std::nullopt);
    EXPECT_EQ(DesktopApplications::iconFile("../../../etc/passwd", sources), std::nullopt);
    EXPECT_EQ(DesktopApplications::iconFile("/usr/share/pixmaps/old.xpm", sources), tree.root / "usr/share/pixmaps/old.xpm");
}

TEST(DesktopApplicationReaders, TheScalableDrawingComesBeforeTheTileSizeAndCompressedDrawingsCount) {
    // A package that ships a drawing and fixed sizes made from it (ImageMagick's fixed sizes came
    // out as a white square): the drawing is taken, in either of its file forms.
    AppsFixtureTree tree;
    const auto sources = fixtureSources(tree);
    const auto theme = tree.root / "usr/share/icons/hicolor";
    writeFixtureFile(theme / "48x48/apps/display.png", "png");
    writeFixtureFile(theme / "scalable/apps/display.svgz", "svgz");
    writeFixtureFile(tree.root / "usr/share/pixmaps/display.xpm", "xpm");
    EXPECT_EQ(DesktopApplications::iconFile("display", sources), theme / "scalable/apps/display.svgz");
    EXPECT_EQ(DesktopApplications::iconFile("display.svgz", sources), theme / "scalable/apps/display.svgz");
    writeFixtureFile(theme / "scalable/apps/display.svg", "svg");
    EXPECT_EQ(DesktopApplications::iconFile("display", sources), theme / "scalable/apps/display.svg");
    // Without a drawing the tile size, and the pixmap last.
    writeFixtureFile(theme / "48x48/apps/viewer.png", "png");
    writeFixtureFile(tree.root / "usr/share/pixmaps/viewer.xpm", "xpm");
    EXPECT_EQ(DesktopApplications::iconFile("viewer", sources), theme / "48x48/apps/viewer.png");
}

// Icons that are symbolic links: the image reader refuses links on its way, so enrichment records
// the resolved place, but only when the link leads into an icon or pixmaps folder or into the
// application's own folder; a link that leads to any other file records no icon.
TEST(DesktopApplicationIcons, ALinkIsRecordedResolvedOnlyWhenItLeadsWhereIconsLive) {
    AppsFixtureTree tree;
    auto sources = fixtureSources(tree);
    const auto exports = tree.root / "var/lib/flatpak/exports/share";
    sources.systemDataFolders.push_back(exports);
    const auto userIcons = tree.home / ".local/share/icons/hicolor/48x48/apps";
    const auto systemIcons = tree.root / "usr/share/icons/hicolor/48x48/apps";

    // A Flatpak's icon, exported as a link into its deploy folder through its "current" and
    // "active" links, as Flatpak lays them out.
    const auto app = tree.root / "var/lib/flatpak/app/org.example.Paint";
    const auto deploy = app / "x86_64/stable/0123abcd";
    const auto deployedIcon = deploy / "export/share/icons/hicolor/48x48/apps/org.example.Paint.png";
    writeFixtureFile(deployedIcon, "paint");
    fs::create_directory_symlink("0123abcd", app / "x86_64/stable/active");
    fs::create_directory_symlink("x86_64/stable", app / "current");
    fs::create_directories(exports / "icons/hicolor/48x48/apps");
    fs::create_symlink("../../../../../../app/org.example.Paint/current/active/export/share/icons/hicolor/48x48/apps/"
                       "org.example.Paint.png",
                       exports / "icons/hicolor/48x48/apps/org.example.Paint.png");

    // Files outside every icon place, and links to them.
    const auto secret = tree.home / "secret";
    writeFixtureFile(secret / "key.png", "private");
    writeFixtureFile(tree.root / "etc/shadow.png", "private");
    fs::create_directories(userIcons);
    fs::create_symlink(secret / "key.png", userIcons / "stolen.png");
    writeFixtureFile(systemIcons / "plain.png", "plain");
    fs::create_symlink("../../../etc/shadow.png", tree.root / "usr/share/icons/shadowed.png");
    // A theme icon linked to the pixmaps folder, which is an icon place.
    writeFixtureFile(tree.root / "usr/share/pixmaps/tool.png", "tool");
    fs::create_symlink("../../../../pixmaps/tool.png", systemIcons / "tool.png");
    // A link into an icon place that is itself a link out of it.
    fs::create_symlink(secret / "key.png", tree.root / "usr/share/pixmaps/relay.png");
    fs::create_symlink("../../../../pixmaps/relay.png", systemIcons / "relay.png");
    // A theme folder of the user's that is a link into the secret folder.
    writeFixtureFile(secret / "theme/48x48/apps/borrowed.png", "private");
    fs::create_directory_symlink(secret / "theme", tree.home / ".local/share/icons/borrowed");

    const auto entry = [&](const char* name) { return tree.root / "usr/share/applications" / name; };
    const struct {
        const char* label;
        std::string icon;
        fs::path appPath;
        std::optional<fs::path> recorded;
    } cases[] = {
        {"Flatpak export, the app's deploy folder", "org.example.Paint", fs::canonical(app / "current/active"),
         fs::canonical(deployedIcon)},
        {"Flatpak export, the exports' icon folder", "org.example.Paint", entry("paint.desktop"), std::nullopt},
        {"a plain file, as written", "plain", entry("plain.desktop"), systemIcons / "plain.png"},
        {"a link into the pixmaps folder", "tool", entry("tool.desktop"), fs::canonical(tree.root / "usr/share/pixmaps/tool.png")},
        {"a link to a private file", "stolen", entry("stolen.desktop"), std::nullopt},
        {"an absolute icon linked to a system file", "/usr/share/icons/shadowed.png", entry("s.desktop"), std::nullopt},
        {"a link to a link out of the icon places", "relay", entry("relay.desktop"), std::nullopt},
        {"a linked theme folder", (tree.home / ".local/share/icons/borrowed/48x48/apps/borrowed.png").string(),
         entry("borrowed.desktop"), std::nullopt},
        {"a link into the app's own folder", "stolen", secret, fs::canonical(secret / "key.png")},
    };
    const auto context = tree.context();
    for (const auto& c : cases) {
        AppRecord record;
        record.path = c.appPath.string();
        record.metadata["iconName"] = c.icon;
        const auto enriched = DesktopApplications::enriched(record, sources, context);
        const std::optional<std::string> expected = c.recorded ? std::optional(c.recorded->string()) : std::nullopt;
        EXPECT_EQ(enriched.iconPath, expected) << c.label;
    }
}

TEST(DesktopApplicationReaders, FlatpakPermissionsTakeTheLabelsThatFit) {
    const struct {
        const char* context;
        const char* summary;
        int count;
    } cases[] = {
        {"", "none declared", 0},
        {"shared=ipc;\nsockets=x11;wayland;\n", "none declared", 0},
        {"sockets=pulseaudio;session-bus;\ndevices=all;\n", "Automation, Camera, Microphone", 3},
        {"filesystems=home:ro;\n", "Desktop Folder, Documents Folder, Downloads Folder, Photos", 4},
        {"filesystems=!home;xdg-download/Incoming:create;\nfeatures=bluetooth;\n", "Bluetooth, Downloads Folder", 2},
    };
    for (const auto& c : cases) {
        const auto metadata = DesktopEntry::parse(std::string("[Context]\n") + c.context);
        EXPECT_EQ(DesktopApplications::flatpakPermissionSummary(metadata), std::make_pair(std::string(c.summary), c.count))
            << c.context;
    }
}

TEST(DesktopApplicationReaders, VersionsFromAppStreamAndSnapYaml) {
    EXPECT_EQ(DesktopApplications::metainfoReleaseVersion("<releases><release version='1.0' date='x'/></releases>"), "1.0");
    EXPECT_EQ(DesktopApplications::metainfoReleaseVersion("<releases></releases>"), std::nullopt);
    EXPECT_EQ(DesktopApplications::metainfoReleaseVersion("<release version=\"\"/>"), std::nullopt);
    EXPECT_EQ(DesktopApplications::snapYamlVersion("name: x\nversion: \"5.1\"\n"), "5.1");
    EXPECT_EQ(DesktopApplications::snapYamlVersion("name: x\n  version: nested\n"), std::nullopt);
}

TEST(DebianPackageDatabaseStatus, KeepsInstalledPackagesWithTheirFacts) {
    const auto packages = DebianPackageDatabase::parseStatus(
        "Package: base-files\nEssential: yes\nStatus: install ok installed\nPriority: required\nVersion: 12.4\n"
        "Installed-Size: 99999999999999999999\n\n"
        "Package: gone\nStatus: purge ok not-installed\n\n"
        "Status: install ok installed\nVersion: no name\n\n"
        "Package: tool\r\nStatus: install ok installed\r\nInstalled-Size: 3\r\nVersion: 1.0\r\n");
    ASSERT_EQ(packages.size(), 2u);
    EXPECT_TRUE(packages[0].essential);
    EXPECT_EQ(packages[0].installedSizeBytes, 0) << "a size that does not fit counts as not stated";
    EXPECT_EQ(packages[1], (DebianPackage{"tool", "1.0", "", 3072, false, ""}));
    EXPECT_TRUE(DebianPackageDatabase::isDesktopSessionPackage("gnome-shell"));
}

} // namespace
} // namespace corvane
