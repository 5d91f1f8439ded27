// Uninstalling the desktop's own applications: each source's route (Trash, flatpak --user,
// PackageKit, or the plain statement that the system's package tool is needed), the XDG support
// rows, protected packages, and the leftovers of removed applications in a freedesktop home.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppsTestFixtures.hpp"
#include "RunningProcessFixtures.hpp"
#include "CorvaneCore/Apps/AppScanner.hpp"
#include "CorvaneCore/Apps/AppUninstaller.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Platform/Trash.hpp"
#include "Support/PrivateBus.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::writeAllocatedFile;
using testing::writeFixtureFile;

// Multiplier for file sizes in the leftovers test, where 2 * kDesktopTestMiB gives 2,097,152 bytes
// for each written file.
constexpr std::int64_t kDesktopTestMiB = 1024 * 1024;

// Each test gets a fresh instance with two separate trees: home stands for the user's home folder
// and root for the rest of the system. A record's path under one or the other is how a test says
// who owns the installation. Nothing outside the temporary directory is needed for planning, since
// processes and packages are answered by in-memory objects.
class DesktopUninstallTest : public ::testing::Test {
protected:
    // Declared first because members are initialized in declaration order: home and root are
    // created inside temp, and paths is built from home. Moving temp below them would use it
    // before it exists.
    testing::TempDir temp;
    // fs::canonical throws for a path that does not exist, so mkdir has to create the directory
    // first. Resolving symbolic links up front keeps the comparison with the home prefix exact
    // when the temporary directory itself is reached through a link.
    fs::path home = fs::canonical(temp.mkdir("home"));
    fs::path root = fs::canonical(temp.mkdir("root"));
    CorvanePaths paths{home};

    // Builds the scan settings anew on each call, so a test can change its own copy without
    // touching the others. The empty map passed to the layout means no XDG variable is set, which
    // leaves the default places such as ~/.config and ~/.local/state.
    ScanContext context() const {
        ScanContext context;
        context.homeDirectory = home;
        context.systemRoot = root;
        context.homeLayout = HomeLayout::freedesktop(home, {});
        context.maximumTraversalDepth = 8;
        return context;
    }

    // Returns a new executor on each call. The tests issue tokens with one executor and spend them
    // with another, so both have to be built over the same paths; changing an argument for one of
    // them would break that pairing. The Trash is rooted in the test home, which is why trashed
    // files turn up under ~/.local/share/Trash.
    ActionExecutor executor() const {
        return ActionExecutor(paths.quarantineDirectory(), home, ActionAuditStore(paths.defaultActionAuditURL()),
                              std::nullopt, {}, {}, ActionExecutor::Services{std::make_shared<Trash>(home), nullptr, nullptr});
    }

    // Plans with a stand-alone package remover whose set of installed packages is empty, so the
    // route can depend on packageKitAvailable but not on what is installed. This remover is not
    // the one later handed to AppUninstaller, which lets a test plan with PackageKit present and
    // then carry the plan out without it.
    AppUninstallPlan plan(const AppRecord& app, bool packageKitAvailable = true) const {
        auto packages = std::make_shared<InMemoryPackageRemover>(packageKitAvailable, std::set<std::string>{});
        return AppUninstallPlanner(std::make_shared<InMemoryRunningProcesses>(), 0, packages).uninstallPlan(app, context());
    }

    // Plays the part of the user's confirmation: one token for each candidate that the plan calls
    // removable, keyed by candidate id. Candidates that are not removable get no entry. The tokens
    // are issued for the candidates as they are at the time of the call, so a test that edits a
    // plan must do so first.
    ConfirmationTokenMap tokensForRemovable(const AppUninstallPlan& uninstall) const {
        ConfirmationTokenMap tokens;
        for (const auto& candidate : uninstall.removableCandidates()) {
            tokens.emplace(candidate.id, executor().issueConfirmationToken(candidate, 300, std::chrono::system_clock::now()));
        }
        return tokens;
    }

