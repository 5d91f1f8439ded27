// Startup items of a Linux desktop: autostart entries and systemd units in a fixture home and
// system root, as the tune scanner, the broken-item finder, the inventory and the persistence
// report see them under the freedesktop layout.

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvaneCore/Cleanup/CleanScanner.hpp"
#include "CorvaneCore/Cleanup/StartupEntries.hpp"
#include "Cleanup/TuneFixtures.hpp"

namespace corvane {
namespace {

using namespace corvane::testing;
namespace fs = std::filesystem;

// The add option keeps the permission bits the file already has. Without it the mode would be
// replaced by owner_exec alone, and the owner could no longer read the file.
void makeExecutable(const fs::path& file) {
    fs::permissions(file, fs::perms::owner_exec, fs::perm_options::add);
}

// The target comes first and is stored as given: it need not exist, and a relative one is resolved
// from the folder of the link, not from the working directory. The parent folders are made first
// because creating a link does not create them.
void link(const fs::path& target, const fs::path& at) {
    fs::create_directories(at.parent_path());
    fs::create_symlink(target, at);
}

// A home with four autostart entries (one hidden, that is deleted; one for another desktop; one
// whose program is gone; one named by a bare program) and two user units (one enabled at login),
// plus a bin folder on the session's PATH.
class DesktopStartupTree : public TuneTree {
public:
    // Each file differs from the others in the one trait a test looks at, so adding or renaming
    // one changes the exact lists expected below.
    DesktopStartupTree() {
        bin = temp.mkdir("bin");
        const auto notes = temp.write("bin/notes", "#!/bin/sh\n");
        makeExecutable(notes);
        makeExecutable(writeHome("bin/backup", "#!/bin/sh\n"));
        // Its program exists and is on the PATH, so Hidden=true is the reason it drops out of the
        // findings.
        writeHome(".config/autostart/hidden.desktop",
                  "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes --tray %U\nHidden=true\n");
        // The program is an absolute path in quotes, which have to be taken off before it is
        // looked up; otherwise this entry would count as broken.
        writeHome(".config/autostart/kde-only.desktop",
                  "[Desktop Entry]\nName=Panel\nExec=\"" + notes.string() + "\" --panel\nOnlyShowIn=KDE;\n");
        writeHome(".config/autostart/gone.desktop", "[Desktop Entry]\nName=Gone\nExec=/opt/gone/tool --start\n");
        writeHome(".config/autostart/tray-notes.desktop", "[Desktop Entry]\nName=Notes\nExec=notes --tray\n");
        // Combines the "-" prefix, the %h specifier, an argument and a Restart setting, so one
        // unit covers command parsing and the keep-alive frequency.
        writeHome(".config/systemd/user/backup.service",
                  "[Unit]\nDescription=Backup\n[Service]\nExecStart=-%h/bin/backup --quiet\nRestart=on-failure\n"
                  "[Install]\nWantedBy=default.target\n");
        writeHome(".config/systemd/user/idle.service", "[Service]\nExecStart=" + notes.string() + "\n");
        // This link is what enables the unit at login. WantedBy only names the target that an
        // enable would link it into, and idle.service has neither, so it is not started at login.
        link(home() / ".config/systemd/user/backup.service",
             home() / ".config/systemd/user/default.target.wants/backup.service");
    }

