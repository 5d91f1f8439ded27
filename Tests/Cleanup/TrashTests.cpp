// Trash bins: finding and measuring them, and emptying them behind the guards.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CorvaneCore/Cleanup/CleanScanner.hpp"
#include "CorvaneCore/Cleanup/TrashCleaner.hpp"
#include "CorvaneCore/Cleanup/TrashReview.hpp"
#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "CorvaneCore/Platform/Trash.hpp"
#include "Cleanup/CleanupFixtures.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using namespace corvane::testing;

// The effective user id as text, as it appears in the names of per-user bins. It is read at each
// call, so code in the unprivileged child gets the child's own id.
std::string uid() { return std::to_string(::geteuid()); }

// Each call makes a separate finding, even for the same path, so a token must be issued for the
// very candidate that is passed on. The default behaviour is the one that emptying asks
// confirmation for. The size is a fixed number and not a measurement.
ScanCandidate trashCandidate(std::optional<std::string> path,
                             RemovalBehavior behavior = RemovalBehavior::removePermanently) {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::clean;
    candidate.kind = CandidateKind::trash;
    candidate.displayName = "Startup drive trash";
    candidate.path = std::move(path);
    candidate.sizeBytes = 100;
    candidate.safety = SafetyClassification::safeDefault;
    candidate.behavior = behavior;
    return candidate;
}

// The token reflects the candidate as it is now. Changing the behaviour afterwards makes the token
// unusable for it.
ActionConfirmationToken tokenFor(const ScanCandidate& candidate) {
    return ActionConfirmationToken::issue(candidate, 300, std::chrono::system_clock::now());
}

// Lists one level only, hidden names included. A folder that is missing or cannot be opened gives
// an empty list, just as an empty folder does.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) names.push_back(entry.path().filename());
    // Directory order is unspecified, and the callers compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// The folder root stands in for the system root, with volumes, mounts and the user's home below
// it. No bin is created in advance, so each test starts without any and writes those it needs.
class TrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = temp.mkdir("root/Users/ann");
        root = temp / "root";
    }

    // Points the cleaner at the fixture's root and replaces the desktop's list of bins, so the
    // real bins of the machine running the tests are out of reach. Without an argument there are
    // no desktop bins, and just the home bin and those on volumes are recognised.
    TrashCleaner cleaner(std::vector<DesktopTrashBin> bins = {}) const {
        TrashCleaner trashCleaner(home);
        trashCleaner.systemRoot = root;
        trashCleaner.trash = trashListing(std::move(bins));
        return trashCleaner;
    }

    TempDir temp;
    std::filesystem::path home;
    std::filesystem::path root;
};

// Lays out bins that must be found beside others that must not: a different user's, an empty one,
// and one on a hidden volume.
TEST_F(TrashTest, FindsTheHomeBinTheVolumesPerUserBinsAndTheDesktopBins) {
    auto homeItem = temp.write("root/Users/ann/.Trash/old.zip", std::string(7000, 'z'));
    temp.write("root/Users/ann/.Trash/.DS_Store", std::string(7000, 'd'));
    auto volumeItem = temp.write("root/Volumes/Backup/.Trashes/" + uid() + "/photo.jpg", std::string(5000, 'p'));
    // The next user id stands for somebody else. This bin lies beside ours on the same volume and
    // must not appear in the result.
    temp.write("root/Volumes/Backup/.Trashes/" + std::to_string(::geteuid() + 1) + "/theirs.jpg", std::string(5000, 'o'));
    // A bin with nothing in it gives no row.
    temp.mkdir("root/Volumes/Empty/.Trashes/" + uid());
    // The bin itself is well formed; it is left out because the volume's name starts with a dot.
    temp.write("root/Volumes/.hidden/.Trashes/" + uid() + "/x", std::string(5000, 'h'));
    auto desktopItem = temp.write("root/Users/ann/.local/share/Trash/files/notes.txt", std::string(3000, 'n'));
    temp.write("root/Users/ann/.local/share/Trash/info/notes.txt.trashinfo", "[Trash Info]\n");
    auto mountItem = temp.write("root/media/usb/.Trash-" + uid() + "/files/song.mp3", std::string(4000, 's'));

    // The flag in each pair separates the user's home bin from one on another mount. It decides
    // between "Startup drive trash" and "External drive trash" further down.
    auto scanner = scannerSeeing({}, {{home / ".local/share/Trash", true}, {root / ("media/usb/.Trash-" + uid()), false}});
    std::vector<ScanIssue> issues;
    auto found = scanner.scanTrashBins(makeContext(home, root, 12), issues);
    EXPECT_TRUE(issues.empty());
    // Fixes the order as well: the home bin, then volumes, then the desktop bins as listed. The
    // checks below use indexes, so the test stops here if the list differs.
    ASSERT_EQ(pathsOf(found), (std::vector<std::string>{"~/.Trash", (root / ("Volumes/Backup/.Trashes/" + uid())).string(),
                                                        "~/.local/share/Trash",
                                                        (root / ("media/usb/.Trash-" + uid())).string()}));

    EXPECT_EQ(found[0].displayName, "Startup drive trash");
    EXPECT_EQ(found[0].kind, CandidateKind::trash);
    // Hidden bookkeeping is not counted, so the row says it is partial.
    EXPECT_EQ(found[0].sizeBytes, duLess(homeItem.parent_path(), {homeItem.parent_path() / ".DS_Store"}));
    EXPECT_EQ(found[0].safety, SafetyClassification::safeDefault);
    EXPECT_EQ(found[0].behavior, RemovalBehavior::removePermanently);
    EXPECT_EQ(found[0].reason,
              "Trash contents are already marked for deletion. Corvane still requires review before permanent removal.");
    // Comparing the whole map also shows that no permission entries were added, as everything in
    // this bin can be read.
    EXPECT_EQ(found[0].metadata, (Metadata{{"volumeType", "startup"}, {"sizeIsPartial", "true"}}));

    EXPECT_EQ(found[1].displayName, "External drive trash");
    EXPECT_EQ(found[1].sizeBytes, duBytes(volumeItem.parent_path()));
    // Nothing was left out of this bin, so there is no sizeIsPartial entry.
    EXPECT_EQ(found[1].metadata, (Metadata{{"volumeType", "external"}}));

    EXPECT_EQ(found[2].displayName, "Startup drive trash");
    EXPECT_EQ(found[2].sizeBytes, duBytes(home / ".local/share/Trash"));  // the items with their records
    EXPECT_EQ(found[3].displayName, "External drive trash");
    // Two steps up from song.mp3 is the bin itself, past its files folder, so the bin's own
    // folders are part of the size.
    EXPECT_EQ(found[3].sizeBytes, duBytes(mountItem.parent_path().parent_path()));
}

