// Disabling, enabling and removing a Linux desktop's startup items: autostart entries through
// Hidden=, the user's systemd units through a scripted systemctl, the Trash for removal, refusals
// for the system's own items, and one audit event per decision.

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvaneCore/Cleanup/StartupItemExecutor.hpp"
#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/ScriptedProcessRunner.hpp"
#include "CorvaneCore/Platform/DesktopEntry.hpp"
#include "CorvaneCore/Platform/Trash.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using corvane::testing::TempDir;
namespace fs = std::filesystem;

// The same constant is handed to the executor and used as the key of each scripted call, so the
// two match character for character. The runner is scripted, so what stands at this path on the
// test machine does not matter.
constexpr const char* kSystemctl = "/usr/bin/systemctl";

// Reads are bounded at 1 << 20 = 1048576 bytes, far more than the fixture files need.
std::string contents(const fs::path& file) { return BoundedDataReader::read(file, 1 << 20); }

// Parses the file afresh on each call, so it reports what is on disk now. The optional keeps "no
// value" apart from false: an empty one does not equal false, so a check against false also
// demands that a value was read.
std::optional<bool> hidden(const fs::path& file) {
    return DesktopEntry::parse(contents(file)).boolean(DesktopEntry::mainGroup, "Hidden");
}

// Every entry below the folder with its bytes (folders as "/"), to show what a call changed.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    // A sorted map makes two snapshots comparable with ==, since directory iteration has no
    // guaranteed order.
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto name = fs::relative(entry.path(), folder).string();
        // The link test has to come first: is_directory follows links, so a link to a folder would
        // otherwise be noted as "/", and a link to a file by its target's bytes. Recording the
        // link's text shows when a link was replaced or pointed elsewhere.
        entries[name] = entry.is_symlink() ? "->" + fs::read_symlink(entry.path()).string()
                        : entry.is_directory() ? "/"
                                               : contents(entry.path());
    }
    return entries;
}

class DesktopStartupItemExecutorTest : public ::testing::Test {
protected:
    // The data members are already set up when this body runs, so home and root exist and the
    // executor can be told about them. Paths given to temp.write start at the temporary folder,
    // which is why "home/..." and "root/..." land in those two trees.
    DesktopStartupItemExecutorTest() {
        executor.handleDesktopItems({HomeLayout::freedesktop(home, {}), root, runner, kSystemctl});
        // The audit file lies beside home and root, not inside them, so recording an event never
        // shows up in a snapshot of either tree.
        executor.recordTo(ActionAuditStore(temp / "audit/action-audit.json"));
        // This entry has a leading comment and no Hidden key, so disabling it must add a line and
        // leave the rest alone. The tray entry below already carries Hidden=false, which covers
        // changing an existing value.
        temp.write("home/.config/autostart/notes.desktop", "# mine\n[Desktop Entry]\nName=Notes\nExec=notes\n");
        temp.write("home/.config/systemd/user/backup.service", "[Service]\nExecStart=%h/bin/backup\n");
        temp.write("root/etc/xdg/autostart/tray.desktop", "[Desktop Entry]\nName=Tray\nExec=tray\nHidden=false\n");
        temp.write("root/etc/systemd/system/local.service", "[Service]\nExecStart=/bin/true\n");
        temp.write("root/usr/lib/systemd/user/session.service", "[Service]\nExecStart=/bin/true\n");
    }

    // Builds the finding a scan would hand over. The path is kept as written, "~" included, so the
    // executor has to resolve it. The name is the last part: "~/.config/autostart/notes.desktop"
    // gives "notes.desktop".
    ScanCandidate item(const std::string& path) const {
        ScanCandidate candidate;
        candidate.module = CorvaneModule::tune;
        candidate.kind = CandidateKind::loginItem;
        candidate.displayName = fs::path(path).filename().string();
        candidate.path = path;
        candidate.behavior = RemovalBehavior::disable;
        candidate.safety = SafetyClassification::reviewRecommended;
        return candidate;
    }

    // The token is issued for the subject of this very candidate and action, just before the call.
    // Confirmation therefore matches in every test, and a skipped result speaks about the item and
    // its place.
    StartupItemExecutionResult run(const std::string& path, StartupItemAction action) const {
        const auto candidate = item(path);
        return executor.execute(candidate, action,
                                ActionConfirmationToken::issue(StartupItemExecutor::confirmationSubject(candidate, action),
                                                               300, std::chrono::system_clock::now()));
    }

    // Opens a new store on the same file, so the count is of events that reached the disk.
    std::size_t auditCount() const { return ActionAuditStore(temp / "audit/action-audit.json").load().size(); }