    // Adds a freedesktop layout with a fixed session environment, so results do not depend on the
    // desktop or PATH of the machine running the tests. The current desktop is a colon-separated
    // list, here "ubuntu" and "GNOME", neither of which is KDE. The relative first PATH entry
    // holds no program, so the lookup has to go on to bin.
    ScanContext desktopContext(bool includeSystemPaths = false) const {
        auto scan = context(12, includeSystemPaths);
        scan.homeLayout = HomeLayout::freedesktop(home(), {{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"},
                                                           {"PATH", "relative/bin:" + bin.string()}});
        return scan;
    }

    fs::path bin;
};

// Returns a reference into the given vector, so that vector must outlive it; a temporary would
// leave it dangling. An absent name throws, which ends the test with the name in its message. With
// repeated names the first one wins.
const ScanCandidate& named(const std::vector<ScanCandidate>& candidates, const std::string& name) {
    for (const auto& candidate : candidates) {
        if (candidate.displayName == name) return candidate;
    }
    throw std::runtime_error("no candidate " + name);
}

TEST(DesktopStartupItemsTest, AutostartEntriesAndUserUnitsAreLaunchItems) {
    DesktopStartupTree tree;
    std::vector<ScanIssue> issues;
    const auto found = tuneScanner().launchItemCandidates(tree.desktopContext(), issues);
    EXPECT_TRUE(issues.empty());
    // Folder order (autostart, then units); the broken entry first within its folder.
    EXPECT_EQ(corvane::testing::displayNames(found),
              (std::vector<std::string>{"gone.desktop", "kde-only.desktop", "tray-notes.desktop", "backup.service",
                                        "idle.service"}));
    for (const auto& candidate : found) {
        EXPECT_EQ(candidate.safety, SafetyClassification::reviewRecommended) << candidate.displayName;
        EXPECT_EQ(candidate.behavior, RemovalBehavior::disable);
        // Autostart entries and user units share this item type; the "source" value tells them
        // apart.
        EXPECT_EQ(candidate.metadata.at("itemType"), "launch-agent");
        EXPECT_EQ(candidate.metadata.at("label"), candidate.displayName);
    }

    const auto& gone = named(found, "gone.desktop");
    EXPECT_EQ(gone.kind, CandidateKind::brokenLoginItem);
    // Paths below the home folder are reported with "~", so the expected text does not depend on
    // the temporary folder.
    EXPECT_EQ(gone.path, "~/.config/autostart/gone.desktop");
    // The program is Exec without its argument: "/opt/gone/tool --start" gives "/opt/gone/tool".
    EXPECT_EQ(gone.metadata.at("program"), "/opt/gone/tool");
    EXPECT_EQ(gone.metadata.at("missingExecutable"), "true");
    // Whether an item starts at login is judged apart from whether its program exists: a broken
    // entry is still started.
    EXPECT_EQ(gone.metadata.at("runAtLoad"), "true");
    EXPECT_EQ(gone.metadata.at("source"), "autostart-entry");
    EXPECT_EQ(gone.metadata.at("suspicionReasons"), "unsigned-or-unverifiable,orphaned-missing-executable");

    // What the session decides: OnlyShowIn naming none of the current desktops (Hidden=true is
    // no startup item at all).
    const struct {
        // A null program means that column is not checked for the row, as with kde-only.desktop,
        // whose command holds the path of a temporary folder.
        const char* name;
        const char* program;
        const char* runAtLoad;
        const char* frequency;
    } rows[] = {
        {"tray-notes.desktop", "notes", "true", "at-load"},
        {"kde-only.desktop", nullptr, "false", "on-demand"},
        {"backup.service", nullptr, "true", "keep-alive"},
        {"idle.service", nullptr, "false", "on-demand"},
    };
    for (const auto& row : rows) {
        const auto& candidate = named(found, row.name);
        EXPECT_EQ(candidate.kind, CandidateKind::loginItem) << row.name;
        EXPECT_EQ(candidate.metadata.at("missingExecutable"), "false") << row.name;
        EXPECT_EQ(candidate.metadata.at("runAtLoad"), row.runAtLoad) << row.name;
        EXPECT_EQ(candidate.metadata.at("launchFrequency"), row.frequency) << row.name;
        // The guard is needed because comparing a std::string with a null character pointer is
        // undefined behaviour.
        if (row.program) {
            EXPECT_EQ(candidate.metadata.at("program"), row.program) << row.name;
        }
    }
    // A bare name is found on the session's PATH; %h and the "-" prefix of ExecStart are read.
    EXPECT_EQ(named(found, "tray-notes.desktop").metadata.at("executablePath"), (tree.bin / "notes").string());
    const auto& backup = named(found, "backup.service");
    // Traced from "-%h/bin/backup --quiet": the prefix and the argument are dropped, %h becomes
    // the home folder, and the home folder is shown as "~".
    EXPECT_EQ(backup.metadata.at("executablePath"), "~/bin/backup");
    // The value is the text "1", unlike the neighbouring flags, which are "true" or "false"; code
    // comparing it with "true" would not match.
    EXPECT_EQ(backup.metadata.at("keepAlive"), "1");
    EXPECT_EQ(backup.metadata.at("source"), "systemd-unit");
    EXPECT_EQ(backup.path, "~/.config/systemd/user/backup.service");
}

// Running is what the user's own processes run: another user's process of the same program, a
// kernel thread whose name holds the program's, or a program of a similar name never count.
// The tray agent's own entry, which Settings turns on, is the user's choice made in Corvane: no
// finding of Tune.
TEST(DesktopStartupItemsTest, CorvanesOwnAutostartEntryIsNoFinding) {
    DesktopStartupTree tree;
    // Runs the same command as tray-notes.desktop, which is a finding, so being left out cannot
    // come from the command.
    tree.writeHome(".config/autostart/com.corvane.menu.desktop",
                   "[Desktop Entry]\nType=Application\nName=Corvane Menu\nExec=notes --tray\n");
    std::vector<ScanIssue> issues;
    const auto found = tuneScanner().launchItemCandidates(tree.desktopContext(), issues);
    std::vector<std::string> paths;
    for (const auto& candidate : found) paths.push_back(candidate.path.value_or(""));
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "~/.config/autostart/com.corvane.menu.desktop"), 0);
    // The control: the folder was read, and an ordinary entry with the same Exec is still reported
    // exactly once.
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "~/.config/autostart/tray-notes.desktop"), 1);
}