// A bin's row is the bin as du counts it (the items, their records and the bin's own folders), or
// it says it is partial: an item that lies below the scan's depth is not read at a shallow depth.
TEST_F(TrashTest, ABinsRowIsWhatDuSaysOfTheBinOrSaysItIsPartial) {
    const auto bin = home / ".local/share/Trash";
    temp.write("root/Users/ann/.local/share/Trash/files/notes.txt", std::string(3000, 'n'));
    temp.write("root/Users/ann/.local/share/Trash/info/notes.txt.trashinfo", "[Trash Info]\n");
    // Counted from the bin, build.log is at level 8: files, project, a, b, c, d, e and the file. A
    // scan to depth 4 stops short of it and one to depth 12 reaches it, which is what the two
    // cases below rely on.
    temp.write("root/Users/ann/.local/share/Trash/files/project/a/b/c/d/e/build.log", std::string(90000, 'b'));
    temp.write("root/Users/ann/.local/share/Trash/info/project.trashinfo", "[Trash Info]\n");
    struct Case {
        int depth;
        bool partial;
    };
    for (const Case c : {Case{4, true}, Case{12, false}}) {
        std::vector<ScanIssue> issues;
        const auto found = scannerSeeing({}, {{bin, true}}).scanTrashBins(makeContext(home, root, c.depth), issues);
        const auto* row = findByPath(found, "~/.local/share/Trash");
        ASSERT_TRUE(row) << "at depth " << c.depth;
        EXPECT_EQ(sizeIsPartial(*row), c.partial) << "at depth " << c.depth;
        if (c.partial) {
            // Strictly less, since the 90000 bytes of the deep file are missing from the shallow
            // measurement.
            EXPECT_LT(row->sizeBytes, duBytes(bin)) << "at depth " << c.depth;
        } else {
            EXPECT_EQ(row->sizeBytes, duBytes(bin)) << "at depth " << c.depth;
        }
    }
}

// One bin exists but is empty, the other is named by the desktop's list but was never created.
// Neither gives a row, and neither is a problem worth an issue.
TEST_F(TrashTest, EmptyOrMissingBinsGiveNothing) {
    temp.mkdir("root/Users/ann/.Trash");
    auto scanner = scannerSeeing({}, {{home / ".local/share/Trash", true}});
    std::vector<ScanIssue> issues;
    EXPECT_TRUE(scanner.scanTrashBins(makeContext(home, root, 12), issues).empty());
    EXPECT_TRUE(issues.empty());
}