    // A record of a program installed by the system, with its launcher and executable under root.
    // Neither file is written, so plans made from it rest on the record alone. The display name,
    // the identifier and the package name all differ on purpose of the lookup tests: "Text
    // Editor", "org.example.Editor" and "editor".
    AppRecord debianApp(const std::string& package = "editor") const {
        AppRecord app;
        app.name = "Text Editor";
        app.bundleIdentifier = "org.example.Editor";
        app.path = (root / "usr/share/applications/org.example.Editor.desktop").string();
        app.installSource = "Debian package";
        // The entry path equals app.path because here the launcher file itself represents the
        // application. An AppImage record has two different paths, and its launcher then becomes a
        // candidate of its own.
        app.metadata = {{"desktopEntryPath", app.path},
                        {"desktopFileID", "org.example.Editor.desktop"},
                        {"package", package},
                        {"executable", (root / "usr/bin/editor").string()}};
        return app;
    }
};

// Finds the row for the application itself, as opposed to its support files, and returns null when
// the plan has none. The pointer refers into plan.candidates, so the plan must be kept in a
// variable for as long as the result is used; it may serve a temporary only within the same
// expression.
const ScanCandidate* bundleOf(const AppUninstallPlan& plan) {
    const auto found = std::find_if(plan.candidates.begin(), plan.candidates.end(),
                                    [](const ScanCandidate& c) { return c.kind == CandidateKind::appBundle; });
    return found == plan.candidates.end() ? nullptr : &*found;
}

// Flattens the support rows into "role path confidence" strings, for example "cache
// ~/.cache/editor medium", so a whole plan can be compared at once and an unexpected extra row
// fails the test too. The application's own row is left out because the tests check it through
// bundleOf. A row without a role or confidence makes at() throw.
std::vector<std::string> rolesAndPaths(const AppUninstallPlan& plan) {
    std::vector<std::string> rows;
    for (const auto& candidate : plan.candidates) {
        if (candidate.kind == CandidateKind::appBundle) continue;
        rows.push_back(candidate.metadata.at("uninstallRole") + " " + candidate.path.value_or("") + " " +
                       candidate.metadata.at("ownershipConfidence"));
    }
    // Sorting makes the comparison independent of the order in which the planner finds things. The
    // order is by byte, so expected lists must have "application-support " before
    // "application-support-name", and ~/.cache/PhotoForge before
    // ~/.cache/org.photoforge.PhotoForge, because a space sorts before a hyphen and capitals
    // before small letters.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Walks a table of records and checks the route, the behavior and, where one applies, the package
// name that the planner stores on the application's row. Debian appears twice with the same
// record, so only the availability of PackageKit can turn "packagekit" into "system-package-tool".
TEST_F(DesktopUninstallTest, EachSourceTakesItsOwnRoute) {
    AppRecord appImage;
    appImage.name = "Draw";
    appImage.bundleIdentifier = "draw";
    appImage.path = (home / "Applications/Draw.AppImage").string();
    appImage.installSource = "AppImage";
    AppRecord userFlatpak;
    userFlatpak.name = "Paint";
    userFlatpak.bundleIdentifier = "org.example.Paint";
    userFlatpak.path = (home / ".local/share/flatpak/app/org.example.Paint/x86_64/stable/abc").string();
    userFlatpak.installSource = "Flatpak";
    userFlatpak.metadata = {{"desktopEntryPath", "/x.desktop"}, {"flatpakInstallation", "user"}};
    // The copy keeps its path inside the home, and only flatpakInstallation changes. The different
    // route expected for it therefore comes from that value and not from where the files lie.
    AppRecord systemFlatpak = userFlatpak;
    systemFlatpak.metadata["flatpakInstallation"] = "system";
    AppRecord snap;
    snap.name = "Hello";
    snap.bundleIdentifier = "hello";
    snap.path = (root / "snap/hello").string();
    snap.installSource = "Snap";
    snap.metadata = {{"desktopEntryPath", "/h.desktop"}, {"snapName", "hello"}};
    // A launcher under the system root with neither a package nor a snap name. PackageKit is
    // available in its case, but there is nothing to ask it for, so the row must come out as
    // unsupported.
    AppRecord systemLocal;
    systemLocal.name = "Tool";
    systemLocal.path = (root / "usr/local/share/applications/tool.desktop").string();
    systemLocal.installSource = "Local";
    systemLocal.metadata = {{"desktopEntryPath", systemLocal.path}};

    const struct {
        AppRecord app;
        bool packageKit;
        const char* route;
        RemovalBehavior behavior;
        // Null means that the package name is not checked for this case; it does not assert that
        // the metadata lacks one.
        const char* packageName;
    } cases[] = {
        {appImage, true, "trash", RemovalBehavior::moveToTrash, nullptr},
        {userFlatpak, false, "flatpak-user", RemovalBehavior::providerCommand, "org.example.Paint"},
        {systemFlatpak, true, "packagekit", RemovalBehavior::providerCommand, "org.example.Paint"},
        {snap, true, "packagekit", RemovalBehavior::providerCommand, "hello"},
        {debianApp(), true, "packagekit", RemovalBehavior::providerCommand, "editor"},
        {debianApp(), false, "system-package-tool", RemovalBehavior::unsupported, nullptr},
        {systemLocal, true, "system-package-tool", RemovalBehavior::unsupported, nullptr},
    };
    for (const auto& c : cases) {
        const auto uninstall = plan(c.app, c.packageKit);
        const auto* bundle = bundleOf(uninstall);
        // Stops the test here when the row is missing, since the checks below dereference the
        // pointer.
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->metadata.at("uninstallRoute"), c.route) << c.app.name;
        EXPECT_EQ(bundle->behavior, c.behavior) << c.app.name;
        EXPECT_EQ(bundle->safety, SafetyClassification::reviewRecommended) << c.app.name;
        // Ties the two answers together: a row can be removed exactly when its behavior is
        // something other than unsupported. The safety rating stays reviewRecommended in both
        // cases, so it cannot be used to tell them apart.
        EXPECT_EQ(AppUninstallPlan::isRemovable(*bundle), c.behavior != RemovalBehavior::unsupported) << c.app.name;
        if (c.packageName) {
            EXPECT_EQ(bundle->metadata.at("packageName"), c.packageName) << c.app.name;
        }
        // The explanation has to be the last warning of the plan. For the Debian case without
        // PackageKit it begins "Text Editor was installed by a system tool".
        if (c.behavior == RemovalBehavior::unsupported) {
            EXPECT_EQ(uninstall.warnings.back(), c.app.name + " was installed by a system tool; remove it with the system's "
                                                              "package tool. Corvane removes nothing here.");
        }
    }
}

