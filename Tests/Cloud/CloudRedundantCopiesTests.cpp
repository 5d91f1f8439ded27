#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CorvaneCore/Cloud/CloudRedundantCopies.hpp"
#include "CorvaneCore/Cloud/CloudScanner.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr const char* kCopiesGoogle = "Library/CloudStorage/GoogleDrive-me";
constexpr const char* kCopiesDropbox = "Library/CloudStorage/Dropbox";
constexpr std::size_t kCopiesLength = 200 * 1024;

// Same length, different content in the last byte only, so the first and last 64 KiB differ
// only at the very end.
std::string copiesContent(char fill, char last = 'z') {
    std::string text(kCopiesLength, fill);
    text.back() = last;
    return text;
}

ScanContext copiesContext(const TempDir& home) {
    ScanContext context;
    context.homeDirectory = home.path();
    context.maximumTraversalDepth = 12;
    context.largeFileThresholdBytes = 64 * 1024;
    return context;
}

std::vector<ScanCandidate> copiesOf(const CloudScanResult& result) {
    std::vector<ScanCandidate> copies;
    std::copy_if(result.candidates.begin(), result.candidates.end(), std::back_inserter(copies),
                 [](const ScanCandidate& c) { return hasMetadataValue(c, "redundantLocalCopy", "true"); });
    return copies;
}

// One fixture home: a film in Google Drive copied to Movies and Downloads, a file of the same
// length but other content in Documents, a file present in both Dropbox and Google Drive copied
// to the Desktop, and a sparse copy (no blocks) of an all-zero cloud file in Pictures.
class CloudRedundantCopiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        home.write(std::string(kCopiesGoogle) + "/Film/cut.mov", copiesContent('f'));
        home.write("Movies/cut-export.mov", copiesContent('f'));
        home.write("Downloads/cut (1).mov", copiesContent('f'));
        home.write("Documents/other.mov", copiesContent('f', 'y'));
        home.write(std::string(kCopiesDropbox) + "/both.pdf", copiesContent('b'));
        home.write(std::string(kCopiesGoogle) + "/both.pdf", copiesContent('b'));
        home.write("Desktop/both.pdf", copiesContent('b'));
        home.write(std::string(kCopiesGoogle) + "/zeros.img", std::string(kCopiesLength, '\0'));
        const fs::path sparse = home / "Pictures/zeros.img";
        fs::create_directories(sparse.parent_path());
        const int fd = ::open(sparse.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kCopiesLength)), 0);
        ::close(fd);
    }

    TempDir home;
};

TEST_F(CloudRedundantCopiesTest, FindsEachLocalCopyOnceAndBlocksItWithoutProviderEvidence) {
    const auto copies = copiesOf(CloudScanner().scan(copiesContext(home)));

    ASSERT_EQ(copies.size(), 3u);
    std::vector<std::string> paths;
    for (const auto& copy : copies) paths.push_back(*copy.path);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"~/Desktop/both.pdf", "~/Downloads/cut (1).mov", "~/Movies/cut-export.mov"}));

    const auto film = *std::find_if(copies.begin(), copies.end(),
                                    [](const ScanCandidate& c) { return c.path == "~/Movies/cut-export.mov"; });
    EXPECT_EQ(film.module, CorvaneModule::cloud);
    EXPECT_EQ(film.kind, CandidateKind::cloudFile);
    EXPECT_EQ(film.displayName, "cut-export.mov");
    EXPECT_EQ(film.sizeBytes, FileSystemUtilities::metadata(home / "Movies/cut-export.mov")->allocatedSize);
    EXPECT_EQ(film.safety, SafetyClassification::blocked);
    EXPECT_EQ(film.behavior, RemovalBehavior::unsupported);
    EXPECT_EQ(film.reason, "This local file matches a cloud item, but the cloud state is unknown or cloud-only, so Corvane "
                           "will not act on it.");
    const Metadata expected{{"provider", "Google Drive"},
                            {"accountHint", "me"},
                            {"cloudState", "unknown"},
                            {"redundantLocalCopy", "true"},
                            {"duplicateHash", *FileSystemUtilities::sha256Hex(home / "Movies/cut-export.mov")},
                            {"localCopyPath", "~/Movies/cut-export.mov"},
                            {"cloudOriginalPath", "~/Library/CloudStorage/GoogleDrive-me/Film/cut.mov"},
                            {"cloudOriginalName", "cut.mov"},
                            {"actionScope", "local-copy-only"}};
    EXPECT_EQ(film.metadata, expected);
    EXPECT_EQ(film.groupKey(), "duplicate:" + expected.at("duplicateHash"));

    // A file in two roots is named after the first root in the roots' order.
    const auto both = *std::find_if(copies.begin(), copies.end(),
                                    [](const ScanCandidate& c) { return c.path == "~/Desktop/both.pdf"; });
    EXPECT_EQ(*metadataValue(both, "provider"), "Dropbox");
    EXPECT_EQ(*metadataValue(both, "cloudOriginalPath"), "~/Library/CloudStorage/Dropbox/both.pdf");
}