// Mode bits do not stop a privileged user, so the scan runs in a child without privileges and
// hands its findings back as JSON. Two bins are prepared: one with many locked files and one with
// a single sealed folder.
TEST_F(TrashTest, BinsWithUnreadableItemsAreMarkedAndRaiseOneIssue) {
    temp.write("root/Users/ann/.Trash/readable.txt", std::string(4000, 'r'));
    // More than the 20 blocked items at which counting stops, so the limit itself is visible in
    // the result.
    for (int i = 0; i < 25; ++i) {
        auto item = temp.write("root/Users/ann/.Trash/locked-" + std::to_string(100 + i), std::string(100, 'l'));
        ::chmod(item.c_str(), 0);
    }
    // UID is a temporary folder name. The id of the unprivileged user is known only once the child
    // runs, and the child renames the folder then.
    temp.write("root/Volumes/Disk/.Trashes/UID/sealed/inner.txt", std::string(4000, 'i'));
    ::chmod((temp / "root/Volumes/Disk/.Trashes/UID/sealed").c_str(), 0);
    auto homePath = home;
    auto rootPath = root;

    auto outcome = runWithoutPrivileges(temp.path(), [homePath, rootPath] {
        // The per-user folder is named for whoever runs the scan.
        std::filesystem::rename(rootPath / "Volumes/Disk/.Trashes/UID", rootPath / ("Volumes/Disk/.Trashes/" + uid()));
        std::vector<ScanIssue> issues;
        auto found = scannerSeeing({}).scanTrashBins(makeContext(homePath, rootPath, 12), issues);
        return Json{{"found", found}, {"issues", issues}};
    });
    ASSERT_FALSE(outcome.contains("childFailure")) << outcome.dump();
    auto found = outcome["found"].get<std::vector<ScanCandidate>>();
    auto issues = outcome["issues"].get<std::vector<ScanIssue>>();
    ASSERT_EQ(found.size(), 2u);
    ASSERT_EQ(issues.size(), 2u);

    const auto& homeBin = found[0];
    // The 25 locked files are reported as 20, because the probe stops there. The number is a
    // ceiling and not a full count.
    EXPECT_EQ(homeBin.metadata.at("blockedItemCount"), "20");
    EXPECT_EQ(homeBin.metadata.at("permissionLimited"), "true");
    auto preview = homeBin.metadata.at("blockedItemsPreview");
    // Four line breaks separate five paths, so the preview is shorter than the count.
    EXPECT_EQ(std::count(preview.begin(), preview.end(), '\n'), 4);
    EXPECT_EQ(preview.rfind("~/.Trash/locked-", 0), 0u);
    EXPECT_EQ(issues[0].module, CorvaneModule::clean);
    EXPECT_EQ(issues[0].message, "Trash contains 20 item(s) Corvane cannot read or remove with current permissions.");
    const std::string recoveryStart = "Corvane will preserve blocked items and report them for manual review: ";
    ASSERT_EQ(issues[0].recovery.rfind(recoveryStart, 0), 0u);
    auto listed = issues[0].recovery.substr(recoveryStart.size());
    // Two commas separate three names: the recovery text lists fewer items than the preview does.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), ','), 2);

    // An unreadable folder is listed once, and nothing inside it.
    const auto& volumeBin = found[1];
    EXPECT_EQ(volumeBin.metadata.at("blockedItemCount"), "1");
    EXPECT_EQ(issues[1].message, "Trash contains 1 item(s) Corvane cannot read or remove with current permissions.");
    EXPECT_NE(volumeBin.metadata.at("blockedItemsPreview").find("/sealed"), std::string::npos);
    // Opens everything again so that the temporary folder can be deleted. An entry's mode is
    // changed before the iterator advances into it, so sealed folders can be entered in the same
    // pass. Links are passed over because chmod would act on their targets.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.path())) {
        if (!entry.is_symlink()) ::chmod(entry.path().c_str(), 0700);
    }
}

// Calls the probe directly with different limits. Its arguments are the folder, the home used to
// shorten paths to a tilde, and the greatest number of paths to return.
TEST_F(TrashTest, ThePermissionProbeStopsAtItsCountAndNamesAnUnreadableRootAlone) {
    for (int i = 0; i < 6; ++i) {
        auto item = temp.write("root/Users/ann/probe/locked-" + std::to_string(i), "l");
        ::chmod(item.c_str(), 0);
    }
    temp.write("root/Users/ann/probe/.hidden-locked", "h");
    ::chmod((home / "probe/.hidden-locked").c_str(), 0);
    // The inner file is written before the folder is closed. Once closed, the folder cannot be
    // listed, so the probe has no way to learn about the file.
    temp.write("root/Users/ann/closed/inner", "i");
    ::chmod((home / "closed").c_str(), 0);
    auto homePath = home;

    auto outcome = runWithoutPrivileges(temp.path(), [homePath] {
        return Json{{"three", CleanScanner::permissionBlockedPaths(homePath / "probe", homePath, 3)},
                    {"all", CleanScanner::permissionBlockedPaths(homePath / "probe", homePath, 20)},
                    {"closedRoot", CleanScanner::permissionBlockedPaths(homePath / "closed", homePath, 20)},
                    {"missing", CleanScanner::permissionBlockedPaths(homePath / "missing", homePath, 20)}};
    });
    ASSERT_FALSE(outcome.contains("childFailure")) << outcome.dump();
    // Six files are blocked, but the probe returns as soon as it has three.
    EXPECT_EQ(outcome["three"].size(), 3u);
    EXPECT_EQ(outcome["all"].size(), 6u);  // hidden items are not probed
    // The folder that was asked about is itself the blocked item, and nothing below it is named.
    EXPECT_EQ(outcome["closedRoot"], Json::array({"~/closed"}));
    // A missing folder is not a blocked one, so the list is empty.
    EXPECT_EQ(outcome["missing"], Json::array());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.path())) {
        if (!entry.is_symlink()) ::chmod(entry.path().c_str(), 0700);
    }
}