// The settings folder is written because it would otherwise be a support row of the same
// application. With the package protected, the plan must offer nothing for removal at all, so the
// block has to cover the user's data as well as the program.
TEST_F(DesktopUninstallTest, ProtectedPackagesAreBlockedLikeSystemApplications) {
    auto app = debianApp("gnome-shell");
    // Metadata values are strings, so the flag is the text "true" and not a boolean.
    app.metadata["protectedPackage"] = "true";
    writeFixtureFile(home / ".config/org.example.Editor/settings", "s");
    const auto uninstall = plan(app);
    EXPECT_EQ(bundleOf(uninstall)->safety, SafetyClassification::blocked);
    // A blocked application gets no route, so code that reads uninstallRoute must allow for the
    // key being absent.
    EXPECT_FALSE(bundleOf(uninstall)->metadata.contains("uninstallRoute"));
    EXPECT_TRUE(uninstall.removableCandidates().empty());
    EXPECT_EQ(uninstall.warnings.front(), AppUninstallPlanner::systemAppWarning);
}

// Covers each kind of XDG place once, together with the confidence that the match earns. Folders
// named by the full identifier org.example.Editor are rated high, while those matched by a plain
// name, Editor or editor, are rated medium. For data folders the weaker match also changes the
// role to application-support-name; the cache role stays the same.
TEST_F(DesktopUninstallTest, SupportRowsStandAtTheirXdgPlaces) {
    auto app = debianApp();
    app.name = "Editor";
    writeFixtureFile(home / ".config/org.example.Editor/settings", "s");
    writeFixtureFile(home / ".local/share/Editor/notes", "n");
    writeFixtureFile(home / ".local/state/org.example.Editor/history", "h");
    writeFixtureFile(home / ".cache/editor/blob", "c");
    writeFixtureFile(home / ".var/app/org.example.Editor/data", "d");
    writeFixtureFile(home / ".config/autostart/org.example.Editor.desktop", "[Desktop Entry]\n");
    // A neighbor in the same parent folder that must not show up in the result.
    writeFixtureFile(home / ".config/Other/settings", "not this app's");
    EXPECT_EQ(rolesAndPaths(plan(app)), (std::vector<std::string>{
                                            "application-support ~/.config/org.example.Editor high",
                                            "application-support ~/.local/state/org.example.Editor high",
                                            "application-support-name ~/.local/share/Editor medium",
                                            "cache ~/.cache/editor medium",
                                            "container ~/.var/app/org.example.Editor high",
                                            "launch-agent ~/.config/autostart/org.example.Editor.desktop high",
                                        }));
}