// Runs one set of startup items against several process lists, then against a list of active
// units.
TEST(DesktopStartupItemsTest, AnItemRunsWhenAProcessOfThisUserRunsItsProgram) {
    DesktopStartupTree tree;
    // Adds a unit with an ordinary program and, below, one whose program is a script. A running
    // script shows its interpreter as the executable, so the two must be recognised differently.
    tree.writeHome(".config/systemd/user/bar.service", "[Service]\nExecStart=/usr/bin/sleep 100\n");
    const auto script = tree.writeHome("bin/sync.sh", "#!/bin/sh\n");
    makeExecutable(script);
    tree.writeHome(".config/systemd/user/sync.service", "[Service]\nExecStart=" + script.string() + "\n");
    const unsigned me = ::getuid();
    // Any uid that differs from the caller's will do; no such account has to exist.
    const unsigned other = me + 1;
    // The executable path is optional because Linux does not let an ordinary user read it for
    // another user's processes; such a process is known by its name and arguments only.
    const auto process = [](int pid, std::optional<std::string> exe, std::string comm, std::vector<std::string> args,
                            unsigned uid) {
        RunningProcess running;
        running.pid = pid;
        running.executablePath = std::move(exe);
        running.commandName = std::move(comm);
        running.arguments = std::move(args);
        running.ownerUid = uid;
        return running;
    };
    // The last three columns are the states expected of bar.service, sync.service and
    // tray-notes.desktop. In the kernel thread case the process named "notes" belongs to this user
    // but has neither path nor arguments, and that name alone must not count. "notes-helper"
    // begins with the full path of notes, so comparing by prefix would wrongly match. The script
    // case is recognised by the script's path in the arguments, as its executable is /bin/sh.
    const struct {
        const char* name;
        std::vector<RunningProcess> processes;
        const char* bar;
        const char* sync;
        const char* trayNotes;
    } cases[] = {
        {"another user's sleep", {process(10, std::nullopt, "sleep", {"sleep", "100"}, other)}, "not-running",
         "not-running", "not-running"},
        {"a kernel thread", {process(11, std::nullopt, "kworker/R-sleep", {}, 0), process(12, std::nullopt, "notes", {}, me)},
         "not-running", "not-running", "not-running"},
        {"my sleep", {process(13, "/usr/bin/sleep", "sleep", {"sleep", "100"}, me)}, "running", "not-running",
         "not-running"},
        {"a similar name", {process(14, "/usr/bin/sleeper", "sleeper", {"sleeper"}, me),
                            process(15, (tree.bin / "notes-helper").string(), "notes-helper", {"notes-helper"}, me)},
         "not-running", "not-running", "not-running"},
        {"my script through its interpreter", {process(16, "/bin/sh", "sh", {"/bin/sh", script.string()}, me)},
         "not-running", "running", "not-running"},
        {"my notes", {process(17, (tree.bin / "notes").string(), "notes", {"notes", "--tray"}, me)}, "not-running",
         "not-running", "running"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own scanner, since the process list is handed over when the detector
        // is built.
        TuneScanner scanner;
        scanner.codeSignatureChecker = std::make_shared<FixedCodeSignatureChecker>();
        scanner.activeProcessDetector = ActiveProcessDetector(std::make_shared<InMemoryRunningProcesses>(c.processes));
        std::vector<ScanIssue> issues;
        const auto found = scanner.launchItemCandidates(tree.desktopContext(), issues);
        EXPECT_EQ(named(found, "bar.service").metadata.at("currentRunningState"), c.bar);
        EXPECT_EQ(named(found, "sync.service").metadata.at("currentRunningState"), c.sync);
        EXPECT_EQ(named(found, "tray-notes.desktop").metadata.at("currentRunningState"), c.trayNotes);
    }

    // Where the user's systemd runs, a unit it reports active runs whatever its process is named.
    TuneScanner scanner;
    scanner.codeSignatureChecker = std::make_shared<FixedCodeSignatureChecker>();
    // With no processes listed, "running" can only come from the unit names supplied below.
    scanner.activeProcessDetector = ActiveProcessDetector(std::make_shared<InMemoryRunningProcesses>());
    int asked = 0;
    scanner.activeUserUnits = [&] {
        ++asked;
        // The second name is an autostart entry, not a unit. It is put in to show that the list
        // applies to systemd units only, so tray-notes.desktop stays "not-running".
        return std::set<std::string>{"bar.service", "tray-notes.desktop"};
    };
    std::vector<ScanIssue> issues;
    const auto found = scanner.launchItemCandidates(tree.desktopContext(), issues);
    // The units are asked for once per scan, not once per item, although the tree holds several
    // units.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(named(found, "bar.service").metadata.at("currentRunningState"), "running");
    EXPECT_EQ(named(found, "sync.service").metadata.at("currentRunningState"), "not-running");
    EXPECT_EQ(named(found, "tray-notes.desktop").metadata.at("currentRunningState"), "not-running");
}

// Uses the plain context, which sets no freedesktop layout. System paths are switched on, so the
// empty results do not come from leaving those out.
TEST(DesktopStartupItemsTest, TheMacLayoutLooksOnlyAtLaunchFolders) {
    DesktopStartupTree tree;
    std::vector<ScanIssue> issues;
    EXPECT_TRUE(tuneScanner().launchItemCandidates(tree.context(12, true), issues).empty());
    EXPECT_TRUE(CleanScanner().scanBrokenLoginItems(tree.context(12, true)).empty());
}

// Builds a system tree of started, unstarted, masked and shadowed items. An item's path decides
// how it is reported, and the links in the wants folders decide whether a unit is reported.
TEST(DesktopStartupItemsTest, SystemEntriesUnitsAndTheirShadows) {
    DesktopStartupTree tree;
    // A system entry the user's own copy of the same id hides, and one it does not.
    tree.writeRoot("etc/xdg/autostart/hidden.desktop", "[Desktop Entry]\nExec=/bin/sh\n");
    // NotShowIn names KDE, which is not among the session's desktops, so the entry does start
    // here.
    tree.writeRoot("etc/xdg/autostart/tray.desktop", "[Desktop Entry]\nExec=/bin/sh\nNotShowIn=KDE;\n");
    // Packaged units count once something starts them; an administrator's daemon likewise.
    tree.writeRoot("usr/lib/systemd/system/ssh.service", "[Service]\nExecStart=/bin/sh\n");
    // No wants folder links to this unit or to local.service below, so neither may be reported.
    tree.writeRoot("usr/lib/systemd/system/unused.service", "[Service]\nExecStart=/bin/sh\n");
    tree.writeRoot("usr/lib/systemd/system/getty@.service", "[Service]\nExecStart=/bin/sh\n");
    tree.writeRoot("etc/systemd/system/local.service", "[Service]\nExecStart=/bin/sh\n");
    // The timer names no unit, so by systemd's rule it triggers the service of the same base name,
    // nightly.service, whose program does not exist.
    tree.writeRoot("etc/systemd/system/nightly.timer", "[Timer]\nOnCalendar=daily\n");
    tree.writeRoot("etc/systemd/system/nightly.service", "[Service]\nExecStart=/opt/gone/nightly\n");
    // Four steps up from the wants folder lead through system, systemd and etc to the fixture
    // root, so the link stays inside the tree.
    link("../../../../usr/lib/systemd/system/ssh.service",
         tree.root() / "etc/systemd/system/multi-user.target.wants/ssh.service");
    // An absolute target, as a real system would have it. Followed literally it would leave the
    // fixture for the machine's own /usr, so it has to be read relative to the system root.
    link("/usr/lib/systemd/system/getty@.service", tree.root() / "etc/systemd/system/getty.target.wants/getty@tty1.service");
    link("../nightly.timer", tree.root() / "etc/systemd/system/timers.target.wants/nightly.timer");
    // A unit masked by the administrator hides the packaged one; an entry kept elsewhere is read
    // through its link.
    tree.writeRoot("usr/lib/systemd/system/cups.service", "[Service]\nExecStart=/bin/sh\n");
    // The unit is wanted by a target, yet the file of that name under /etc is a link to /dev/null,
    // which is how systemd marks a masked unit. The mask has to win over both the wants link and
    // the packaged file.
    link("../cups.service", tree.root() / "etc/systemd/system/multi-user.target.wants/cups.service");
    link("/dev/null", tree.root() / "etc/systemd/system/cups.service");
    // Kept outside the home folder, so the entry is reachable only through its link; the finding
    // is expected under the link's path.
    const auto dotfile = tree.temp.write("dotfiles/dotfile.desktop", "[Desktop Entry]\nExec=/opt/gone/dot\n");
    link(dotfile, tree.home() / ".config/autostart/dotfile.desktop");

    std::vector<ScanIssue> issues;
    const auto found = tuneScanner().launchItemCandidates(tree.desktopContext(true), issues);
    // Holds pointers into found, which must not change or go away while the map is in use.
    std::map<std::string, const ScanCandidate*> byPath;
    for (const auto& candidate : found) byPath[*candidate.path] = &candidate;

    EXPECT_FALSE(byPath.contains((tree.root() / "etc/xdg/autostart/hidden.desktop").string()));
    EXPECT_FALSE(byPath.contains((tree.root() / "usr/lib/systemd/system/unused.service").string()));
    EXPECT_FALSE(byPath.contains((tree.root() / "etc/systemd/system/local.service").string()));
    EXPECT_FALSE(byPath.contains((tree.root() / "usr/lib/systemd/system/cups.service").string()));
    // Neither side of a masked unit is reported: not the packaged file, checked above, nor the
    // mask itself.
    EXPECT_FALSE(byPath.contains((tree.root() / "etc/systemd/system/cups.service").string()));
    EXPECT_EQ(byPath.at("~/.config/autostart/dotfile.desktop")->kind, CandidateKind::brokenLoginItem);

    const auto* tray = byPath.at((tree.root() / "etc/xdg/autostart/tray.desktop").string());
    EXPECT_EQ(tray->safety, SafetyClassification::reviewRecommended); // switched off through a user copy
    EXPECT_EQ(tray->metadata.at("runAtLoad"), "true");
    // Searches the joined list for one reason, so further reasons on the same item do not matter.
    EXPECT_NE(tray->metadata.at("suspicionReasons").find("shared-or-system-location"), std::string::npos);

    for (const char* daemon : {"usr/lib/systemd/system/ssh.service", "usr/lib/systemd/system/getty@.service",
                               "etc/systemd/system/nightly.timer"}) {
        const auto* candidate = byPath.at((tree.root() / daemon).string());
        // System units are reported for information and blocked from action, unlike the tray entry
        // above, which can be switched by way of a copy in the home folder.
        EXPECT_EQ(candidate->safety, SafetyClassification::blocked) << daemon;
        EXPECT_EQ(candidate->metadata.at("itemType"), "launch-daemon") << daemon;
        EXPECT_EQ(candidate->metadata.at("runAtLoad"), "true") << daemon;
    }
    EXPECT_EQ(byPath.at((tree.root() / "usr/lib/systemd/system/ssh.service").string())->metadata.at("platformItem"),
              "true");
    // A timer runs the program of the service it triggers, on its calendar.
    const auto* nightly = byPath.at((tree.root() / "etc/systemd/system/nightly.timer").string());
    // Broken because of the service's program: the timer has no command of its own, and the path
    // expected next comes from nightly.service.
    EXPECT_EQ(nightly->kind, CandidateKind::brokenLoginItem);
    EXPECT_EQ(nightly->metadata.at("program"), "/opt/gone/nightly");
    // The frequency comes from OnCalendar in the timer, while runAtLoad is also "true", as
    // timers.target links to it.
    EXPECT_EQ(nightly->metadata.at("launchFrequency"), "calendar");
}

TEST(DesktopStartupItemsTest, BrokenItemsAreTheEntriesWhoseProgramCannotStart) {
    DesktopStartupTree tree;
    const auto broken = CleanScanner().scanBrokenLoginItems(tree.desktopContext());
    // Of the entries and units in the tree, only gone.desktop names a program that cannot be
    // found; hidden, foreign-desktop and idle items are not broken.
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0].kind, CandidateKind::brokenLoginItem);
    // This finder reports the full path, whereas the launch item scan shortens the same file to
    // "~/.config/autostart/gone.desktop".
    EXPECT_EQ(broken[0].path, (tree.home() / ".config/autostart/gone.desktop").string());
    // The same key has another meaning here: it holds the path of the absent program, where the
    // launch item scan stores "true" or "false". Code reading it must know which scan the finding
    // came from.
    EXPECT_EQ(broken[0].metadata.at("missingExecutable"), "/opt/gone/tool");
    EXPECT_EQ(broken[0].reason, "This launch item points to a missing executable.");
}