// The folders are not created, so the decision rests on the path, the user id and the list of
// desktop bins.
TEST_F(TrashTest, SupportedRootsAreExactlyTheKnownBins) {
    const std::string me = uid();
    const std::string other = std::to_string(::geteuid() + 1);
    struct Case {
        std::filesystem::path folder;
        bool supported;
    };
    // A bin on a volume must be exactly Volumes, one volume name, .Trashes and the user's own id,
    // directly below the system root. One level more or fewer is refused, and so is a folder
    // within a bin. Paths are normalised first: Backup/x/../.Trashes becomes Backup/.Trashes and
    // passes, and a trailing slash does no harm.
    const Case cases[] = {
        {home / ".Trash", true},
        {home / ".Trash/", true},
        {home / ".Trash/sub", false},
        {temp / "root/Users/bob/.Trash", false},
        {root / ("Volumes/Backup/.Trashes/" + me), true},
        {root / ("Volumes/Backup/x/../.Trashes/" + me), true},
        {root / "Volumes/Backup/.Trashes", false},
        {root / ("Volumes/Backup/.Trashes/" + other), false},
        {root / ("Volumes/Backup/.Trashes/" + me + "/sub"), false},
        {root / ("Volumes/.Trashes/" + me), false},
        {root / (".Trashes/" + me), false},
        {root / ("Volumes/Backup/nested/.Trashes/" + me), false},
        // Merely having a "Volumes" component somewhere is not enough.
        {temp / ("elsewhere/Volumes/Backup/.Trashes/" + me), false},
        {root / ("Users/ann/Volumes/Backup/.Trashes/" + me), false},
        {temp / "tmp/.Trash", false},
        {home / ".local/share/Trash", true},
        {home / ".local/share/Trash/files", false},
        {root / ("media/usb/.Trash-" + me), true},
        {root / ("media/usb/.Trash-" + other), false},
    };
    // Desktop bins count only when they are in this list. The bin named for the other user id has
    // the right form but is not listed, so it is refused.
    auto trashCleaner = cleaner({{home / ".local/share/Trash", true}, {root / ("media/usb/.Trash-" + me), false}});
    for (const auto& c : cases) EXPECT_EQ(trashCleaner.isSupportedTrashRoot(c.folder), c.supported) << c.folder;
}

// Four tokens that do not fit, then one that does, used twice. A refusal is reported as skipped
// and leaves the bin's contents in place.
TEST_F(TrashTest, EmptyingRefusesWithoutAFreshTokenForExactlyThisFinding) {
    auto item = temp.write("root/Users/ann/.Trash/keep-me.txt", "still here");
    auto candidate = trashCandidate("~/.Trash");
    // The same path and fields as the first candidate, but a finding of its own, so its token is
    // of no use here.
    auto other = trashCandidate("~/.Trash");
    // A copy, so the id stays the same and the behaviour is the only difference. A token for
    // moving to the Trash must not permit permanent removal.
    auto sameButTrash = candidate;
    sameButTrash.behavior = RemovalBehavior::moveToTrash;
    auto expired = ActionConfirmationToken::issue(candidate, 300, std::chrono::system_clock::now() - std::chrono::hours(1));

    struct Case {
        const char* label;
        std::optional<ActionConfirmationToken> token;
    };
    const Case cases[] = {
        {"no token", std::nullopt},
        {"token for another finding", tokenFor(other)},
        {"token for another behaviour", tokenFor(sameButTrash)},
        {"expired token", expired},
    };
    auto trashCleaner = cleaner();
    for (const auto& c : cases) {
        auto result = trashCleaner.emptyTrashContents(candidate, c.token);
        EXPECT_EQ(result.status, ActionExecutionStatus::skipped) << c.label;
        EXPECT_EQ(result.message, "Skipped because emptying Trash requires a fresh permanent-delete confirmation token.")
            << c.label;
        EXPECT_EQ(result.candidateID, candidate.id);
        EXPECT_EQ(result.displayName, "Startup drive trash");
        EXPECT_TRUE(std::filesystem::exists(item)) << c.label;
    }

    // A token authorises one emptying only.
    auto token = tokenFor(candidate);
    EXPECT_EQ(trashCleaner.emptyTrashContents(candidate, token).status, ActionExecutionStatus::completed);
    // Gives the second attempt something to delete, so that the survival of this file shows the
    // spent token was refused.
    temp.write("root/Users/ann/.Trash/later.txt", "x");
    EXPECT_EQ(trashCleaner.emptyTrashContents(candidate, token).status, ActionExecutionStatus::skipped);
    EXPECT_TRUE(std::filesystem::exists(home / ".Trash/later.txt"));
}