    // Members are initialised in the order they are declared: temp must come before the folders
    // made in it, and home before the paths and the executor built from it. Reordering them would
    // use members that are not yet constructed.
    TempDir temp;
    fs::path home = temp.mkdir("home");
    fs::path root = temp.mkdir("root");
    fs::path autostart = home / ".config/autostart";
    // Only a path, not a folder made here, so a test can take its absence as proof that nothing
    // was moved to the Trash.
    fs::path trashFiles = home / ".local/share/Trash/files";
    // Shared with the executor, so answers scripted inside a test reach it although it was
    // configured earlier, and the calls it makes can be read back here.
    std::shared_ptr<ScriptedProcessRunner> runner = std::make_shared<ScriptedProcessRunner>();
    StartupItemExecutor executor{home, StartupItemExecutor::standardDisabledDirectoryName, std::make_shared<Trash>(home)};
};

// Takes a user entry and a system entry through disable, enable and remove, with the system tree
// compared against its first state along the way.
TEST_F(DesktopStartupItemExecutorTest, AutostartEntriesAreSwitchedWithHidden) {
    const auto systemBefore = snapshot(root);

    auto result = run("~/.config/autostart/notes.desktop", StartupItemAction::disable);
    EXPECT_EQ(result.status, ActionExecutionStatus::completed) << result.message;
    // Compares the whole text: the new key goes directly below the group header, and the user's
    // comment, the other keys and their order survive.
    EXPECT_EQ(contents(autostart / "notes.desktop"), "# mine\n[Desktop Entry]\nHidden=true\nName=Notes\nExec=notes\n");

    result = run("~/.config/autostart/notes.desktop", StartupItemAction::enable);
    EXPECT_EQ(result.status, ActionExecutionStatus::completed) << result.message;
    EXPECT_EQ(hidden(autostart / "notes.desktop"), false);

    // A system entry becomes the user's copy, hidden; the system's file stays as it was.
    const auto tray = (root / "etc/xdg/autostart/tray.desktop").string();
    // The request names the system's file, yet the change must land in the user's autostart folder
    // under the same file name, where a freedesktop session lets it take precedence over the
    // system's entry.
    result = run(tray, StartupItemAction::disable);
    EXPECT_EQ(result.status, ActionExecutionStatus::completed) << result.message;
    EXPECT_EQ(result.message, "Disabled by writing Hidden=true into " + (autostart / "tray.desktop").string() + ".");
    EXPECT_EQ(hidden(autostart / "tray.desktop"), true);
    // The copy stands in for the whole system entry, so it needs Exec too; a file holding only
    // Hidden would have nothing to start once enabled again.
    EXPECT_EQ(DesktopEntry::parse(contents(autostart / "tray.desktop")).string(DesktopEntry::mainGroup, "Exec"), "tray");
    // Enabling is asked for by the system path again, and it is the existing user copy that is
    // switched.
    result = run(tray, StartupItemAction::enable);
    EXPECT_EQ(hidden(autostart / "tray.desktop"), false);
    EXPECT_EQ(snapshot(root), systemBefore);

    // Removing a system entry is the system's business.
    result = run(tray, StartupItemAction::remove);
    EXPECT_EQ(result.status, ActionExecutionStatus::skipped);
    EXPECT_EQ(result.message, StartupItemExecutor::systemToolsMessage);
    EXPECT_EQ(snapshot(root), systemBefore);

    result = run("~/.config/autostart/notes.desktop", StartupItemAction::remove);
    EXPECT_EQ(result.status, ActionExecutionStatus::completed) << result.message;
    // Removal is a move into the home Trash, so the entry can still be restored.
    EXPECT_TRUE(fs::exists(trashFiles / "notes.desktop"));
    EXPECT_FALSE(fs::exists(autostart / "notes.desktop"));

    // Autostart entries are switched by editing files alone; systemctl plays no part in them.
    EXPECT_TRUE(runner->invocations().empty());
    EXPECT_EQ(auditCount(), 6u); // one event per decision, the refusal included
}

// Switching a unit is left to systemctl and keeps the file, while removal first disables the unit
// and then moves its file to the Trash.
TEST_F(DesktopStartupItemExecutorTest, UserUnitsGoThroughSystemctlByNameOnly) {
    // Each answer holds the exit status, standard output and standard error. The one for "disable"
    // serves twice, for the disable action and for the removal.
    runner->script(kSystemctl, {"--user", "disable", "backup.service"}, {0, "", ""});
    runner->script(kSystemctl, {"--user", "enable", "backup.service"}, {0, "", ""});
    const auto unit = home / ".config/systemd/user/backup.service";

    for (const auto action : {StartupItemAction::disable, StartupItemAction::enable}) {
        const auto result = run("~/.config/systemd/user/backup.service", action);
        EXPECT_EQ(result.status, ActionExecutionStatus::completed) << result.message;
        EXPECT_TRUE(fs::exists(unit));
    }
    auto result = run("~/.config/systemd/user/backup.service", StartupItemAction::remove);
    EXPECT_EQ(result.status, ActionExecutionStatus::completed) << result.message;
    EXPECT_TRUE(fs::exists(trashFiles / "backup.service"));
    // The full list is compared, so order, arguments and number of calls all count. The unit is
    // passed as "backup.service" and not by its path, and the third call is the disable that
    // precedes the removal.
    EXPECT_EQ(runner->invocations(),
              (std::vector<ProcessInvocation>{{kSystemctl, {"--user", "disable", "backup.service"}, 60},
                                              {kSystemctl, {"--user", "enable", "backup.service"}, 60},
                                              {kSystemctl, {"--user", "disable", "backup.service"}, 60}}));
    EXPECT_EQ(auditCount(), 3u);
}