TEST_F(CloudRedundantCopiesTest, SyncedCloudOriginalMakesTheCopyReviewable) {
    InMemoryCloudItemStatusReader reader;
    reader.statuses[home / kCopiesGoogle / "Film/cut.mov"] = {true, CloudDownloadingStatus::current};

    const auto copies = copiesOf(CloudScanner(reader).scan(copiesContext(home)));

    const auto film = std::find_if(copies.begin(), copies.end(),
                                   [](const ScanCandidate& c) { return c.path == "~/Movies/cut-export.mov"; });
    ASSERT_NE(film, copies.end());
    EXPECT_EQ(film->safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(film->behavior, RemovalBehavior::moveToTrash);
    EXPECT_EQ(film->reason, "This local file is an exact duplicate of a synced cloud file. Review before removing the local "
                            "copy; the cloud original is not deleted.");
    EXPECT_EQ(*metadataValue(*film, "cloudState"), "fullySynced");
}

// Here the everyday folders are where the desktop puts them: ~/Videos for Movies, and the
// localised names of user-dirs.dirs.
TEST_F(CloudRedundantCopiesTest, FreedesktopSearchesTheDesktopsUserFolders) {
    home.write("Videos/cut-render.mov", copiesContent('f'));
    home.write("Bilder/both-scan.pdf", copiesContent('b'));
    home.write(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    ScanContext context = copiesContext(home);
    context.homeLayout = HomeLayout::freedesktop(home.path(), {});
    EXPECT_EQ(CloudRedundantCopies::searchRoots(context),
              (std::vector<fs::path>{home / "Desktop", home / "Documents", home / "Downloads", home / "Movies",
                                     home / "Videos", home / "Pictures", home / "Bilder"}));
    const CloudRoot google{CloudProvider::googleDrive, home / kCopiesGoogle, "me"};
    std::vector<FileMetadata> cloudFiles;
    for (const char* name : {"Film/cut.mov", "both.pdf"}) {
        cloudFiles.push_back(*FileSystemUtilities::metadata(home / kCopiesGoogle / name));
    }
    std::vector<std::string> paths;
    for (const auto& copy : CloudRedundantCopies::candidates(context, {CloudIndexedRoot{google, cloudFiles}})) {
        paths.push_back(*copy.path);
    }
    EXPECT_NE(std::find(paths.begin(), paths.end(), "~/Videos/cut-render.mov"), paths.end());
    EXPECT_NE(std::find(paths.begin(), paths.end(), "~/Bilder/both-scan.pdf"), paths.end());
}

TEST_F(CloudRedundantCopiesTest, SearchesOnlyTheEverydayFoldersAndNeverInsideARoot) {
    ScanContext context = copiesContext(home);
    EXPECT_EQ(CloudRedundantCopies::searchRoots(context),
              (std::vector<fs::path>{home / "Desktop", home / "Documents", home / "Downloads", home / "Movies",
                                     home / "Pictures"}));

    // The roots' own files, handed in as if indexed, are never their own local copies; nor is a
    // copy in a folder that is not searched.
    home.write("Library/cut.mov", copiesContent('f'));
    const CloudRoot google{CloudProvider::googleDrive, home / kCopiesGoogle, "me"};
    const auto cloudFile = *FileSystemUtilities::metadata(home / kCopiesGoogle / "Film/cut.mov");
    const auto found = CloudRedundantCopies::candidates(context, {CloudIndexedRoot{google, {cloudFile}}});
    std::vector<std::string> paths;
    for (const auto& copy : found) paths.push_back(*copy.path);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"~/Downloads/cut (1).mov", "~/Movies/cut-export.mov"}));

    // Nothing large in the roots: nothing found.
    context.largeFileThresholdBytes = static_cast<std::int64_t>(kCopiesLength) * 4;
    EXPECT_TRUE(CloudRedundantCopies::candidates(context, {CloudIndexedRoot{google, {cloudFile}}}).empty());
}

TEST_F(CloudRedundantCopiesTest, CancelledScanBuildsNoCopies) {
    ScanContext context = copiesContext(home);
    context.cancellationToken = std::make_shared<ScanCancellationToken>();
    context.cancellationToken->cancel();
    const CloudRoot google{CloudProvider::googleDrive, home / kCopiesGoogle, "me"};
    const auto cloudFile = *FileSystemUtilities::metadata(home / kCopiesGoogle / "Film/cut.mov");

    EXPECT_TRUE(CloudRedundantCopies::candidates(context, {CloudIndexedRoot{google, {cloudFile}}}).empty());
}

// Bytes this process has read so far (all threads), from /proc/self/io.
std::int64_t copiesBytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    return -1;
}

// Four local copies of one cloud film: the film is read once for all of them, not once per copy.
TEST(CloudRedundantCopiesReadsTest, ReadsEachCloudFileOnceForManyLocalCopies) {
    TempDir home;
    constexpr std::size_t length = 4 << 20;
    std::string film(length, 'm');
    film[length / 2] = 'x';
    home.write("Library/CloudStorage/Dropbox/film.mov", film);
    for (const char* copy : {"Movies/a.mov", "Movies/b.mov", "Downloads/c.mov", "Desktop/d.mov"}) home.write(copy, film);
    ScanContext context = copiesContext(home);
    const CloudRoot dropbox{CloudProvider::dropbox, home / kCopiesDropbox, std::nullopt};
    const auto cloudFile = *FileSystemUtilities::metadata(home / kCopiesDropbox / "film.mov");
    ASSERT_GE(copiesBytesRead(), 0);

    const auto before = copiesBytesRead();
    const auto found = CloudRedundantCopies::candidates(context, {CloudIndexedRoot{dropbox, {cloudFile}}});
    const auto read = copiesBytesRead() - before;

    EXPECT_EQ(found.size(), 4u);
    // Five files read whole is 5 x length (plus their edges); hashing the film again for every
    // copy would read 8 x length.
    EXPECT_LT(read, static_cast<std::int64_t>(6 * length));
}

} // namespace
} // namespace corvane