// Every call has a valid token for its own candidate, which leaves the path as the reason for
// refusal.
TEST_F(TrashTest, EmptyingRefusesPathsOutsideTheBinsAndSystemCriticalBins) {
    // A folder with the right name in the wrong place, holding a real file that would be lost if
    // the name alone were enough.
    auto outside = temp.write("tmp/.Trash/precious.txt", "do not touch");
    struct Case {
        const char* label;
        std::optional<std::string> path;
        std::string message;
    };
    const Case cases[] = {
        {"no path", std::nullopt, "Skipped because this Trash candidate has no path."},
        {"not a bin", (temp / "tmp/.Trash").string(), "Skipped because this path is not a supported Trash location."},
        {"relative path", "Users/ann/.Trash", "Skipped because this path is not a supported Trash location."},
        {"another user's bin", (temp / "root/Users/bob/.Trash").string(),
         "Skipped because this path is not a supported Trash location."},
        {"bin in a system-critical place", "/usr/bin/.Trash-corvane-test",
         "Skipped because the Trash path is system critical."},
    };
    // The bin below /usr/bin is listed as a desktop bin, so the location check alone would admit
    // it. It is the system-critical check that has to refuse it.
    auto trashCleaner = cleaner({{"/usr/bin/.Trash-corvane-test", false}});
    for (const auto& c : cases) {
        auto candidate = trashCandidate(c.path);
        auto result = trashCleaner.emptyTrashContents(candidate, tokenFor(candidate));
        EXPECT_EQ(result.status, ActionExecutionStatus::skipped) << c.label;
        EXPECT_EQ(result.message, c.message) << c.label;
    }
    EXPECT_TRUE(std::filesystem::exists(outside));

    // The home bin is a supported place but has not been created in this test. That passes the
    // guards and then fails while listing, so the status is failed and not skipped.
    auto missing = trashCandidate("~/.Trash");
    auto result = trashCleaner.emptyTrashContents(missing, tokenFor(missing));
    EXPECT_EQ(result.status, ActionExecutionStatus::failed);
    EXPECT_EQ(result.message, "Trash contents could not be listed with current permissions.");
}

// The five items removed are the report, the project folder and the three links. Each top-level
// entry counts once, whatever it contains, and .DS_Store stays and is not counted.
TEST_F(TrashTest, EmptyingRemovesLinksAsLinksAndKeepsHiddenBookkeeping) {
    auto outsideFile = temp.write("outside/target.txt", "the link's target");
    auto outsideFolder = temp.write("outside/folder/inside.txt", "inside a linked folder");
    temp.write("root/Users/ann/.Trash/report.pdf", std::string(3000, 'r'));
    // Hidden names are kept only at the top of the bin. This one lies deeper and goes with the
    // project folder.
    temp.write("root/Users/ann/.Trash/project/src/.git/config", "nested hidden content goes with its folder");
    temp.write("root/Users/ann/.Trash/.DS_Store", "bookkeeping");
    std::filesystem::create_symlink(outsideFile, home / ".Trash/link-to-file");
    std::filesystem::create_directory_symlink(outsideFolder.parent_path(), home / ".Trash/link-to-folder");
    // The target does not exist, so a check that follows links would report this entry as absent.
    // It must still be counted and removed.
    std::filesystem::create_symlink(temp / "nowhere", home / ".Trash/dangling");

    auto candidate = trashCandidate("~/.Trash");
    auto result = cleaner().emptyTrashContents(candidate, tokenFor(candidate));
    EXPECT_EQ(result.status, ActionExecutionStatus::completed);
    EXPECT_EQ(result.message, "Removed 5 item(s) from Trash. Preserved 0 permission-blocked item(s).");
    EXPECT_EQ(namesIn(home / ".Trash"), std::vector<std::string>{".DS_Store"});
    // Both targets survive, which shows that the links were deleted and not followed, including
    // the one to a folder.
    EXPECT_TRUE(std::filesystem::exists(outsideFile));
    EXPECT_TRUE(std::filesystem::exists(outsideFolder));
}

// Unlike a plain folder bin, a desktop bin holds real items in its files folder even when their
// names start with a dot, so .profile counts and the total is 3.
TEST_F(TrashTest, EmptyingADesktopBinRemovesItemsWithTheirRecords) {
    const auto bin = home / ".local/share/Trash";
    temp.write("root/Users/ann/.local/share/Trash/files/a.txt", "a");
    temp.write("root/Users/ann/.local/share/Trash/files/.profile", "a trashed dot-file");
    temp.write("root/Users/ann/.local/share/Trash/files/dir/x.txt", "x");
    for (const char* record : {"a.txt", ".profile", "dir", "orphan"}) {
        temp.write("root/Users/ann/.local/share/Trash/info/" + std::string(record) + ".trashinfo", "[Trash Info]\n");
    }
    auto candidate = trashCandidate("~/.local/share/Trash");
    auto result = cleaner({{bin, true}}).emptyTrashContents(candidate, tokenFor(candidate));
    EXPECT_EQ(result.status, ActionExecutionStatus::completed);
    EXPECT_EQ(result.message, "Removed 3 item(s) from Trash. Preserved 0 permission-blocked item(s).");
    EXPECT_TRUE(namesIn(bin / "files").empty());
    // Records go along with the items they describe. The orphan has no item in files, so emptying
    // leaves its record alone.
    EXPECT_EQ(namesIn(bin / "info"), std::vector<std::string>{"orphan.trashinfo"});
}

