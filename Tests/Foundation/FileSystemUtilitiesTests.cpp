#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"

#include <algorithm>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <sys/stat.h>

#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
namespace fsu = FileSystemUtilities;

std::int64_t allocated(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return static_cast<std::int64_t>(info.st_blocks) * 512;
}

class WalkTest : public ::testing::Test {
protected:
    // Paths of the listed files relative to the fixture root, in listing order.
    std::vector<std::string> relative(const std::vector<FileMetadata>& files) const {
        std::vector<std::string> names;
        for (const auto& file : files) names.push_back(file.url.lexically_relative(temp.path()).string());
        return names;
    }
    std::vector<std::string> listSorted(const fs::path& start, int depth, std::optional<std::int64_t> budget = {},
                                        const fsu::NameSet& skipped = {}) const {
        auto names = relative(fsu::recursivelyEnumerateFiles(start, depth, nullptr, budget, skipped));
        std::sort(names.begin(), names.end());
        return names;
    }

    testing::TempDir temp;
};

TEST_F(WalkTest, MetadataReadsOneItemWithoutFollowingLinks) {
    const auto file = temp.write("file.bin", std::string(10'000, 'x'));
    const auto folder = temp.mkdir("folder");
    fs::create_symlink(file, temp.path() / "link");

    const auto fileInfo = fsu::metadata(file);
    ASSERT_TRUE(fileInfo);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(fileInfo->url, file);
    EXPECT_FALSE(fileInfo->isDirectory);
    EXPECT_EQ(fileInfo->logicalSize, 10'000);
    EXPECT_EQ(fileInfo->allocatedSize, static_cast<std::int64_t>(info.st_blocks) * 512);
    ASSERT_TRUE(fileInfo->contentModificationDate);
    EXPECT_EQ(unixSeconds(*fileInfo->contentModificationDate), info.st_mtim.tv_sec);
    ASSERT_TRUE(fileInfo->contentAccessDate);
    if (fileInfo->contentCreationDate) {
        EXPECT_LE(unixSeconds(*fileInfo->contentCreationDate), unixSeconds(*fileInfo->contentModificationDate));
    }
    EXPECT_EQ(fileInfo->deviceID, static_cast<std::uint64_t>(info.st_dev));
    EXPECT_EQ(fileInfo->inode, static_cast<std::uint64_t>(info.st_ino));
    EXPECT_EQ(fileInfo->linkCount, 1U);
    // A second name for the same file: same identity, both names count it.
    fs::create_hard_link(file, temp.path() / "second-name.bin");
    const auto secondName = fsu::metadata(temp.path() / "second-name.bin");
    ASSERT_TRUE(secondName);
    EXPECT_EQ(secondName->deviceID, fileInfo->deviceID);
    EXPECT_EQ(secondName->inode, fileInfo->inode);
    EXPECT_EQ(secondName->linkCount, 2U);

    const auto folderInfo = fsu::metadata(folder);
    ASSERT_TRUE(folderInfo);
    EXPECT_TRUE(folderInfo->isDirectory);

    EXPECT_FALSE(fsu::metadata(temp.path() / "link"));
    EXPECT_FALSE(fsu::metadata(temp.path() / "missing"));
}

// root/A, root/S/B, root/S/T/C: the listing depth counts folder levels below the start, the
// measuring depth counts one more because files are measured one level below where they are met.
TEST_F(WalkTest, DepthLimitsOfBothWalks) {
    const auto a = temp.write("A", std::string(5000, 'a'));
    const auto b = temp.write("S/B", std::string(9000, 'b'));
    const auto c = temp.write("S/T/C", std::string(13000, 'c'));
    struct Case {
        int depth;
        std::vector<std::string> listed;
        std::int64_t measured;
    };
    const Case cases[] = {
        {-1, {}, 0},
        {0, {"A"}, 0},
        {1, {"A", "S/B"}, allocated(a)},
        {2, {"A", "S/B", "S/T/C"}, allocated(a) + allocated(b)},
        {3, {"A", "S/B", "S/T/C"}, allocated(a) + allocated(b) + allocated(c)},
        {100, {"A", "S/B", "S/T/C"}, allocated(a) + allocated(b) + allocated(c)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        EXPECT_EQ(listSorted(temp.path(), c.depth), c.listed);
        EXPECT_EQ(fsu::directorySize(temp.path(), c.depth), c.measured);
    }
}

TEST_F(WalkTest, ListingIsDepthFirstWithEachFoldersFilesTogether) {
    temp.write("one/a");
    temp.write("one/b");
    temp.write("one/deeper/c");
    temp.write("two/d");
    temp.write("top");
    const auto names = relative(fsu::recursivelyEnumerateFiles(temp.path(), 10));
    ASSERT_EQ(names.size(), 5u);
    // The files below "one" stand where "one" was met: one contiguous run.
    std::vector<bool> inOne;
    for (const auto& name : names) inOne.push_back(name.rfind("one/", 0) == 0);
    const auto first = std::find(inOne.begin(), inOne.end(), true);
    EXPECT_EQ(std::count(first, first + 3, true), 3) << ::testing::PrintToString(names);
}

TEST_F(WalkTest, AFileAsTheStartingPointIsListedAloneAndMeasuredWhole) {
    const auto file = temp.write("single.txt", "content");
    for (int depth : {0, 1, 5}) {
        std::vector<FileEnumerationProgress> reports;
        const auto files = fsu::recursivelyEnumerateFiles(file, depth, nullptr, std::nullopt, {},
                                                          [&](const FileEnumerationProgress& p) { reports.push_back(p); });
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].url, file);
        EXPECT_EQ(reports, (std::vector<FileEnumerationProgress>{{1, file.string()}}));
        EXPECT_EQ(fsu::directorySize(file, depth), allocated(file));
    }
    EXPECT_TRUE(fsu::recursivelyEnumerateFiles(file, -1).empty());
    EXPECT_EQ(fsu::directorySize(file, -1), 0);
}

TEST_F(WalkTest, BudgetsCountOnlyFiles) {
    for (int i = 0; i < 4; ++i) temp.write("a/f" + std::to_string(i), std::string(6000, 'x'));
    for (int i = 0; i < 6; ++i) temp.write("b/g" + std::to_string(i), std::string(6000, 'x'));
    const auto oneFile = allocated(temp.path() / "a/f0");
    struct Case {
        std::optional<std::int64_t> budget;
        std::size_t listed;
        std::int64_t measured;
    };
    const Case cases[] = {
        {std::nullopt, 10, 10 * oneFile}, {3, 3, 3 * oneFile}, {10, 10, 10 * oneFile},
        {25, 10, 10 * oneFile},           {0, 0, 0},           {-4, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budget ? std::to_string(*c.budget) : "unlimited");
        std::vector<std::int64_t> seen;
        const auto files = fsu::recursivelyEnumerateFiles(temp.path(), 5, nullptr, c.budget, {},
                                                          [&](const FileEnumerationProgress& p) { seen.push_back(p.filesSeen); });
        EXPECT_EQ(files.size(), c.listed);
        std::vector<std::int64_t> expectedSeen(c.listed);
        for (std::size_t i = 0; i < c.listed; ++i) expectedSeen[i] = static_cast<std::int64_t>(i + 1);
        EXPECT_EQ(seen, expectedSeen);
        EXPECT_EQ(fsu::directorySize(temp.path(), 5, nullptr, c.budget), c.measured);
    }
}

TEST_F(WalkTest, SkippedAndHiddenNamesArePrunedAndTheStartsOwnNameIsNot) {
    const auto start = temp.mkdir("node_modules");
    temp.write("node_modules/keep.js", std::string(5000, 'k'));
    temp.write("node_modules/System Volume Information", std::string(5000, 's'));
    temp.write("node_modules/System Volume Information.txt", std::string(5000, 't'));
    temp.write("node_modules/vendor", std::string(5000, 'v'));
    temp.write("node_modules/.hidden", std::string(5000, 'h'));
    temp.write("node_modules/.git/objects/o1", std::string(5000, 'g'));
    temp.write("node_modules/.Spotlight-V100/index", std::string(5000, 'i'));
    temp.write("node_modules/sub/node_modules/dep.js", std::string(5000, 'd'));
    temp.write("node_modules/sub/target/out.o", std::string(5000, 'o'));
    temp.write("node_modules/sub/other/Build", std::string(5000, 'B'));
    temp.write("node_modules/lib/System Volume Information/inside", std::string(5000, 'i'));

    const std::vector<std::string> plain = {"node_modules/System Volume Information.txt", "node_modules/keep.js",
                                            "node_modules/sub/node_modules/dep.js", "node_modules/sub/other/Build",
                                            "node_modules/sub/target/out.o", "node_modules/vendor"};
    EXPECT_EQ(listSorted(start, 10), plain);
    const std::vector<std::string> highVolume = {"node_modules/System Volume Information.txt", "node_modules/keep.js"};
    EXPECT_EQ(listSorted(start, 10, std::nullopt, fsu::highVolumeSkippedDirectoryNames()), highVolume);
    EXPECT_EQ(listSorted(start, 10, std::nullopt, {"keep.js"}).size(), plain.size() - 1);

    const auto unit = allocated(start / "keep.js");
    EXPECT_EQ(fsu::directorySize(start, 10), 6 * unit);
    EXPECT_EQ(fsu::directorySize(start, 10, nullptr, std::nullopt, fsu::highVolumeSkippedDirectoryNames()), 2 * unit);
}

TEST_F(WalkTest, SymbolicLinksAreNeitherListedNorFollowedNorMeasured) {
    testing::TempDir outside;
    const auto target = outside.write("big/payload", std::string(200'000, 'p'));
    const auto own = temp.write("tree/own", std::string(5000, 'o'));
    fs::create_symlink(target, temp.path() / "tree/file-link");
    fs::create_directory_symlink(outside.path() / "big", temp.path() / "tree/folder-link");
    fs::create_symlink(temp.path() / "missing", temp.path() / "tree/dangling");

    EXPECT_EQ(listSorted(temp.path() / "tree", 10), std::vector<std::string>{"tree/own"});
    EXPECT_EQ(fsu::directorySize(temp.path() / "tree", 10), allocated(own));

    fs::create_directory_symlink(temp.path() / "tree", temp.path() / "start-link");
    EXPECT_TRUE(fsu::recursivelyEnumerateFiles(temp.path() / "start-link", 10).empty());
    EXPECT_EQ(fsu::directorySize(temp.path() / "start-link", 10), 0);
    EXPECT_EQ(fs::file_size(target), 200'000u); // the target is untouched
}

TEST_F(WalkTest, CancellationEndsTheWalkWithWhatWasGathered) {
    for (int i = 0; i < 10; ++i) temp.write("f" + std::to_string(i), "x");

    ScanCancellationToken cancelled;
    cancelled.cancel();
    EXPECT_TRUE(fsu::recursivelyEnumerateFiles(temp.path(), 3, &cancelled).empty());
    EXPECT_EQ(fsu::directorySize(temp.path(), 3, &cancelled), 0);

    ScanCancellationToken token;
    const auto files = fsu::recursivelyEnumerateFiles(temp.path(), 3, &token, std::nullopt, {},
                                                      [&](const FileEnumerationProgress& p) {
                                                          if (p.filesSeen == 4) token.cancel();
                                                      });
    EXPECT_EQ(files.size(), 4u);
}

// A paused walk blocks at its next check; cancelling releases it and it returns what it had.
TEST_F(WalkTest, PausedWalkWaitsUntilCancelled) {
    for (int i = 0; i < 10; ++i) temp.write("f" + std::to_string(i), "x");
    ScanCancellationToken token;
    std::promise<void> pausedAfterTwo;
    std::thread canceller([&] {
        pausedAfterTwo.get_future().wait();
        token.cancel();
    });
    const auto files = fsu::recursivelyEnumerateFiles(temp.path(), 3, &token, std::nullopt, {},
                                                      [&](const FileEnumerationProgress& p) {
                                                          if (p.filesSeen == 2) {
                                                              token.pause();
                                                              pausedAfterTwo.set_value();
                                                          }
                                                      });
    canceller.join();
    EXPECT_EQ(files.size(), 2u);
}

std::string referenceDigest(const std::string& content) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(content.data()), content.size(), digest);
    std::string hex;
    char piece[3];
    for (unsigned char byte : digest) {
        std::snprintf(piece, sizeof piece, "%02x", byte);
        hex += piece;
    }
    return hex;
}

TEST_F(WalkTest, Sha256OfWholeFilesOnly) {
    std::string large(3 * 1'048'576 + 7, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 131) % 251);
    struct Case {
        const char* name;
        std::string content;
        std::string digest;
    };
    const Case cases[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"exactly one chunk", std::string(1'048'576, 'z'), referenceDigest(std::string(1'048'576, 'z'))},
        {"several chunks", large, referenceDigest(large)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fsu::sha256Hex(temp.write(c.name, c.content)), c.digest);
    }

    ScanCancellationToken cancelled;
    cancelled.cancel();
    EXPECT_EQ(fsu::sha256Hex(temp.path() / "abc", &cancelled), std::nullopt);
    EXPECT_EQ(fsu::sha256Hex(temp.path() / "missing"), std::nullopt);
    EXPECT_EQ(fsu::sha256Hex(temp.path()), std::nullopt);
    ASSERT_EQ(::mkfifo((temp.path() / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(fsu::sha256Hex(temp.path() / "pipe"), std::nullopt); // not a hang waiting for a writer
    // Opens as a regular file, then fails on the first read: no digest (not the empty digest).
    EXPECT_EQ(fsu::sha256Hex("/proc/self/mem"), std::nullopt);
}

TEST(FileSystemPaths, StandardizedPath) {
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/"},           {"/a/b/", "/a/b"},     {"//a///b", "/a/b"},      {"/a/./b/.", "/a/b"},
        {"/a/b/../c", "/a/c"}, {"/a/../../b", "/b"}, {"/..", "/"},            {"/Users/ann/../bob/x", "/Users/bob/x"},
        {"/A/b", "/A/b"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(fsu::standardizedPath(input).string(), expected) << input;
    EXPECT_EQ(fsu::standardizedPath("rel/x"), fsu::standardizedPath(fs::current_path() / "rel/x"));
}

TEST(FileSystemPaths, HomeRelativeForms) {
    const std::pair<const char*, const char*> cases[] = {
        {"/Users/ann", "~"},
        {"/Users/ann/", "~"},
        {"/Users/ann/Documents/a.txt", "~/Documents/a.txt"},
        {"/Users/anna/notes", "/Users/anna/notes"},
        {"/Users/ann/../bob/x", "/Users/bob/x"},
        {"/Users/ann/./Library//Caches/", "~/Library/Caches"},
        {"/Users/Ann/x", "/Users/Ann/x"},
        {"/tmp", "/tmp"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(fsu::pathRelativeToHome(input, "/Users/ann"), expected) << input;
        EXPECT_EQ(fsu::pathRelativeToHome(input, "/Users/ann/"), expected) << input;
    }

    const std::pair<const char*, const char*> expansions[] = {
        {"~", "/home/ann"},
        {"~/", "/home/ann/"},
        {"~/Library/Caches", "/home/ann/Library/Caches"},
        {"~//etc/passwd", "/home/ann//etc/passwd"},
        {"/etc/hosts", "/etc/hosts"},
        {"~bob/x", "~bob/x"},
    };
    for (const auto& [input, expected] : expansions) {
        EXPECT_EQ(fsu::expandingHomeRelativePath(input, "/home/ann").string(), expected) << input;
    }
    EXPECT_TRUE(fsu::isContained(fsu::expandingHomeRelativePath("~//etc/passwd", "/home/ann"), "/home/ann"));
    // Round trip.
    EXPECT_EQ(fsu::pathRelativeToHome(fsu::expandingHomeRelativePath("~/a/b", "/home/ann"), "/home/ann"), "~/a/b");
}

TEST(FileSystemPaths, NumberedNamesKeepTheExtension) {
    struct Case { const char* preferred; long number; const char* name; };
    const Case cases[] = {
        {"Report.pdf", 1, "Report.pdf"},  {"Report.pdf", 2, "Report 2.pdf"}, {"archive.tar.gz", 3, "archive.tar 3.gz"},
        {"README", 2, "README 2"},        {".bashrc", 2, ".bashrc 2"},       {"trailing.", 2, "trailing. 2"},
    };
    for (const auto& c : cases) EXPECT_EQ(fsu::numberedName(c.preferred, c.number), c.name) << c.preferred << " " << c.number;
}

TEST(FileSystemPaths, SafetyTests) {
    struct Case {
        const char* path;
        bool critical;
    };
    const Case critical[] = {
        {"/System", true},
        {"/System/Library/Fonts", true},
        {"/SystemData", false},
        {"/system/Library", false},
        {"/usr/bin/true", true},
        {"/usr/local/bin/tool", false},
        {"/usr/lib", false},
        {"/bin", true},
        {"/sbin/init", true},
        {"/usr/sbin", true},
        {"/private/var/db/x", true},
        {"/Library/Apple/x", true},
        {"/Library/Application Support", false},
        {"/Applications/System Settings.app/Contents", true},
        {"/Applications/System Settings.application", false},
        {"/home/ann/../../usr/bin/ls", true},
        {"/", false},
    };
    for (const auto& c : critical) {
        EXPECT_EQ(fsu::isInSystemCriticalPath(c.path, "/Users/ann", HomeLayoutKind::macOS), c.critical) << c.path;
    }

    const Case unsafeRoots[] = {
        {"/", true},           {"/Users/", true},          {"/Volumes", true},      {"/Users/ann/Desktop", false},
        {"/Volumes/Backup", false}, {"/Users/ann", true},  {"/Users/ann/", true},   {"/Users/ann/..", true},
        {"/home", true},       {"/media", true},           {"/mnt", true},          {"/run/media", true},
        {"/home/bob", false},  {"/Users/anna", false},     {"//", true},
    };
    for (const auto& c : unsafeRoots) EXPECT_EQ(fsu::isUnsafeFileActionRoot(c.path, "/Users/ann"), c.critical) << c.path;

    // The freedesktop layout keeps the Mac places and adds the Linux system roots and other
    // users' homes; the user's own home (also /root when it is theirs) and removable volumes stay open.
    struct LinuxCase {
        const char* path;
        const char* home;
        bool critical;
    };
    const LinuxCase linuxCritical[] = {
        {"/etc", "/home/ann", true},           {"/etc/passwd", "/home/ann", true},   {"/etcetera", "/home/ann", false},
        {"/usr/lib/x", "/home/ann", true},     {"/usr/local/bin/tool", "/home/ann", true},
        {"/lib64/ld.so", "/home/ann", true},   {"/boot/vmlinuz", "/home/ann", true}, {"/var/lib/dpkg", "/home/ann", true},
        {"/var/cache/apt", "/home/ann", false}, {"/var/log/syslog", "/home/ann", false},
        {"/proc/1", "/home/ann", true},        {"/sys", "/home/ann", true},          {"/dev/sda", "/home/ann", true},
        {"/run/user/1000", "/home/ann", true}, {"/run/media/ann/USB/.Trash-1000", "/home/ann", false},
        {"/snap/core", "/home/ann", true},     {"/opt/app", "/home/ann", true},      {"/System/Library", "/home/ann", true},
        {"/root/.bashrc", "/home/ann", true},  {"/root/.cache/x", "/root", false},   {"/root", "/root", false},
        {"/home/bob", "/home/ann", true},      {"/home/bob/Documents", "/home/ann", true},
        {"/home/ann/Documents", "/home/ann", false}, {"/home/anna/x", "/home/ann", true},
        {"/var/home/bob/x", "/var/home/ann", true},  {"/var/home/ann/x", "/var/home/ann", false},
        {"/home/ann/../bob/x", "/home/ann", true},   {"/tmp/x", "/home/ann", false},
        {"/home/team/ann/x", "/home/team/ann", false}, {"/home/team/bob/x", "/home/team/ann", false},
        {"/home", "/home/ann", false},         {"/media/ann/USB", "/home/ann", false},
    };
    for (const auto& c : linuxCritical) {
        EXPECT_EQ(fsu::isInSystemCriticalPath(c.path, c.home, HomeLayoutKind::freedesktop), c.critical)
            << c.path << " for " << c.home;
    }

    struct Containment {
        const char* item;
        const char* folder;
        bool contained;
    };
    const Containment containment[] = {
        {"/a/bc", "/a/b", false}, {"/a/b", "/a/b", true}, {"/a/b/c", "/a/b/", true}, {"/a/b/../c", "/a/b", false},
        {"/a", "/", true},        {"/", "/", true},       {"/a/B", "/a/b", false},
    };
    for (const auto& c : containment) EXPECT_EQ(fsu::isContained(c.item, c.folder), c.contained) << c.item << " in " << c.folder;
}

TEST_F(WalkTest, SymbolicLinkTestAndExistingURLs) {
    const auto file = temp.write("file");
    fs::create_symlink(file, temp.path() / "link");
    fs::create_symlink(temp.path() / "missing", temp.path() / "dangling");
    EXPECT_TRUE(fsu::isSymbolicLink(temp.path() / "link"));
    EXPECT_TRUE(fsu::isSymbolicLink(temp.path() / "dangling"));
    EXPECT_FALSE(fsu::isSymbolicLink(file));
    EXPECT_FALSE(fsu::isSymbolicLink(temp.path() / "missing"));

    const std::vector<fs::path> given = {temp.path() / "missing", temp.path() / "link", file, temp.path() / "dangling",
                                         temp.path()};
    EXPECT_EQ(fsu::existingURLs(given), (std::vector<fs::path>{temp.path() / "link", file, temp.path()}));
}

} // namespace
} // namespace corvane
