#include "CorvaneCore/Platform/Trash.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty text, so a check against non-empty content also
// proves that the file exists.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The listing is sorted because a folder is read in no fixed order. With the error code, a folder
// that can't be opened gives an empty list, so an empty result doesn't prove that the folder
// exists.
std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

const Date kNow = *parseISO8601("2026-12-16T21:35:00Z");

class TrashTest : public ::testing::Test {
protected:
    TrashTest() : home(temp.mkdir("home")) {}

    // Everything is on one "/" mount unless a test adds more.
    Trash makeTrash() const {
        Trash::Environment environment;
        // The function captures this and hands out the fixture's list as it is at the call, so a
        // Trash made here must not outlive its fixture.
        environment.mounts = [this] { return mounts; };
        environment.now = [] { return kNow; };
        return Trash(home, home / ".local/share", environment);
    }
    fs::path bin() const { return home / ".local/share/Trash"; }
    std::string expectedRecord(const std::string& recordedPath) const {
        return "[Trash Info]\nPath=" + recordedPath + "\nDeletionDate=" + Trash::deletionDateText(kNow) + "\n";
    }

    // This must stay above home, because members are initialised in the order of declaration and
    // home is created inside this folder.
    testing::TempDir temp;
    fs::path home;
    std::vector<MountEntry> mounts{{"/", "ext4"}};
};

TEST_F(TrashTest, MovesAFileAndAFolderIntoTheHomeTrashWithARecord) {
    // The name holds a space, a percent sign, a non-ASCII letter, # and ?. On disk it stays as it
    // is in both files/ and info/; only the Path line of the record is encoded.
    const auto file = temp.write("home/Documents/a b%ä#?.txt", "content");
    temp.write("home/Projects/old/inner/x.txt", "x");
    Trash trash = makeTrash();

    const auto moved = trash.moveToTrash(file);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(moved.originalPath, file);
    EXPECT_EQ(moved.bin, (DesktopTrashBin{bin(), true}));
    EXPECT_EQ(moved.trashedPath, bin() / "files/a b%ä#?.txt");
    EXPECT_EQ(moved.infoPath, bin() / "info/a b%ä#?.txt.trashinfo");
    EXPECT_EQ(readText(moved.trashedPath), "content");
    // The home's part is encoded by the tested function, since the temporary path isn't known
    // beforehand, while the rest is written out by hand. The letter ä is two bytes in UTF-8 and so
    // becomes %C3%A4.
    EXPECT_EQ(readText(moved.infoPath),
              expectedRecord(Trash::percentEncodedPath(home.string()) + "/Documents/a%20b%25%C3%A4%23%3F.txt"));

    const auto folder = trash.moveToTrash(home / "Projects/old");
    EXPECT_FALSE(fs::exists(home / "Projects/old"));
    EXPECT_EQ(readText(folder.trashedPath / "inner/x.txt"), "x");

    for (const auto& made : {bin(), bin() / "files", bin() / "info"}) {
        // The folders the move had to create are open to their owner alone (0700), so other users
        // can't see what was deleted.
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
    }
}