// The path is exactly the home bin as this cleaner knows it, so the guards accept it. The listing
// then has to fail, because a component of the path is a link.
TEST_F(TrashTest, EmptyingNeverFollowsALinkInTheBinsPath) {
    auto realHome = temp.mkdir("real/ann");
    auto kept = temp.write("real/ann/.Trash/kept.txt", "reached only through a link");
    auto linkedHome = temp / "linked-home";
    std::filesystem::create_directory_symlink(realHome, linkedHome);

    // Built by hand, since the helper would use the fixture's ordinary home and this test needs
    // the linked one.
    TrashCleaner trashCleaner(linkedHome);
    trashCleaner.systemRoot = root;
    trashCleaner.trash = trashListing({});
    auto candidate = trashCandidate("~/.Trash");
    auto result = trashCleaner.emptyTrashContents(candidate, tokenFor(candidate));
    EXPECT_EQ(result.status, ActionExecutionStatus::failed);
    EXPECT_EQ(result.message, "Trash contents could not be listed with current permissions.");
    EXPECT_TRUE(std::filesystem::exists(kept));
}

// Refused attempts are recorded as well as successful ones, each with the message the caller
// received.
TEST_F(TrashTest, EveryEmptyingIsAudited) {
    temp.write("root/Users/ann/.Trash/a.txt", "a");
    auto trashCleaner = cleaner();
    // A store below the temporary folder, so that these events do not mix with any others.
    trashCleaner.auditStore = ActionAuditStore(temp / "audit/action-audit.json");

    auto candidate = trashCandidate("~/.Trash");
    auto refused = trashCleaner.emptyTrashContents(candidate, std::nullopt);
    auto token = tokenFor(candidate);
    auto done = trashCleaner.emptyTrashContents(candidate, token);

    auto events = trashCleaner.auditStore->load();
    // Both events must be present before they are read by index.
    ASSERT_EQ(events.size(), 2u);
    // Both events carry the same second at most; the later append stands first.
    EXPECT_EQ(events[0].status, ActionExecutionStatus::completed);
    EXPECT_EQ(events[0].message, done.message);
    // The completed event names the token that allowed it; the refused one, made without a token,
    // has none.
    EXPECT_EQ(events[0].confirmationTokenID, token.id);
    EXPECT_EQ(events[0].candidateID, candidate.id);
    EXPECT_EQ(events[0].candidateStableKey, "clean|trash|~/.Trash||");
    EXPECT_EQ(events[0].behavior, RemovalBehavior::removePermanently);
    EXPECT_EQ(events[0].safety, SafetyClassification::safeDefault);
    EXPECT_EQ(events[1].status, ActionExecutionStatus::skipped);
    EXPECT_EQ(events[1].message, refused.message);
    EXPECT_FALSE(events[1].confirmationTokenID);
}

// One list with four different fates: the cache is not a trash finding and gives no result, the
// bin is emptied, the reclassified one is delegated, and the unconfirmed one is skipped.
TEST_F(TrashTest, EmptyTakesOnlyTrashFindingsInOrderAndHandsOtherBehavioursToTheExecutor) {
    temp.write("root/Users/ann/.Trash/a.txt", "a");
    auto bin = trashCandidate("~/.Trash");
    auto cache = trashCandidate("~/Library/Caches");
    // Changing the kind alone takes the candidate out of the run, although its behaviour is still
    // permanent removal.
    cache.kind = CandidateKind::userCache;
    auto reclassified = trashCandidate("~/.Trash", RemovalBehavior::moveToTrash);
    auto unconfirmed = trashCandidate("~/.Trash");

    std::vector<std::string> delegated;
    auto trashCleaner = cleaner();
    // Records which finding was delegated and whether its token came along, then answers with a
    // message of its own, so that the result can be recognised below. The list is captured by
    // reference and has to exist as long as this function may be called.
    trashCleaner.actionExecutor = [&](const ScanCandidate& candidate, const std::optional<ActionConfirmationToken>& token) {
        delegated.push_back(candidate.id + (token ? "+token" : ""));
        ActionExecutionResult result;
        result.candidateID = candidate.id;
        result.status = ActionExecutionStatus::completed;
        result.message = "Moved to Trash.";
        return result;
    };
    // Tokens are looked up by finding id. The unconfirmed finding is left out on purpose and must
    // be skipped without stopping the others.
    std::map<std::string, ActionConfirmationToken> tokens{{bin.id, tokenFor(bin)},
                                                          {reclassified.id, tokenFor(reclassified)}};
    auto results = trashCleaner.empty({cache, bin, reclassified, unconfirmed}, tokens);
    // Three results for four inputs, in the order of the input without the cache.
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].candidateID, bin.id);
    EXPECT_EQ(results[0].status, ActionExecutionStatus::completed);
    EXPECT_EQ(results[1].candidateID, reclassified.id);
    EXPECT_EQ(results[1].message, "Moved to Trash.");
    EXPECT_EQ(results[2].candidateID, unconfirmed.id);
    EXPECT_EQ(results[2].status, ActionExecutionStatus::skipped);
    // Just one call reached the executor, so permanent removal is handled by the cleaner itself.
    EXPECT_EQ(delegated, std::vector<std::string>{reclassified.id + "+token"});
}