// The record carries five different names: PhotoForge as display name, photoforge as identifier,
// org.photoforge.PhotoForge from the launcher file, pforge from the executable and photoforge-data
// from the package. Each has a folder that must be found, and only the one matching the
// identifier, ~/.cache/photoforge, is rated high.
TEST_F(DesktopUninstallTest, EachSupportPlaceIsLookedUpByEveryNameTheAppIsKnownBy) {
    AppRecord app = debianApp("photoforge-data");
    app.name = "PhotoForge";
    app.bundleIdentifier = "photoforge";
    app.metadata["desktopFileID"] = "org.photoforge.PhotoForge.desktop";
    app.metadata["executable"] = (root / "usr/bin/pforge").string();
    // The python3 and Other folders match none of the names at first and must be missing from the
    // list. The python3 folder is needed again below, where the executable changes to that
    // interpreter.
    for (const char* folder : {".config/PhotoForge", ".local/share/PhotoForge", ".cache/PhotoForge", ".local/state/PhotoForge",
                               ".cache/photoforge", ".local/state/pforge", ".cache/org.photoforge.PhotoForge",
                               ".cache/photoforge-data", ".cache/python3", ".cache/Other"}) {
        writeFixtureFile(home / folder / "state.db", "s");
    }
    EXPECT_EQ(rolesAndPaths(plan(app)), (std::vector<std::string>{
                                            "application-support-name ~/.config/PhotoForge medium",
                                            "application-support-name ~/.local/share/PhotoForge medium",
                                            "application-support-name ~/.local/state/PhotoForge medium",
                                            "application-support-name ~/.local/state/pforge medium",
                                            "cache ~/.cache/PhotoForge medium",
                                            "cache ~/.cache/org.photoforge.PhotoForge medium",
                                            "cache ~/.cache/photoforge high",
                                            "cache ~/.cache/photoforge-data medium",
                                        }));

    // A program started through an interpreter names no folder of its own.
    app.metadata["executable"] = (root / "usr/bin/python3").string();
    // The folder ~/.cache/python3 exists and now equals the executable's file name, so without the
    // exception for interpreters it would be listed, and a cache shared by other programs would be
    // offered with this one.
    const auto throughPython = rolesAndPaths(plan(app));
    EXPECT_EQ(std::count(throughPython.begin(), throughPython.end(), "cache ~/.cache/python3 medium"), 0);

    // The state folder is where XDG_STATE_HOME puts it.
    writeFixtureFile(home / "state/PhotoForge/history", "h");
    // The plan() helper always uses the default layout, so this part changes a copy of the context
    // and calls the planner directly.
    auto movedState = context();
    movedState.homeLayout = HomeLayout::freedesktop(home, {{"XDG_STATE_HOME", (home / "state").string()}});
    auto packages = std::make_shared<InMemoryPackageRemover>(true, std::set<std::string>{});
    const auto moved = rolesAndPaths(
        AppUninstallPlanner(std::make_shared<InMemoryRunningProcesses>(), 0, packages).uninstallPlan(app, movedState));
    // Both state folders exist on disk at this point. Only the one under the configured location
    // may be reported; the default location must be dropped and not searched in addition.
    EXPECT_EQ(std::count(moved.begin(), moved.end(), "application-support-name ~/state/PhotoForge medium"), 1);
    EXPECT_EQ(std::count(moved.begin(), moved.end(), "application-support-name ~/.local/state/PhotoForge medium"), 0);
}

