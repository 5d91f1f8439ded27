// Device backups, deleted-user remnants and document versions: user data that always needs review.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>

#include "CorvaneCore/Cleanup/CleanScanner.hpp"
#include "Cleanup/CleanupFixtures.hpp"
#include "Support/PropertyListFixtures.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using namespace corvane::testing;

// The path has no leading slash on purpose: with std::filesystem, joining an absolute right-hand
// side discards the left one, so `home / kBackupRoot` would lose the home folder.
const std::string kBackupRoot = "Library/Application Support/MobileSync/Backup";

// The entries are pasted in unescaped, so callers must pass well-formed XML pairs of key and
// value.
std::string infoPlist(const std::string& entries) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>)" +
           entries + "</dict></plist>\n";
}

// Sets access and modification time to the same whole second. Call it on a folder after filling
// it, because creating an entry inside a folder moves its modification time to now.
void setModificationTime(const std::filesystem::path& path, long long unixSeconds) {
    struct timespec times[2] = {{unixSeconds, 0}, {unixSeconds, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Each test gets its own temporary tree in which the home folder sits inside the fake system root.
// The home's parent is therefore `root/Users`, a layout the deleted-user test depends on to make
// two searches meet in one folder.
class UserDataFinderTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = temp.mkdir("root/Users/ann");
        root = temp / "root";
    }
    // Creates just the empty folder. A test must also write something into it before the scan
    // reports it as a backup.
    std::filesystem::path backup(const std::string& name) { return temp.mkdir("root/Users/ann/" + kBackupRoot + "/" + name); }

    TempDir temp;
    std::filesystem::path home;
    std::filesystem::path root;
    CleanScanner scanner = scannerSeeing({});
};

TEST_F(UserDataFinderTest, DeviceBackupsCarryTheirInfoPlistDetailsAndNeedReview) {
    auto studio = backup("00008020-A1");
    temp.write("root/Users/ann/" + kBackupRoot + "/00008020-A1/Manifest.db", std::string(9000, 'm'));
    // This property list goes through `binaryPropertyList`, while the fallback cases below write
    // XML text directly, so the two tests together cover both encodings.
    temp.write("root/Users/ann/" + kBackupRoot + "/00008020-A1/Info.plist",
               binaryPropertyList(infoPlist("<key>Device Name</key><string>Studio iPad</string>"
                                     "<key>Product Type</key><string>iPad13,1</string>"
                                     "<key>Serial Number</key><string>DMPX123</string>"
                                     "<key>Last Backup Date</key><date>2024-03-05T10:20:30Z</date>")));

    auto plain = backup("00008030-B2");
    temp.write("root/Users/ann/" + kBackupRoot + "/00008030-B2/data/blob", std::string(5000, 'd'));
    // This must stay the last change to the folder, since writing `data/blob` has just touched it.
    // The value 1700000000 is 2023-11-14T22:13:20Z, the date expected below when there is no
    // Info.plist to supply one.
    setModificationTime(plain, 1700000000);

    backup("00008040-C3");  // empty: no finding
    temp.write("root/Users/ann/" + kBackupRoot + "/stray-file.txt", "not a backup");

    auto found = scanner.scanIOSBackups(makeContext(home, root, 12));
    ASSERT_EQ(found.size(), 2u);
    const auto* first = findByPath(found, "~/" + kBackupRoot + "/00008020-A1");
    const auto* second = findByPath(found, "~/" + kBackupRoot + "/00008030-B2");
    // Both lookups return pointers that are dereferenced from here on, so a missing path has to
    // end the test here.
    ASSERT_TRUE(first && second);

    EXPECT_EQ(first->displayName, "Device backup: Studio iPad");
    EXPECT_EQ(first->kind, CandidateKind::iOSBackup);
    EXPECT_EQ(first->safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(first->behavior, RemovalBehavior::moveToTrash);
    EXPECT_EQ(first->reason,
              "Local iOS/iPadOS backups are user data. Corvane shows device, date, and size metadata and requires "
              "review before removal.");
    // The whole map is compared, so an extra key fails as surely as a missing one. `backupRoot` is
    // the full path, although the finding itself is listed under `~/`.
    EXPECT_EQ(first->metadata, (Metadata{{"source", "ios-device-backup"},
                                         {"backupRoot", (home / kBackupRoot).string()},
                                         {"deviceIdentifier", "00008020-A1"},
                                         {"deviceName", "Studio iPad"},
                                         {"deviceModel", "iPad13,1"},
                                         {"serialNumber", "DMPX123"},
                                         {"lastBackupDate", "2024-03-05T10:20:30Z"}}));
    // The exact figure depends on how the file system allocates blocks, so just a positive size is
    // required.
    EXPECT_GT(first->sizeBytes, 0);

    // Without a device name the title falls back to the folder name, while the metadata entry says
    // "unknown". The two fallbacks differ, so code reading one must not assume the other.
    EXPECT_EQ(second->displayName, "Device backup: 00008030-B2");
    EXPECT_EQ(second->metadata.at("deviceName"), "unknown");
    EXPECT_EQ(second->metadata.at("deviceModel"), "unknown");
    EXPECT_EQ(second->metadata.at("serialNumber"), "unknown");
    EXPECT_EQ(second->metadata.at("lastBackupDate"), "2023-11-14T22:13:20Z");
}

// Every case still yields a finding: an unusable Info.plist costs details, not the backup itself.
// Fields fall back separately, as the second case shows by losing its name but keeping its model.
TEST_F(UserDataFinderTest, BackupInfoPlistFallbacks) {
    struct Case {
        const char* label;
        std::string plist;
        std::string expectedName;
        std::string expectedModel;
    };
    // The padding alone is 1,048,576 bytes, exactly 1 MiB, so the markup around it pushes the file
    // over the limit. The device name comes before the padding, so a reader that merely cut the
    // file short could still pick up "Big".
    const std::string huge = infoPlist("<key>Device Name</key><string>Big</string><key>Padding</key><string>" +
                                       std::string(1024 * 1024, 'p') + "</string>");
    // A name that is literally "unknown" is handled like a missing one, so the title shows the
    // folder `dev` instead.
    const Case cases[] = {
        {"name literally unknown", infoPlist("<key>Device Name</key><string>unknown</string>"), "Device backup: dev",
         "unknown"},
        {"name of another type", infoPlist("<key>Device Name</key><integer>4</integer><key>Product Type</key>"
                                           "<string>iPhone14,2</string>"),
         "Device backup: dev", "iPhone14,2"},
        {"plist larger than 1 MiB ignored", huge, "Device backup: dev", "unknown"},
        {"not a property list", "garbage", "Device backup: dev", "unknown"},
        {"top level not a dictionary", "<plist version=\"1.0\"><array><string>x</string></array></plist>",
         "Device backup: dev", "unknown"},
    };
    for (const auto& c : cases) {
        // A fresh tree per case keeps earlier backups out of the scan, which is what makes the
        // expected count of one hold.
        TempDir fixture;
        auto caseHome = fixture.mkdir("home");
        fixture.write("home/" + kBackupRoot + "/dev/Info.plist", c.plist);
        fixture.write("home/" + kBackupRoot + "/dev/Manifest.db", std::string(4000, 'm'));
        auto found = scanner.scanIOSBackups(makeContext(caseHome, fixture / "root", 12));
        ASSERT_EQ(found.size(), 1u) << c.label;
        EXPECT_EQ(found[0].displayName, c.expectedName) << c.label;
        EXPECT_EQ(found[0].metadata.at("deviceModel"), c.expectedModel) << c.label;
        // The date here comes from the folder's current modification time, which the test does not
        // set, so it can check just that some date was found.
        EXPECT_NE(found[0].metadata.at("lastBackupDate"), "unknown") << c.label;
    }
}

// Levels are counted below the measured folder. In the backup `dev`, `near.bin` is at level 2 and
// `far.bin` at level 7, both within 8. In the autosave folder, `x/near` is at level 2 and
// `x/y/z/w/far` at level 5, one past the cap of 4.
TEST_F(UserDataFinderTest, FindersMeasureToTheirOwnDepthCaps) {
    auto near = temp.write("root/Users/ann/" + kBackupRoot + "/dev/a/near.bin", std::string(4000, 'n'));
    auto far = temp.write("root/Users/ann/" + kBackupRoot + "/dev/a/b/c/d/e/f/far.bin", std::string(4000, 'f'));
    auto autosaveNear = temp.write("root/Users/ann/Library/Autosave Information/x/near", std::string(4000, 'n'));
    auto autosaveFar = temp.write("root/Users/ann/Library/Autosave Information/x/y/z/w/far", std::string(4000, 'f'));

    // Depth 12: backups measured 8 levels deep, document stores 4.
    auto backups = scanner.scanIOSBackups(makeContext(home, root, 12));
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0].sizeBytes, allocatedSum({near, far}));
    auto versions = scanner.scanDocumentVersions(makeContext(home, root, 12));
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].sizeBytes, allocated(autosaveNear));

    // Depth 2 applies to both.
    backups = scanner.scanIOSBackups(makeContext(home, root, 2));
    ASSERT_EQ(backups.size(), 1u);
    // The smaller of the context's depth and the finder's own cap wins: 12 against 8 gave 8 above,
    // while 2 against 8 gives 2 and drops `far.bin` at level 7.
    EXPECT_EQ(backups[0].sizeBytes, allocated(near));
    (void)autosaveFar;
}