// Separates two kinds of trouble: items that cannot be read are preserved, and an item that can be
// read but not deleted is a failure.
TEST_F(TrashTest, UnreadableItemsArePreservedAndRemovalFailuresReported) {
    temp.write("root/Users/ann/.Trash/plain.txt", "p");
    auto locked = temp.write("root/Users/ann/.Trash/locked.txt", "l");
    ::chmod(locked.c_str(), 0);
    temp.write("root/Users/ann/.Trash/sealed/inside.txt", "s");
    // The folder readonly gets mode 0555 in the child. Its contents can be listed, so the item is
    // not seen as blocked, but deleting file.txt needs write permission on that folder and is
    // denied.
    temp.write("root/Users/ann/.Trash/stuck/readonly/file.txt", "r");

    auto homePath = home;
    auto rootPath = root;
    auto outcome = runWithoutPrivileges(temp.path(), [homePath, rootPath] {
        ::chmod((homePath / ".Trash/sealed").c_str(), 0);
        ::chmod((homePath / ".Trash/stuck/readonly").c_str(), 0555);
        TrashCleaner trashCleaner(homePath);
        trashCleaner.systemRoot = rootPath;
        trashCleaner.trash = trashListing({});
        auto candidate = trashCandidate("~/.Trash");
        auto result = trashCleaner.emptyTrashContents(candidate, tokenFor(candidate));
        return Json{{"result", result}, {"left", namesIn(homePath / ".Trash")}};
    });
    ASSERT_FALSE(outcome.contains("childFailure")) << outcome.dump();
    auto result = outcome["result"].get<ActionExecutionResult>();
    // One failing item makes the whole result failed, although another item was removed. The
    // counts in the message are plain.txt removed, locked.txt and sealed preserved, and stuck
    // failed.
    EXPECT_EQ(result.status, ActionExecutionStatus::failed);
    EXPECT_EQ(result.message,
              "Removed 1 item(s), preserved 2 permission-blocked item(s), and failed on 1 item(s): stuck: "
              "Permission denied");
    // The name stuck is still at the top of the bin, because a folder cannot go while something
    // inside it remains.
    EXPECT_EQ(outcome["left"], Json::array({"locked.txt", "sealed", "stuck"}));

    // Without a failing item the same preservation still completes.
    std::filesystem::permissions(home / ".Trash/stuck/readonly", std::filesystem::perms::owner_all);
    // Takes away the failing item, so that only the two preserved ones are left for the second
    // run.
    std::filesystem::remove_all(home / ".Trash/stuck");
    auto second = runWithoutPrivileges(temp.path(), [homePath, rootPath] {
        TrashCleaner trashCleaner(homePath);
        trashCleaner.systemRoot = rootPath;
        trashCleaner.trash = trashListing({});
        auto candidate = trashCandidate("~/.Trash");
        return Json(trashCleaner.emptyTrashContents(candidate, tokenFor(candidate)));
    });
    ASSERT_FALSE(second.contains("childFailure")) << second.dump();
    EXPECT_EQ(second["status"], "completed");
    // The count of 0 is right here: plain.txt went in the first run. Preserved items alone do not
    // turn the status into failed.
    EXPECT_EQ(second["message"], "Removed 0 item(s) from Trash. Preserved 2 permission-blocked item(s).");
    ::chmod(locked.c_str(), 0600);
    ::chmod((home / ".Trash/sealed").c_str(), 0700);
}