TEST_F(DesktopUninstallTest, TheHomesDotEntriesNamedForTheProgramAreForReview) {
    AppRecord app = debianApp("vim");
    app.name = "Vim";
    app.bundleIdentifier = "vim";
    app.metadata["desktopFileID"] = "vim.desktop";
    app.metadata["executable"] = (root / "usr/bin/vim").string();
    writeFixtureFile(home / ".vim/pack/plugin.vim", "p");
    writeFixtureFile(home / ".viminfo", "i");
    writeFixtureFile(home / ".vimrc", "r");
    writeFixtureFile(home / ".vimother", "not vim's");
    writeFixtureFile(home / ".config/settings", "shared");
    // A program named like a shared folder of the home never reaches it.
    writeFixtureFile(home / ".localrc", "x");
    EXPECT_EQ(rolesAndPaths(plan(app)), (std::vector<std::string>{
                                            "home-dot-entry ~/.vim medium",
                                            "home-dot-entry ~/.viminfo medium",
                                            "home-dot-entry ~/.vimrc medium",
                                        }));
    // Beyond being listed, these rows must carry both the review rating and the manual review
    // flag, because a name match alone does not prove that the entry belongs to the program.
    for (const auto& candidate : plan(app).candidates) {
        if (candidate.kind == CandidateKind::appBundle) continue;
        EXPECT_EQ(candidate.safety, SafetyClassification::reviewRecommended);
        EXPECT_EQ(candidate.metadata.at("manualReviewRequired"), "true");
    }

    // The identifier "local" turns into the dot name .local, which is the folder that holds the
    // data of many applications. The expected list holds ~/.localrc and nothing for ~/.local.
    AppRecord local;
    local.name = "Local";
    local.bundleIdentifier = "local";
    local.path = (home / ".local/share/applications/local.desktop").string();
    local.installSource = "Local";
    local.metadata = {{"desktopEntryPath", local.path}, {"desktopFileID", "local.desktop"}};
    EXPECT_EQ(rolesAndPaths(plan(local)), (std::vector<std::string>{"home-dot-entry ~/.localrc medium"}));
}