TEST(DesktopStartupItemsTest, AProgramIsMissingWhenItCannotBeStarted) {
    TempDir temp;
    const auto bin = temp.mkdir("bin");
    makeExecutable(temp.write("bin/tool", "#!"));
    // Written without the executable bit, so it exists but cannot be started.
    temp.write("bin/plain", "not executable");
    temp.mkdir("bin/folder");
    // Points at a name that is never created; existing as a link is not enough. The link to tool
    // below does count, because its target can be run.
    link(temp / "bin/none", temp / "bin/dangling");
    link(temp / "bin/tool", temp / "bin/linked");
    // The first folder does not exist, so the lookup must pass over it and find "tool" in the
    // second.
    const std::vector<fs::path> search{temp / "empty", bin};
    // Bare names are looked up in the search folders. The last argument of the call stands for the
    // home folder, here bin, so "~/tool" means bin/tool and "~/absent" has no file. An empty
    // program gives no ground for a verdict and is not called missing, like the relative path.
    const struct {
        std::string program;
        bool missing;
    } cases[] = {
        {(bin / "tool").string(), false},    {(bin / "linked").string(), false}, {"tool", false},
        {"~/tool", false},                   {"bin/tool", false},  // relative with a folder: not judged
        {"", false},                         {(bin / "plain").string(), true}, {(bin / "folder").string(), true},
        {(bin / "dangling").string(), true}, {(bin / "absent").string(), true}, {"plain", true},
        {"absent", true},                    {"~/absent", true},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(StartupEntryCatalog::programIsMissing(testCase.program, search, bin), testCase.missing)
            << testCase.program;
    }
}