TEST_F(TrashTest, AnEntryOfAnOpenFolderMovesFromThatFolderEvenAfterItsPathBecameALink) {
    temp.write("home/Cache/a.txt", "mine");
    temp.write("elsewhere/a.txt", "theirs");
    // The descriptor has to be opened before the rename: it stays bound to the folder itself, now
    // Cache.real, while the path soon leads to elsewhere.
    const UniqueFileDescriptor folder(::open((home / "Cache").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder.valid());
    fs::rename(home / "Cache", home / "Cache.real");
    fs::create_directory_symlink(temp / "elsewhere", home / "Cache");
    Trash trash = makeTrash();

    // By path, the link in the way is refused; from the open folder, the entry that was there moves.
    EXPECT_THROW(trash.moveToTrash(home / "Cache/a.txt"), TrashError);
    const auto moved = trash.moveEntryToTrash(folder.get(), home / "Cache/a.txt");
    EXPECT_EQ(readText(moved.trashedPath), "mine");
    EXPECT_FALSE(fs::exists(home / "Cache.real/a.txt"));
    EXPECT_EQ(readText(temp / "elsewhere/a.txt"), "theirs");
    // The original path is the one the caller passed, although the entry was really taken out of
    // Cache.real.
    EXPECT_EQ(moved.originalPath, home / "Cache/a.txt");
}

// A link anywhere in the Trash's own folders below the home ("~/.local" here, or the Trash folder
// itself) must not send the item, or the Trash's listing, out of the home.
TEST_F(TrashTest, ALinkedFolderOnTheWayToTheTrashIsNeverFollowed) {
    const auto outside = temp.mkdir("outside");
    struct LinkCase {
        std::string link;   // below the home
        std::string target; // below the temporary folder
    };
    for (const auto& linkCase : std::vector<LinkCase>{{".local", "outside"}, {".local/share/Trash", "outside/Trash"}}) {
        // Each case starts without .local. The line after it then makes real folders down to the
        // link's parent: the home itself in the first case, .local/share in the second.
        fs::remove_all(home / ".local");
        fs::create_directories((home / linkCase.link).parent_path());
        fs::create_directories(temp / linkCase.target);
        fs::create_directory_symlink(temp / linkCase.target, home / linkCase.link);
        const auto file = temp.write("home/Downloads/secret.txt", "mine");
        Trash trash = makeTrash();
        EXPECT_THROW(trash.moveToTrash(file), TrashError) << linkCase.link;
        EXPECT_TRUE(fs::exists(file)) << linkCase.link;
        EXPECT_TRUE(trash.trashBins().empty()) << linkCase.link;
        // Removing a link this way deletes the link and not its target, so whatever had reached
        // the outside folder would still be there for the check below.
        fs::remove_all(home / linkCase.link);
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(outside)) {
        // Folders are passed over because the second case makes outside/Trash itself; any other
        // kind of entry means that something got out.
        if (!entry.is_directory()) left.push_back(entry.path().string());
    }
    EXPECT_TRUE(left.empty()) << left.front();
}

TEST(TrashText, PercentEncodingAndDeletionDate) {
    // Encoding works on bytes: letters, digits and the characters - _ . ~ stay, and so does the
    // slash that separates folders. Other bytes become a percent sign and two hex digits, so é
    // gives %C3%A9 and a line feed %0A, which keeps the record's Path on one line.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/ann/plain-Name_1.~txt", "/home/ann/plain-Name_1.~txt"},
        {"/a b/c", "/a%20b/c"},
        {"/100%", "/100%25"},
        {"/é", "/%C3%A9"},
        {"/q?x=1&y#z", "/q%3Fx%3D1%26y%23z"},
        {"/new\nline", "/new%0Aline"},
    };
    for (const auto& [path, encoded] : cases) EXPECT_EQ(Trash::percentEncodedPath(path), encoded) << path;

    const char* saved = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer from getenv. Later on, saved
    // only tells whether the variable was set at all.
    const std::string previous = saved ? saved : "";
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    EXPECT_EQ(Trash::deletionDateText(kNow), "2026-12-16T21:35:00");
    ::setenv("TZ", "XYZ-2", 1); // two hours east of UTC
    ::tzset();
    // The record holds local time without a zone: 21:35 UTC is 23:35 two hours to the east.
    EXPECT_EQ(Trash::deletionDateText(kNow), "2026-12-16T23:35:00");
    // Records are read back in the same local time, whatever else they hold.
    const std::pair<std::string, std::optional<Date>> records[] = {
        {"[Trash Info]\nPath=/a\nDeletionDate=2026-12-16T23:35:00\n", kNow},
        {"[Trash Info]\r\nDeletionDate=2026-12-16T23:35:00\r\nPath=/a\r\n", kNow},
        {"[Trash Info]\nPath=/a\n", std::nullopt},
        {"[Trash Info]\nDeletionDate=yesterday\n", std::nullopt},
        {"[Trash Info]\nDeletionDate=2026-12-16T23:35:00Z\n", std::nullopt},
        {"", std::nullopt},
    };
    // Line endings and the order of the keys don't matter, but the date must have exactly the
    // local form: a trailing Z makes it unreadable, as does a word.
    for (const auto& [record, date] : records) EXPECT_EQ(Trash::recordDeletionDate(record), date) << record;
    EXPECT_EQ(Trash::recordDeletionDate(Trash::deletionDateText(kNow).insert(0, "DeletionDate=")), kNow);
    // The zone belongs to the whole process, so it must be put back for later tests. The checks
    // above are EXPECT and not ASSERT, so a failed one still gets here.
    if (saved) {
        ::setenv("TZ", previous.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

TEST_F(TrashTest, NameCollisionsKeepBothItems) {
    Trash trash = makeTrash();
    struct Case {
        std::string name;
        std::vector<std::string> trashNames;
    };
    // The number starts at 2 and goes before the last extension, so archive.tar.gz becomes
    // archive.tar.2.gz. A leading dot doesn't begin an extension, so .profile becomes .profile.2.
    const Case cases[] = {
        {"report.pdf", {"report.pdf", "report.2.pdf", "report.3.pdf"}},
        {".profile", {".profile", ".profile.2"}},
        {"archive.tar.gz", {"archive.tar.gz", "archive.tar.2.gz"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < c.trashNames.size(); ++i) {
            // The previous round moved the item away, so the same path is free again. The
            // differing contents show that no earlier copy was overwritten.
            const auto item = temp.write("home/" + c.name, "copy " + std::to_string(i));
            const auto moved = trash.moveToTrash(item);
            EXPECT_EQ(moved.trashedPath.filename().string(), c.trashNames[i]);
            EXPECT_EQ(readText(moved.trashedPath), "copy " + std::to_string(i));
            EXPECT_TRUE(fs::exists(bin() / "info" / (c.trashNames[i] + ".trashinfo")));
        }
    }
    // An entry in files/ without a record still holds its name.
    temp.write("home/.local/share/Trash/files/orphan", "left over");
    const auto moved = trash.moveToTrash(temp.write("home/orphan", "new"));
    // A free name must be free in files/ too, not just in info/. Otherwise the new item would
    // replace the orphan.
    EXPECT_EQ(moved.trashedPath.filename(), "orphan.2");
    EXPECT_EQ(readText(bin() / "files/orphan"), "left over");
    EXPECT_FALSE(fs::exists(bin() / "info/orphan.trashinfo"));
}

TEST_F(TrashTest, LongNamesAreShortenedToFitTheRecordName) {
    Trash trash = makeTrash();
    // The name is 200 + 2 + 46 + 4 bytes. With the 10 bytes of .trashinfo the record's name would
    // take 262, over the usual limit of 255, so at most 245 remain for the item's name.
    const std::string name = std::string(200, 'n') + "é" + std::string(46, 'm') + ".bin";        // 252 bytes
    // The second round meets the shortened name of the first, so the number that tells them apart
    // has to fit within the limit as well.
    for (int round = 0; round < 2; ++round) {
        const auto moved = trash.moveToTrash(temp.write("home/" + name, "x"));
        EXPECT_LE(moved.infoPath.filename().string().size(), 255u);
        EXPECT_EQ(moved.trashedPath.extension(), ".bin");
        EXPECT_TRUE(fs::exists(moved.trashedPath));
        // Only the name in the Trash is shortened; the record keeps the full one, without which
        // the item couldn't be put back under its own name.
        EXPECT_NE(readText(moved.infoPath).find(Trash::percentEncodedPath(name)), std::string::npos);
    }
}

TEST_F(TrashTest, SymbolicLinkIsTrashedAsTheLink) {
    const auto target = temp.write("elsewhere/target.txt", "keep me");
    fs::create_symlink(target, home / "shortcut");
    const auto moved = makeTrash().moveToTrash(home / "shortcut");
    EXPECT_TRUE(fs::is_symlink(moved.trashedPath));
    EXPECT_EQ(fs::read_symlink(moved.trashedPath), target);
    EXPECT_EQ(readText(target), "keep me");
    // The status of the link itself is asked for, because a plain exists follows links and would
    // report on the target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(home / "shortcut")));
}

TEST_F(TrashTest, RefusalsLeaveTheItemAndNoRecord) {
    temp.write("real/inside.txt", "x");
    fs::create_directory_symlink(temp.path() / "real", home / "linked");
    temp.write("home/file.txt", "x");
    temp.mkdir("home/.local/share/Trash");
    Trash trash = makeTrash();
    struct Case {
        const char* name;
        fs::path item;
        const char* reason;
    };
    // The last two cases would move a folder that contains the Trash into that same Trash. The
    // link case is refused for a link in the parent path; a link as the item itself is fine, as
    // the test before this one shows.
    const Case cases[] = {
        {"relative", "home/file.txt", "not absolute"},
        {"root", "/", "root folder"},
        {"missing", home / "missing.txt", "does not exist"},
        {"link in the folder path", home / "linked/inside.txt", "symbolic link"},
        {"the home folder", home, "holds the Trash"},
        {"the Trash's parent", home / ".local", "holds the Trash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            trash.moveToTrash(c.item);
            // This is reached only if the move didn't throw, and without it a wrongly accepted
            // item would pass unnoticed.
            ADD_FAILURE() << "moved";
        } catch (const TrashError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
            EXPECT_EQ(std::string(error.what()).rfind("Could not move \"", 0), 0u) << error.what();
        }
    }
    EXPECT_TRUE(fs::exists(temp.path() / "real/inside.txt"));
    EXPECT_TRUE(fs::exists(home / "file.txt"));
    // Neither a record nor a moved item may remain, so a refused move leaves the Trash as empty as
    // it was.
    EXPECT_TRUE(names(bin() / "info").empty());
    EXPECT_TRUE(names(bin() / "files").empty());
}

// Items on another mount go to that mount's own bin; the mount table is injected, so the
// "other mount" is a folder of the test's temporary tree.
class OtherMountTrashTest : public TrashTest {
protected:
    // The base class is built first, so temp and the mount list are ready here. Adding the folder
    // to that list is what makes it count as a separate mount.
    OtherMountTrashTest() : volume(temp.mkdir("volume")), uid(std::to_string(::geteuid())) {
        mounts.push_back({volume, "ext4"});
    }
    fs::path volume;
    std::string uid;
};

TEST_F(OtherMountTrashTest, UsesTheMountsOwnBinWithRelativeRecords) {
    const auto item = temp.write("volume/Media/clip one.mov", "video");
    const auto moved = makeTrash().moveToTrash(item);
    // A volume's own bin carries the user's numeric id, so users of one disk each get their own.
    const fs::path expectedBin = volume / (".Trash-" + uid);
    EXPECT_EQ(moved.bin, (DesktopTrashBin{expectedBin, false}));
    EXPECT_EQ(moved.trashedPath, expectedBin / "files/clip one.mov");
    // The path is relative to the top of the volume, so the record stays right when the disk is
    // mounted somewhere else.
    EXPECT_EQ(readText(moved.infoPath), expectedRecord("Media/clip%20one.mov"));
    EXPECT_EQ(fs::status(expectedBin).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(bin()));
}

TEST_F(OtherMountTrashTest, SharedTrashFolderOnlyWhenStickyAndNotALink) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        fs::path expectedBin;
    };
    const fs::path sharedBin = volume / ".Trash" / uid;
    const fs::path ownBin = volume / (".Trash-" + uid);
    // The sticky bit keeps users from deleting or renaming each other's entries in a shared
    // folder. Without it, or when .Trash is a link, the move must fall back to the user's own
    // .Trash- folder.
    const Case cases[] = {
        {"sticky .Trash",
         [&] {
             fs::create_directory(volume / ".Trash");
             fs::permissions(volume / ".Trash", fs::perms::all | fs::perms::sticky_bit);
         },
         sharedBin},
        {"not sticky",
         [&] {
             fs::create_directory(volume / ".Trash");
             fs::permissions(volume / ".Trash", fs::perms::all);
         },
         ownBin},
        {"a link to a sticky folder",
         [&] {
             fs::create_directory(temp.path() / "sticky");
             fs::permissions(temp.path() / "sticky", fs::perms::all | fs::perms::sticky_bit);
             fs::create_directory_symlink(temp.path() / "sticky", volume / ".Trash");
         },
         ownBin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one volume path, so it is emptied first. The sticky folder needs its own
        // removal, since deleting the volume deletes only the link to it. Both must be gone before
        // prepare creates them again.
        fs::remove_all(volume);
        fs::remove_all(temp.path() / "sticky");
        fs::create_directory(volume);
        c.prepare();
        const auto moved = makeTrash().moveToTrash(temp.write("volume/item", "i"));
        EXPECT_EQ(moved.bin.root, c.expectedBin);
        EXPECT_TRUE(fs::exists(c.expectedBin / "files/item"));
        // The folder behind the link must get no bin of ours, not even an empty one left from an
        // attempt.
        EXPECT_FALSE(fs::exists(temp.path() / "sticky" / uid));
    }
}

TEST_F(OtherMountTrashTest, NoUsableBinIsAClearErrorAndNothingIsCopied) {
    fs::create_directory(temp.path() / "decoy");
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    // In both cases the bin's name is already taken by something that isn't a real folder, and
    // there is no shared .Trash to use instead.
    const Case cases[] = {
        {"own bin is a file", [&] { temp.write("volume/.Trash-" + uid, "not a folder"); }},
        {"own bin is a link", [&] { fs::create_directory_symlink(temp.path() / "decoy", volume / (".Trash-" + uid)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(volume);
        fs::create_directory(volume);
        c.prepare();
        const auto item = temp.write("volume/keep.txt", "data");
        try {
            makeTrash().moveToTrash(item);
            ADD_FAILURE() << "moved";
        } catch (const TrashError& error) {
            EXPECT_NE(std::string(error.what()).find("no Trash that can be used"), std::string::npos) << error.what();
            // The message has to name the volume, so that the user can tell which disk has no
            // usable Trash.
            EXPECT_NE(std::string(error.what()).find(volume.string()), std::string::npos) << error.what();
        }
        EXPECT_EQ(readText(item), "data");
        EXPECT_TRUE(names(temp.path() / "decoy").empty());
        // The home Trash must not step in either: it is on another mount, and reaching it would
        // mean copying the data.
        EXPECT_FALSE(fs::exists(bin()));
    }
}

TEST_F(OtherMountTrashTest, BinOwnedBySomeoneElseIsNotUsed) {
    fs::create_directory(volume / (".Trash-" + uid));
    // Giving a folder to another user normally needs root, so an ordinary run skips this test. A
    // group of -1 leaves the group unchanged.
    if (::chown((volume / (".Trash-" + uid)).c_str(), ::geteuid() + 4242, static_cast<gid_t>(-1)) != 0) {
        GTEST_SKIP() << "changing a folder's owner needs privileges this run doesn't have";
    }
    const auto item = temp.write("volume/keep.txt", "data");
    EXPECT_THROW(makeTrash().moveToTrash(item), TrashError);
    EXPECT_TRUE(fs::exists(item));
    // The bin is named after this user but owned by another, and the name alone must not be enough
    // for anything to be put there.
    EXPECT_TRUE(names(volume / (".Trash-" + uid)).empty());
}

TEST_F(OtherMountTrashTest, ListsTheBinsThatExist) {
    Trash trash = makeTrash();
    // Asking for the list mustn't create a bin; the two that appear below come from the moves.
    EXPECT_TRUE(trash.trashBins().empty());

    trash.moveToTrash(temp.write("home/a", "a"));
    trash.moveToTrash(temp.write("volume/b", "b"));
    const fs::path sticky = temp.mkdir("sticky-volume/.Trash");
    fs::permissions(sticky, fs::perms::all | fs::perms::sticky_bit);
    temp.mkdir("sticky-volume/.Trash/" + uid);
    // This folder has the right name, but its mount is given the type proc below, and such a
    // virtual file system is left out of the list.
    temp.mkdir("virtual/.Trash-" + uid);
    temp.mkdir("loose/.Trash/" + uid); // .Trash not sticky: not a bin
    mounts.push_back({temp.path() / "sticky-volume", "vfat"});
    mounts.push_back({temp.path() / "virtual", "proc"});
    mounts.push_back({temp.path() / "loose", "ext4"});

    // The home bin comes first and the others follow in mount order. Of the three mounts added
    // last, only the sticky one appears.
    const std::vector<DesktopTrashBin> expected = {
        {bin(), true},
        {volume / (".Trash-" + uid), false},
        {temp.path() / "sticky-volume/.Trash" / uid, false},
    };
    EXPECT_EQ(makeTrash().trashBins(), expected);
}

TEST(MountInfo, ParsesMountPointsAndTypes) {
    // The number of optional fields before the lone dash varies (none, one or two here), so the
    // type must be looked for after the dash. Special characters in a mount point are octal: \040
    // is 32, a space, and \134 is 92, a backslash. Lines that don't fit are skipped.
    const std::string text =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "35 22 0:31 / /proc rw,nosuid - proc proc rw\n"
        "80 22 8:17 / /media/ann/My\\040Disk rw,nosuid shared:40 master:2 - vfat /dev/sdb1 rw\n"
        "81 22 8:18 /sub /srv/back\\134slash rw - btrfs /dev/sdb2 rw\n"
        "malformed line\n"
        "\n";
    const std::vector<MountEntry> expected = {
        {"/", "ext4"}, {"/proc", "proc"}, {"/media/ann/My Disk", "vfat"}, {"/srv/back\\slash", "btrfs"}};
    EXPECT_EQ(parseMountInfo(text), expected);
    const auto live = currentMounts();
    // The real table differs from machine to machine, so only the root mount is expected.
    EXPECT_TRUE(std::any_of(live.begin(), live.end(), [](const MountEntry& m) { return m.mountPoint == "/"; }));
}

TEST(RecordingTrash, RecordsMovesAndFailsOnRequest) {
    RecordingTrash trash;
    trash.failFor("/home/ann/locked", "it is locked.");
    const auto first = trash.moveToTrash("/home/ann/a.txt");
    EXPECT_EQ(first.trashedPath, "/recording-trash/files/a.txt");
    EXPECT_THROW(trash.moveToTrash("/home/ann/locked"), TrashError);
    // The refused item isn't recorded, so the list holds just the moves that succeeded.
    EXPECT_EQ(trash.movedItems(), std::vector<fs::path>{"/home/ann/a.txt"});
    EXPECT_EQ(trash.trashBins(), (std::vector<DesktopTrashBin>{{"/recording-trash", true}}));
}

} // namespace
} // namespace corvane