// A launcher in the home can point at a program that is also in the home, and removing only the
// launcher would leave that program behind. The test first checks which executables count as the
// application's own, then performs the removal.
TEST_F(DesktopUninstallTest, AProgramItsLauncherStartsFromTheHomeLeavesWithIt) {
    const auto entryPath = home / ".local/share/applications/notetaker.desktop";
    writeFixtureFile(entryPath, "[Desktop Entry]\nType=Application\nName=NoteTaker\nExec=notetaker %f\n");
    writeFixtureFile(home / ".local/bin/notetaker", "#!/bin/sh\n");
    writeFixtureFile(home / ".local/bin/python3", "#!/bin/sh\n");
    writeFixtureFile(root / "usr/bin/notetaker", "#!/bin/sh\n");
    AppRecord app;
    app.name = "NoteTaker";
    app.bundleIdentifier = "notetaker";
    app.path = entryPath.string();
    app.installSource = "Local";
    app.metadata = {{"desktopEntryPath", app.path},
                    {"desktopFileID", "notetaker.desktop"},
                    {"executable", (home / ".local/bin/notetaker").string()}};
    // The three executables differ in one respect each: the first lies in the home under the
    // application's own name, the second lies in the home but is an interpreter that others may
    // use, and the third has the right name but lies under the system root. Only the first yields
    // a row.
    const struct {
        const char* name;
        fs::path executable;
        std::vector<std::string> rows;
    } cases[] = {
        {"own program", home / ".local/bin/notetaker", {"program ~/.local/bin/notetaker high"}},
        {"interpreter", home / ".local/bin/python3", {}},
        {"system program", root / "usr/bin/notetaker", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.metadata["executable"] = c.executable.string();
        EXPECT_EQ(rolesAndPaths(plan(app)), c.rows);
    }

    // The loop left the executable at the system program, so it is set back before the plan that
    // is carried out.
    app.metadata["executable"] = (home / ".local/bin/notetaker").string();
    const auto uninstall = plan(app);
    // The two candidates are the launcher, which is the application's own row here, and the
    // program it starts.
    ASSERT_EQ(uninstall.removableCandidates().size(), 2u);
    const auto result = AppUninstaller(executor()).uninstall(uninstall, tokensForRemovable(uninstall), false);
    for (const auto& action : result.actionResults) EXPECT_EQ(action.status, ActionExecutionStatus::completed) << action.message;
    EXPECT_FALSE(fs::exists(entryPath));
    EXPECT_FALSE(fs::exists(home / ".local/bin/notetaker"));
    // The interpreter lies in the same folder as the removed program, so its survival shows that
    // the removal took the single file and not the folder.
    EXPECT_TRUE(fs::exists(home / ".local/bin/python3"));
}

TEST_F(DesktopUninstallTest, AnAppImageAndItsLauncherGoToTheTrash) {
    // The literal is split in two because a hexadecimal escape takes as many hex digits as follow;
    // written as one piece, the E of ELF would become part of the escape.
    writeFixtureFile(home / "Applications/Draw.AppImage", "\x7F" "ELF");
    const auto entryPath = home / ".local/share/applications/appimagekit-draw.desktop";
    writeFixtureFile(entryPath, "[Desktop Entry]\n");
    writeFixtureFile(home / ".config/appimagekit-draw/settings", "s");
    AppRecord app;
    app.name = "Draw";
    app.bundleIdentifier = "appimagekit-draw";
    app.path = (home / "Applications/Draw.AppImage").string();
    app.installSource = "AppImage";
    app.metadata = {{"desktopEntryPath", entryPath.string()}, {"desktopFileID", "appimagekit-draw.desktop"}};
    const auto uninstall = plan(app);
    // The three are the AppImage file, its launcher and the settings folder, which is found
    // through the identifier appimagekit-draw.
    ASSERT_EQ(uninstall.removableCandidates().size(), 3u);
    // The plan counts the program it removes, measured where it lies when the record has no size yet.
    for (const auto& candidate : uninstall.candidates) {
        if (candidate.kind != CandidateKind::appBundle) continue;
        // The record sets no size, so the planner has to measure the file itself, and it must
        // count allocated space and not the length of the content, which is only four bytes.
        EXPECT_EQ(candidate.sizeBytes, FileSystemUtilities::metadata(app.path)->allocatedSize);
        EXPECT_GT(candidate.sizeBytes, 0);
    }
    const auto result = AppUninstaller(executor()).uninstall(uninstall, tokensForRemovable(uninstall), false);
    for (const auto& action : result.actionResults) EXPECT_EQ(action.status, ActionExecutionStatus::completed) << action.message;
    EXPECT_FALSE(fs::exists(app.path));
    EXPECT_FALSE(fs::exists(entryPath));
    EXPECT_FALSE(fs::exists(home / ".config/appimagekit-draw"));
    // Shows that the file was moved and not deleted: the files folder of the home's Trash holds it
    // under its old name.
    EXPECT_TRUE(fs::exists(home / ".local/share/Trash/files/Draw.AppImage"));
}

// Separates planning from execution: the plan comes from the fixture's remover, while the one
// given to the uninstaller records requests and holds two packages. The second package, other, is
// there to show that nothing beyond the confirmed one is touched.
TEST_F(DesktopUninstallTest, PackageKitRemovesExactlyTheConfirmedPackage) {
    const auto uninstall = plan(debianApp());
    const auto packages = std::make_shared<InMemoryPackageRemover>(true, std::set<std::string>{"editor", "other"});
    const AppUninstaller uninstaller(executor(), {nullptr, packages});

    // Without a token nothing is asked of PackageKit.
    auto result = uninstaller.uninstall(uninstall, {}, false);
    // The home has no support files here, so the application's row is the only action. It is still
    // reported, as skipped, and not left out of the result.
    ASSERT_EQ(result.actionResults.size(), 1u);
    EXPECT_EQ(result.actionResults[0].status, ActionExecutionStatus::skipped);
    EXPECT_TRUE(packages->requests().empty());

    result = uninstaller.uninstall(uninstall, tokensForRemovable(uninstall), false);
    EXPECT_EQ(result.actionResults[0].status, ActionExecutionStatus::completed);
    EXPECT_EQ(result.actionResults[0].message, "PackageKit removed editor.");
    EXPECT_EQ(packages->installed(), std::set<std::string>{"other"});
    // A single request with a single name also proves that the earlier run without tokens added
    // nothing to the list.
    EXPECT_EQ(packages->requests(), (std::vector<std::vector<std::string>>{{"editor"}}));

    // The same token never removes twice; a plan whose package is unknown fails and says so.
    const auto unavailable = std::make_shared<InMemoryPackageRemover>(false, std::set<std::string>{"editor"});
    // New tokens are issued for this run, so confirmation is not what stops it. The skip comes
    // from the remover being unavailable, as the message says.
    const auto again = AppUninstaller(executor(), {nullptr, unavailable}).uninstall(uninstall, tokensForRemovable(uninstall), false);
    EXPECT_EQ(again.actionResults[0].status, ActionExecutionStatus::skipped);
    EXPECT_EQ(again.actionResults[0].message, "PackageKit is not available on this system, so nothing was removed.");
    EXPECT_EQ(unavailable->installed(), std::set<std::string>{"editor"});
}

// The name is checked twice over: directly through isSafePackageName, and again by carrying out a
// plan that holds the bad name. The second part matters because a plan is plain data that can
// change between planning and execution.
TEST_F(DesktopUninstallTest, PackageNamesThatAreNotNamesNeverReachATool) {
    for (const char* name : {"-rf", "a b", "../x", "", ".hidden", "na;me"}) {
        EXPECT_FALSE(AppUninstaller::isSafePackageName(name)) << name;
        auto uninstall = plan(debianApp());
        for (auto& candidate : uninstall.candidates) {
            // The plan starts out valid and only the package name is replaced. Tokens are issued
            // after this change, so the refusal cannot be put down to a candidate that differs
            // from the confirmed one.
            if (candidate.kind == CandidateKind::appBundle) candidate.metadata["packageName"] = name;
        }
        // The remover is told that the bad name is installed. If the name reached it, the request
        // would be recorded, so the empty request list shows that the check comes before the call.
        const auto packages = std::make_shared<InMemoryPackageRemover>(true, std::set<std::string>{name});
        const auto result = AppUninstaller(executor(), {nullptr, packages}).uninstall(uninstall, tokensForRemovable(uninstall), false);
        EXPECT_EQ(result.actionResults[0].status, ActionExecutionStatus::skipped) << name;
        EXPECT_TRUE(packages->requests().empty()) << name;
    }
    // Dots, digits, hyphens, plus signs and underscores are all accepted inside a name. A leading
    // dot or hyphen is what the list above refuses; a leading hyphen would be read by a command
    // line tool as an option.
    for (const char* name : {"org.example.Paint", "libc6", "g++-12", "hello_world"}) {
        EXPECT_TRUE(AppUninstaller::isSafePackageName(name)) << name;
    }
}

// Puts a small shell script in the place of flatpak and reads back the arguments it was given, so
// the exact command line is checked without flatpak being installed.
TEST_F(DesktopUninstallTest, AUserFlatpakIsUninstalledByTheFlatpakTool) {
    const auto log = temp.path() / "flatpak.log";
    // The shell's printf repeats its format for each argument, which writes one argument per line.
    // An argument that was wrongly joined or split would therefore show up in the log.
    const auto tool = temp.write("bin/flatpak", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + log.string() + "'\n");
    // The script needs the execute permission to be started as a program.
    fs::permissions(tool, fs::perms::owner_all);
    AppRecord app;
    app.name = "Paint";
    app.bundleIdentifier = "org.example.Paint";
    app.path = (home / ".local/share/flatpak/app/org.example.Paint").string();
    app.installSource = "Flatpak";
    app.metadata = {{"desktopEntryPath", "/x.desktop"}, {"flatpakInstallation", "user"}};
    const auto uninstall = plan(app);
    AppPackageRemovalServices services;
    // The first path does not exist, so the uninstaller has to go on to the next one in the list.
    services.flatpakPaths = {(temp.path() / "missing/flatpak").string(), tool.string()};
    const auto result = AppUninstaller(executor(), services).uninstall(uninstall, tokensForRemovable(uninstall), false);
    ASSERT_EQ(result.actionResults.size(), 1u);
    EXPECT_EQ(result.actionResults[0].message, "flatpak uninstall --user org.example.Paint completed.");
    std::ifstream in(log);
    const std::string arguments((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The identifier comes last as an argument of its own. The --noninteractive option matters
    // because nobody is there to answer a question from the tool.
    EXPECT_EQ(arguments, "uninstall\n--user\n--noninteractive\norg.example.Paint\n");

    services.flatpakPaths = {(temp.path() / "missing/flatpak").string()};
    const auto absent = AppUninstaller(executor(), services).uninstall(uninstall, tokensForRemovable(uninstall), false);
    // When no path in the list exists, the action is reported as skipped with its own message, and
    // the confirmed plan has no other effect.
    EXPECT_EQ(absent.actionResults[0].message, "Skipped because the flatpak tool is not installed.");
}

// Eight folders are written and four are expected back. Paint and Editor are left out because
// their identifiers belong to records passed as installed, and the two folders with plain names
// because a name without the reverse domain form is not enough to call something a leftover.
TEST_F(DesktopUninstallTest, LeftoversOfRemovedApplicationsAreFoundAndInstalledOnesAreNot) {
    writeAllocatedFile(home / ".var/app/org.example.Removed/data/db", 2 * kDesktopTestMiB);
    writeAllocatedFile(home / ".config/com.example.removed/settings", 2 * kDesktopTestMiB);
    writeAllocatedFile(home / ".local/state/org.example.gone/history", 2 * kDesktopTestMiB);
    writeAllocatedFile(home / ".cache/org.example.cached/blob", 2 * kDesktopTestMiB);
    writeAllocatedFile(home / ".var/app/org.example.Paint/data/db", 2 * kDesktopTestMiB);
    writeAllocatedFile(home / ".config/org.example.Editor/settings", 2 * kDesktopTestMiB);
    // Named folders are only rated, never proposed, whether their program is installed or not.
    writeAllocatedFile(home / ".config/Removed Tool/settings", 2 * kDesktopTestMiB);
    writeAllocatedFile(home / ".config/editor/settings", 2 * kDesktopTestMiB);

    // Only the name and identifier are filled in, so the identifier alone has to be enough to keep
    // ~/.var/app/org.example.Paint out of the result.
    AppRecord paint;
    paint.name = "Paint";
    paint.bundleIdentifier = "org.example.Paint";
    const auto result = AppScanner().leftoverCandidates({paint, debianApp()}, context());
    std::vector<std::string> found;
    for (const auto& candidate : result.candidates) {
        found.push_back(candidate.metadata.at("leftoverRole") + " " + candidate.path.value_or(""));
    }
    // Sorted for the same reason as in rolesAndPaths, but the rows here use leftoverRole and carry
    // no confidence.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"application-support ~/.config/com.example.removed",
                                               "application-support ~/.local/state/org.example.gone",
                                               "cache ~/.cache/org.example.cached",
                                               "container ~/.var/app/org.example.Removed"}));
}