TEST_F(UserDataFinderTest, DeletedUserRemnantsAreReportedOnceWithFullPathsWhateverTheirSize) {
    temp.mkdir("root/Users/Deleted Users/bob");                                   // empty: size 0, still reported
    auto carol = temp.write("root/Users/Deleted Users/carol/Documents/a.txt", std::string(3000, 'c'));
    temp.write("root/Users/Deleted Users/notes.txt", "a file, not a remnant");
    temp.mkdir("root/Users/Deleted Users/.hidden");

    // The home's parent is the system root's Users folder: both searches name the same folder.
    auto found = scanner.scanDeletedUserRemnants(makeContext(home, root, 12));
    // Bob and carol count once each even though two searches reach them. The loose file and the
    // dot folder add nothing.
    ASSERT_EQ(found.size(), 2u);
    const auto* bob = findByPath(found, (root / "Users/Deleted Users/bob").string());
    const auto* carolFinding = findByPath(found, (root / "Users/Deleted Users/carol").string());
    ASSERT_TRUE(bob && carolFinding);
    // An empty remnant is kept with size 0, unlike an empty backup folder, which is dropped.
    EXPECT_EQ(bob->sizeBytes, 0);
    EXPECT_EQ(bob->displayName, "bob");
    EXPECT_EQ(bob->kind, CandidateKind::deletedUserRemnant);
    EXPECT_EQ(bob->safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(bob->reason, "This appears to be a deleted-user remnant. Review ownership and backups before removal.");
    EXPECT_EQ(bob->metadata, (Metadata{{"source", "deleted-users"}}));
    EXPECT_EQ(carolFinding->sizeBytes, allocated(carol));

    // A home elsewhere: its own parent's folder is searched first, then the system root's.
    auto otherHome = temp.mkdir("elsewhere/homes/dan");
    temp.mkdir("elsewhere/homes/Deleted Users/erin");
    auto both = scanner.scanDeletedUserRemnants(makeContext(otherHome, root, 12));
    // Three findings are erin from the other home's parent plus bob and carol from the system
    // root.
    ASSERT_EQ(both.size(), 3u);
    // Just the first place is checked, which proves the search order without fixing the order of
    // bob and carol.
    EXPECT_EQ(both[0].path, (temp / "elsewhere/homes/Deleted Users/erin").string());
}

// The existence of a store folder is not enough. The first scan sees an empty autosave folder and
// must report nothing, and the second finds it once a draft is inside.
TEST_F(UserDataFinderTest, DocumentVersionStoresNeedContent) {
    temp.mkdir("root/Users/ann/Library/Autosave Information");
    EXPECT_TRUE(scanner.scanDocumentVersions(makeContext(home, root, 12)).empty());

    temp.write("root/Users/ann/Library/Autosave Information/Draft.rtf", std::string(2000, 'd'));
    temp.write("root/Users/ann/.DocumentRevisions-V100/PerUID/501/x", std::string(2000, 'r'));
    auto found = scanner.scanDocumentVersions(makeContext(home, root, 12));
    // The comparison is ordered: the revisions store comes first although its file was written
    // last, and the index checks below rely on that.
    EXPECT_EQ(pathsOf(found),
              (std::vector<std::string>{"~/.DocumentRevisions-V100", "~/Library/Autosave Information"}));
    EXPECT_EQ(found[0].displayName, ".DocumentRevisions-V100");
    EXPECT_EQ(found[1].displayName, "Autosave Information");
    EXPECT_EQ(found[1].kind, CandidateKind::documentVersion);
    EXPECT_EQ(found[1].safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(found[1].reason,
              "Document versions and autosave data can contain user work. Corvane requires review before cleanup.");
    EXPECT_EQ(found[1].metadata, (Metadata{{"source", "document-versions"}}));
}

} // namespace
} // namespace corvane