// A removal must stop when disabling fails. With the file gone and the unit still enabled, the
// links in systemd's wants folders would point at nothing.
TEST_F(DesktopStartupItemExecutorTest, AFailingSystemctlLeavesTheUnitInPlace) {
    // The error text has two lines, but the message expected below quotes only the first, closed
    // with a full stop; "more" must not appear.
    runner->script(kSystemctl, {"--user", "disable", "backup.service"},
                   {1, "", "Failed to connect to bus: No medium found\nmore\n"});
    const auto result = run("~/.config/systemd/user/backup.service", StartupItemAction::remove);
    EXPECT_EQ(result.status, ActionExecutionStatus::failed);
    EXPECT_EQ(result.message, "systemctl could not disable backup.service: Failed to connect to bus: No medium found.");
    EXPECT_TRUE(fs::exists(home / ".config/systemd/user/backup.service"));
    EXPECT_FALSE(fs::exists(trashFiles));
}

TEST_F(DesktopStartupItemExecutorTest, TheSystemsItemsAndOtherPlacesAreRefused) {
    // A name beginning with a dash would be read by systemctl as an option, so this unit is
    // refused although it lies in the user's own folder.
    temp.write("home/.config/systemd/user/-flag.service", "[Service]\nExecStart=/bin/true\n");
    // An entry must lie directly in the autostart folder; one level deeper is refused, as is the
    // text file below, which lacks the .desktop ending.
    temp.write("home/.config/autostart/sub/nested.desktop", "[Desktop Entry]\nExec=a\n");
    temp.write("home/.config/autostart/notes.txt", "text");
    // Taken after the extra files are written, so that only what the executor does can make a
    // difference.
    const auto homeBefore = snapshot(home);
    const auto systemBefore = snapshot(root);
    const struct {
        std::string path;
        const char* message;
    } cases[] = {
        {(root / "etc/systemd/system/local.service").string(), StartupItemExecutor::systemToolsMessage},
        {(root / "usr/lib/systemd/user/session.service").string(), StartupItemExecutor::systemToolsMessage},
        {"~/.config/systemd/user/-flag.service", StartupItemExecutor::notUserOwnedMessage},
        {"~/.config/autostart/sub/nested.desktop", StartupItemExecutor::notUserOwnedMessage},
        {"~/.config/autostart/notes.txt", StartupItemExecutor::notUserOwnedMessage},
        {"~/.config/autostart", StartupItemExecutor::notUserOwnedMessage},
    };
    for (const auto& testCase : cases) {
        // Six paths with three actions each make 18 requests, and the message depends on the path
        // alone, not on the action.
        for (const auto action : {StartupItemAction::disable, StartupItemAction::enable, StartupItemAction::remove}) {
            const auto result = run(testCase.path, action);
            EXPECT_EQ(result.status, ActionExecutionStatus::skipped) << testCase.path;
            EXPECT_EQ(result.message, testCase.message) << testCase.path;
        }
    }
    EXPECT_TRUE(runner->invocations().empty());
    // Equal snapshots also show that no refusal created a Trash folder or a user copy.
    EXPECT_EQ(snapshot(home), homeBefore);
    EXPECT_EQ(snapshot(root), systemBefore);
}

TEST_F(DesktopStartupItemExecutorTest, AnAutostartFolderKeptElsewhereThroughALinkStillWorks) {
    // The fixture made a real folder here, and the link can only be created once that name is
    // free.
    fs::remove_all(autostart);
    temp.write("elsewhere/notes.desktop", "[Desktop Entry]\nExec=notes\n");
    fs::create_directory_symlink(temp / "elsewhere", autostart);
    // The folder itself is where the desktop reads (a dotfiles checkout, say), so it still counts.
    const auto result = run("~/.config/autostart/notes.desktop", StartupItemAction::disable);
    EXPECT_EQ(result.status, ActionExecutionStatus::completed) << result.message;
    // Read at the real location, which shows that the write went through the link. The link itself
    // has to remain, or the user's arrangement would be broken.
    EXPECT_EQ(hidden(temp / "elsewhere/notes.desktop"), true);
    EXPECT_TRUE(fs::is_symlink(autostart));
}

} // namespace
} // namespace corvane