// A system bus of the test's own on which PackageKit is neither running nor can be started: the
// plan says the system's package tool is needed, and nothing is removed.
TEST_F(DesktopUninstallTest, WithoutPackageKitOnTheBusThePlanSaysSoAndNothingChanges) {
    // The test needs a real dbus-daemon, so a machine without one skips it instead of failing. The
    // second skip below covers a daemon that is present but cannot start a bus.
    if (!fs::exists(testing::PrivateBus::daemon)) GTEST_SKIP() << "dbus-daemon is not installed";
    const testing::PrivateBus bus(temp.mkdir("bus"));
    if (!bus.running()) GTEST_SKIP() << "dbus-daemon did not start a bus here";
    // The real PackageKit client is used here, pointed at the private bus by address, so the
    // machine's own system bus and packages stay out of the test. The bus object has to live until
    // the last call on the remover.
    const auto remover = std::make_shared<PackageKitPackageRemover>(bus.address(), 30);
    EXPECT_FALSE(remover->isAvailable());
    // The removal is requested even though isAvailable() returned false, because a caller may skip
    // that question; the answer must be the status notAvailable.
    EXPECT_EQ(remover->removePackages({"editor"}).status, PackageRemovalOutcome::Status::notAvailable);

    const auto uninstall =
        AppUninstallPlanner(std::make_shared<InMemoryRunningProcesses>(), 0, remover).uninstallPlan(debianApp(), context());
    // The same record gets the route "packagekit" when the in-memory remover is available, so the
    // change of route comes from the remover's answer.
    EXPECT_EQ(bundleOf(uninstall)->metadata.at("uninstallRoute"), "system-package-tool");
    EXPECT_FALSE(AppUninstallPlan::isRemovable(*bundleOf(uninstall)));
    // A stale plan that still names PackageKit changes nothing either.
    auto stale = plan(debianApp());
    // The stale plan was made by the fixture with PackageKit available, and it is confirmed with
    // valid tokens. Availability is therefore checked again at execution, and the real client
    // leads to the same message as the in-memory one.
    const auto result = AppUninstaller(executor(), {nullptr, remover}).uninstall(stale, tokensForRemovable(stale), false);
    EXPECT_EQ(result.actionResults[0].status, ActionExecutionStatus::skipped);
    EXPECT_EQ(result.actionResults[0].message, "PackageKit is not available on this system, so nothing was removed.");
}

} // namespace
} // namespace corvane