// The review lists each bin emptying would take, with what it holds: the items emptying lists
// (hidden bookkeeping files of folder bins left out), the measured size, and the oldest deletion
// date, read from the bin's records where it keeps them and from the item itself where not.
TEST_F(TrashTest, TheReviewCountsEachBinsItemsAndFindsTheOldestDeletion) {
    // These two dates go into the records. The older one belongs to a hidden item, so leaving that
    // item out would lose it.
    const Date older = *parseISO8601("2026-03-01T10:00:00Z");
    const Date newer = *parseISO8601("2026-11-20T08:30:00Z");
    temp.write("root/Users/ann/.local/share/Trash/files/notes.txt", std::string(3000, 'n'));
    temp.write("root/Users/ann/.local/share/Trash/info/notes.txt.trashinfo",
               "[Trash Info]\nPath=/x/notes.txt\nDeletionDate=" + Trash::deletionDateText(newer) + "\n");
    temp.write("root/Users/ann/.local/share/Trash/files/.hidden-config", std::string(1000, 'h'));
    temp.write("root/Users/ann/.local/share/Trash/info/.hidden-config.trashinfo",
               "[Trash Info]\nPath=/x/.hidden-config\nDeletionDate=" + Trash::deletionDateText(older) + "\n");
    // A record that says nothing usable: the item's own date counts.
    const auto recordless = temp.write("root/Users/ann/.local/share/Trash/files/old folder/a.bin", std::string(2000, 'a'));
    temp.write("root/Users/ann/.local/share/Trash/info/old folder.trashinfo", "[Trash Info]\n");
    const auto folderItem = temp.write("root/Users/ann/.Trash/photo.jpg", std::string(5000, 'p'));
    temp.write("root/Users/ann/.Trash/.DS_Store", std::string(700, 'd'));
    // A bin with its files folder but no items, to show that the review leaves it out.
    temp.mkdir("root/media/usb/.Trash-" + uid() + "/files");
    // Whole seconds are enough: the parsed dates carry no fractions, and the nanoseconds are set
    // to 0 below, so the dates can be compared for equality later.
    const auto epoch = [](const Date& date) { return std::chrono::system_clock::to_time_t(date); };
    // Earlier than both recorded dates, so it becomes the oldest only if the review falls back to
    // the item's own date.
    const Date recordlessDate = *parseISO8601("2025-06-01T00:00:00Z");
    const Date folderItemDate = *parseISO8601("2026-12-01T00:00:00Z");
    // Runs after the files are written, because creating a.bin changes the modification time of
    // its folder. The trashed item is "old folder" and not the file in it, so the parent's time is
    // the one that is set.
    for (const auto& [path, date] : {std::pair{recordless.parent_path(), recordlessDate}, std::pair{folderItem, folderItemDate}}) {
        const timespec times[2] = {{epoch(date), 0}, {epoch(date), 0}};
        // The review would compare against today's date if this had failed, so the test stops here
        // in that case.
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    const auto review = reviewTrash(makeContext(home, root, 12),
                                    trashListing({{home / ".local/share/Trash", true}, {root / ("media/usb/.Trash-" + uid()), false}}));
    ASSERT_EQ(review.bins.size(), 2u) << "the empty bin of the other mount is not offered";
    const auto& folderBin = review.bins[0];
    EXPECT_EQ(folderBin.candidate.path, "~/.Trash");
    // photo.jpg alone; .DS_Store is not an item in a folder bin.
    EXPECT_EQ(folderBin.itemCount, 1);
    EXPECT_EQ(folderBin.oldestItemDate, folderItemDate);
    const auto& desktopBin = review.bins[1];
    EXPECT_EQ(desktopBin.candidate.path, "~/.local/share/Trash");
    EXPECT_EQ(desktopBin.candidate.kind, CandidateKind::trash);
    EXPECT_EQ(desktopBin.candidate.behavior, RemovalBehavior::removePermanently);
    // notes.txt, .hidden-config and "old folder", which counts once with its contents.
    EXPECT_EQ(desktopBin.itemCount, 3);
    EXPECT_EQ(desktopBin.oldestItemDate, recordlessDate);
    EXPECT_EQ(review.itemCount(), 4);
    EXPECT_EQ(review.sizeBytes(), folderBin.candidate.sizeBytes + desktopBin.candidate.sizeBytes);
    // The smaller of the two bins' dates: 2025-06-01 from the desktop bin against 2026-12-01 from
    // the folder bin.
    EXPECT_EQ(review.oldestItemDate(), recordlessDate);

    // What was reviewed is what the cleaner empties, behind its guards.
    std::map<std::string, ActionConfirmationToken> tokens;
    // The review's candidates are confirmed as they are, since the cleaner accepts a token only
    // for the same finding.
    for (const auto& candidate : review.candidates()) tokens.emplace(candidate.id, tokenFor(candidate));
    const auto results = cleaner({{home / ".local/share/Trash", true}}).empty(review.candidates(), tokens);
    ASSERT_EQ(results.size(), 2u);
    for (const auto& result : results) EXPECT_EQ(result.status, ActionExecutionStatus::completed) << result.message;
    // The folder bin still holds its .DS_Store at this point, yet a bin with nothing but
    // bookkeeping left is no longer offered.
    EXPECT_TRUE(reviewTrash(makeContext(home, root, 12), trashListing({{home / ".local/share/Trash", true}})).bins.empty());
}

} // namespace
} // namespace corvane