TEST(DesktopStartupItemsTest, InventoryAndPersistenceReportCarryTheRisk) {
    DesktopStartupTree tree;
    const auto scanner = tuneScanner();
    // Runs the whole scan instead of the launch item step, so the inventory is fed what a real run
    // would give it.
    const auto result = scanner.scan(tree.desktopContext());
    const auto model = BackgroundItemInventoryPresenter().inventory(result.candidates);
    std::map<std::string, BackgroundItemInventoryItem> items;
    // The items are keyed by display name, and emplace keeps the first of any two that share one.
    for (const auto& item : model.items) items.emplace(item.displayName, item);
    ASSERT_TRUE(items.contains("gone.desktop"));
    EXPECT_TRUE(items.at("gone.desktop").guardEscalation);
    // The scan stores the reasons as one comma-separated text; the inventory gives them back as a
    // list in the same order.
    EXPECT_EQ(items.at("gone.desktop").suspicionReasons,
              (std::vector<std::string>{"unsigned-or-unverifiable", "orphaned-missing-executable"}));
    EXPECT_EQ(items.at("backup.service").launchFrequency, "keep-alive");
    // Source types are listed once each: autostart entries and user units both count as
    // "launch-agent", so one value remains.
    EXPECT_EQ(model.sourceTypes, (std::vector<std::string>{"launch-agent"}));

    // An installed application whose name and desktop file both correspond to backup.service and
    // to no other item in the tree.
    AppRecord app;
    app.name = "Backup";
    app.path = "/usr/share/applications/backup.desktop";
    const auto report = scanner.launchItemPersistenceReport(app, tree.desktopContext());
    // Items are related by label, which is the unit's file name. The exact list shows that the
    // application draws in nothing else.
    EXPECT_EQ(report.relatedLabels, (std::vector<std::string>{"backup.service"}));
    EXPECT_TRUE(report.hasPersistentItems);
}

} // namespace
} // namespace corvane
