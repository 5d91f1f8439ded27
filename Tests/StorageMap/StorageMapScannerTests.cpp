#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/StorageMap/SquarifiedTreemapLayout.hpp"
#include "CorvaneCore/StorageMap/StorageMapScanner.hpp"
#include "StorageMapTestSupport.hpp"
#include "Support/NestedFolders.hpp"
#include "Support/TempDir.hpp"
#include "Support/Unprivileged.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using namespace storagemaptest;

// du's figures for one folder, staying on its file system: blocks (-B1) and lengths (-b). With
// `eachFolderOnce` the folder is named twice, which makes du remember every folder it reads, so a
// folder met again is skipped whole (and so is the second name).
struct DuFigures {
    std::int64_t allocated = -1;
    std::int64_t apparent = -1;
};

DuFigures duFigures(const fs::path& root, bool eachFolderOnce = false) {
    DuFigures figures;
    for (const bool apparent : {false, true}) {
        std::vector<std::string> arguments{"-x", "-s", apparent ? "-b" : "-B1", root.string()};
        if (eachFolderOnce) arguments.push_back(root.string());
        const auto du = ProcessRunner().run("/usr/bin/du", arguments, 30.0);
        if (du.terminationStatus != 0) return {};
        (apparent ? figures.apparent : figures.allocated) = std::stoll(du.standardOutput);
    }
    return figures;
}

// Runs `body` in a child process with a mount namespace of its own, after bind-mounting each
// source folder onto its target there, so the mounts vanish with the child and never reach the
// machine. Gives the body's text, or "refused: <why>" when this machine lets no test mount.
std::string inOwnMountNamespace(const std::vector<std::pair<fs::path, fs::path>>& binds,
                                const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "refused: no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "refused: no fork";
    if (child == 0) {
        ::close(pipeEnds[0]);
        const auto finish = [&](const std::string& text) {
            (void)!::write(pipeEnds[1], text.data(), text.size());
            ::_exit(0);
        };
        const auto refused = [&](const char* step) { finish(std::string("refused: ") + step + ": " + std::strerror(errno)); };
        if (::unshare(CLONE_NEWNS) != 0) {
            // Without the privilege, a user namespace of our own may still allow it.
            const uid_t uid = ::getuid();
            const gid_t gid = ::getgid();
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) refused("unshare");
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        // Private first, or a mount could travel back to the machine's own namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) refused("private mounts");
        for (const auto& [source, target] : binds) {
            if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) refused("bind mount");
        }
        finish(body());
    }
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    pollfd wait{pipeEnds[0], POLLIN, 0};
    // A guard against a child that hangs: the test fails instead of waiting for ever.
    while (::poll(&wait, 1, 120'000) > 0) {
        const ssize_t count = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (count <= 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(pipeEnds[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return text;
}

// What `du -s -B1` says of a folder (on its own file system, as the map stays on it).
std::int64_t duBytes(const std::filesystem::path& folder) {
    const auto du = ProcessRunner().run("/usr/bin/du", {"-x", "-B1", "-s", folder.string()}, 30.0);
    EXPECT_EQ(du.terminationStatus, 0) << du.standardError;
    return du.terminationStatus == 0 ? std::stoll(du.standardOutput) : -1;
}

class StorageMapScannerTest : public ::testing::Test {
protected:
    ScanContext context() const {
        ScanContext scan;
        scan.homeDirectory = temp.path();
        scan.systemRoot = temp.path() / "system";
        return scan;
    }

    testing::TempDir temp;
};

TEST_F(StorageMapScannerTest, AFileAsRootGivesOneCandidateWithTheFileReason) {
    allocateFile(temp / "movie.mov", 1 << 20);
    const auto result = StorageMapScanner(2).scan(context(), temp / "movie.mov");
    EXPECT_TRUE(result.issues.empty());
    ASSERT_EQ(result.candidates.size(), 1U);
    const ScanCandidate& candidate = result.candidates.front();
    EXPECT_EQ(candidate.module, CorvaneModule::storageMap);
    EXPECT_EQ(candidate.kind, CandidateKind::storageNode);
    EXPECT_EQ(candidate.displayName, "movie.mov");
    EXPECT_EQ(candidate.path, "~/movie.mov");
    EXPECT_EQ(candidate.sizeBytes, allocatedOf(temp / "movie.mov"));
    EXPECT_EQ(candidate.safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(candidate.behavior, RemovalBehavior::revealOnly);
    EXPECT_EQ(candidate.reason, "Storage Map preview file. Reveal and confirm from the map before removal.");
    const Metadata expected = {
        {"isDirectory", "false"},       {"childCount", "0"},           {"selectable", "true"},
        {"visualMapEligible", "true"},  {"listModeEligible", "true"},  {"storageMapPreview", "true"},
        {"selectionRequired", "true"},  {"directCleanupCandidate", "false"}, {"requiresFinalReview", "true"},
        {"reviewActions", "revealInFinder,getInfo,quickLook"},
    };
    EXPECT_EQ(candidate.metadata, expected);
}

TEST_F(StorageMapScannerTest, RootsThatGiveNoTreeBecomeOneIssue) {
    fs::create_directory(temp / "real");
    fs::create_directory_symlink(temp / "real", temp / "link");
    auto cancelled = context();
    cancelled.cancellationToken = std::make_shared<ScanCancellationToken>();
    cancelled.cancellationToken->cancel();
    struct Case {
        const char* name;
        fs::path root;
        ScanContext context;
    };
    const std::vector<Case> cases = {
        {"missing", "/x-storage-map-missing/x", context()},
        {"symbolic link", temp / "link", context()},
        {"cancelled before the root was read", temp / "real", cancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(StorageMapScanner(2).buildTree(c.root, c.context, 4));
        const auto result = StorageMapScanner(2).scan(c.context, c.root);
        EXPECT_TRUE(result.candidates.empty());
        ASSERT_EQ(result.issues.size(), 1U);
        EXPECT_EQ(result.issues[0].module, CorvaneModule::storageMap);
        EXPECT_EQ(result.issues[0].message, "Storage Map could not read " + c.root.string() + ".");
        EXPECT_EQ(result.issues[0].recovery, "Grant Full Disk Access or choose a folder you can read.");
    }
}

// Six folders of 200 files of one to three blocks and a smaller seventh: each folder built lists
// 150 entries and keeps the 100 largest; the budget of 900 runs out in the sixth folder (143
// entries listed) and the seventh is never built, yet every size counts all the files.
TEST_F(StorageMapScannerTest, BudgetBoundsTheTreeButNeverTheSizes) {
    const fs::path root = temp / "root";
    std::map<std::string, std::int64_t> folderContents;
    for (const char* name : {"f1", "f2", "f3", "f4", "f5", "f6"}) {
        for (int i = 0; i < 200; ++i) {
            const fs::path path = root / name / ("item" + std::to_string(1000 + i));
            // Three sizes, so the kept hundred are the largest and ties go by name.
            allocateFile(path, 4096 * (1 + i % 3));
            folderContents[name] += allocatedOf(path);
        }
    }
    allocateFile(root / "f7/only.bin", 4096);
    folderContents["f7"] = allocatedOf(root / "f7/only.bin");
    const auto tree = StorageMapScanner(4).buildTree(root, context(), 4);
    ASSERT_TRUE(tree);
    EXPECT_LE(nodeCount(*tree), 900U);
    EXPECT_EQ(nodeCount(*tree), 1U + 6U + 600U);
    // Each folder measures its files and its own blocks, as du does.
    std::int64_t everything = allocatedOf(root);
    for (auto& [name, contents] : folderContents) {
        contents += allocatedOf(root / name);
        everything += contents;
    }
    EXPECT_EQ(tree->sizeBytes, everything);
    ASSERT_EQ(tree->children.size(), 6U);
    EXPECT_EQ(childNamed(*tree, "f7"), nullptr); // no budget left
    for (const auto& folderNode : tree->children) {
        SCOPED_TRACE(folderNode.name);
        EXPECT_EQ(folderNode.sizeBytes, folderContents[folderNode.name]);
        ASSERT_EQ(folderNode.children.size(), 100U); // f6 built 143 of its entries, still 100 kept
        for (std::size_t i = 1; i < folderNode.children.size(); ++i) {
            const auto& before = folderNode.children[i - 1];
            const auto& after = folderNode.children[i];
            EXPECT_TRUE(before.sizeBytes > after.sizeBytes ||
                        (before.sizeBytes == after.sizeBytes && before.name < after.name));
        }
        // Every 3-block file (66 of them) is kept, then the 2-block ones by name.
        EXPECT_EQ(folderNode.children[65].sizeBytes, 3 * 4096);
        EXPECT_EQ(folderNode.children[66].sizeBytes, 2 * 4096);
        EXPECT_EQ(folderNode.children[66].name, "item1001");
    }
}

TEST_F(StorageMapScannerTest, DeepContentCountsInEveryAncestorAndDeeperLevelsAreNotKept) {
    const fs::path root = temp / "root";
    const fs::path deep = root / "a/b/c/d/e/f/video.bin";
    allocateFile(deep, 50'000'000);
    allocateFile(root / "small.txt", 4096);
    const auto tree = StorageMapScanner(3).buildTree(root, context(), 4);
    ASSERT_TRUE(tree);
    const std::int64_t video = allocatedOf(deep);
    ASSERT_GE(video, 50'000'000);
    const StorageNode* node = &*tree;
    for (const char* name : {"a", "b", "c", "d"}) {
        EXPECT_GE(node->sizeBytes, video) << node->path;
        node = childNamed(*node, name);
        ASSERT_NE(node, nullptr) << name;
    }
    // "d" is four levels down: a leaf that still carries everything below it, folders included.
    EXPECT_TRUE(node->isDirectory);
    EXPECT_TRUE(node->children.empty());
    EXPECT_EQ(node->sizeBytes, duBytes(root / "a/b/c/d"));
    EXPECT_EQ(node->sizeBytes, video + allocatedOf(root / "a/b/c/d") + allocatedOf(root / "a/b/c/d/e") +
                                   allocatedOf(root / "a/b/c/d/e/f"));
    EXPECT_EQ(tree->sizeBytes, duBytes(root));
    EXPECT_EQ(node->path, (root / "a/b/c/d").string());
}

// Its node is the name that sorts first; each folder holding a name counts it once, as du -s of
// that folder does.
TEST_F(StorageMapScannerTest, AFileWithSeveralNamesCountsOnceAtTheNameThatSortsFirst) {
    const fs::path root = temp / "root";
    allocateFile(root / "b/original.bin", 4 << 20);
    fs::create_directories(root / "a");
    fs::create_hard_link(root / "b/original.bin", root / "a/second.bin");
    fs::create_hard_link(root / "b/original.bin", root / "b/third.bin");
    const std::int64_t once = allocatedOf(root / "b/original.bin");

    const auto measured = StorageMapScanner(2).measureTree(root, context(), 4);
    ASSERT_TRUE(measured.root);
    const StorageNode& tree = *measured.root;
    const StorageNode* a = childNamed(tree, "a");
    const StorageNode* b = childNamed(tree, "b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->sizeBytes, once + allocatedOf(root / "a"));
    EXPECT_EQ(childNamed(*a, "second.bin")->sizeBytes, once);
    EXPECT_EQ(b->sizeBytes, once + allocatedOf(root / "b"));
    EXPECT_EQ(childNamed(*b, "original.bin")->sizeBytes, 0);
    EXPECT_EQ(childNamed(*b, "third.bin")->sizeBytes, 0);
    for (const auto& [node, folder] : {std::pair{&tree, root}, {a, root / "a"}, {b, root / "b"}}) {
        EXPECT_EQ(node->sizeBytes, duBytes(folder)) << folder;
    }
    EXPECT_EQ(tree.sizeBytes, once + allocatedOf(root) + allocatedOf(root / "a") + allocatedOf(root / "b"));
    EXPECT_EQ(measured.totals.fileCount, 1);
    EXPECT_EQ(measured.totals.folderCount, 3);
    EXPECT_EQ(measured.totals.allocatedBytes, once + allocatedOf(root) + allocatedOf(root / "a") + allocatedOf(root / "b"));
}

TEST_F(StorageMapScannerTest, HiddenAndHighVolumeNamesAppearNowhereAndAddNothing) {
    const fs::path root = temp / "root";
    allocateFile(root / "kept.bin", 8192);
    allocateFile(root / ".cache/big.bin", 1 << 20);
    allocateFile(root / "project/node_modules/dep.bin", 1 << 20);
    allocateFile(root / "project/DerivedData", 1 << 20); // by name alone, files too
    allocateFile(root / "project/src.c", 4096);
    const auto tree = StorageMapScanner(2).buildTree(root, context(), 4);
    ASSERT_TRUE(tree);
    EXPECT_EQ(childNamed(*tree, ".cache"), nullptr);
    const StorageNode* project = childNamed(*tree, "project");
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(project->children.size(), 1U);
    EXPECT_EQ(project->children[0].name, "src.c");
    EXPECT_EQ(project->sizeBytes, allocatedOf(root / "project") + allocatedOf(root / "project/src.c"));
    EXPECT_EQ(tree->sizeBytes, allocatedOf(root) + allocatedOf(root / "kept.bin") + project->sizeBytes);
}

// A Linux home keeps most of its bytes in dot-folders: under the freedesktop layout everything
// counts, and the totals are du's.
TEST_F(StorageMapScannerTest, TheFreedesktopLayoutCountsEverythingLikeDu) {
    const fs::path root = temp / "home";
    allocateFile(root / "kept.bin", 8192);
    allocateFile(root / ".cache/mozilla/big.bin", 1 << 20);
    allocateFile(root / ".local/share/app/data.bin", 65536);
    allocateFile(root / "project/node_modules/dep.bin", 1 << 20);
    allocateFile(root / "project/.git/objects/pack.bin", 262144);
    auto scan = context();
    scan.homeLayout = HomeLayout::freedesktop(root, {});
    const auto measured = StorageMapScanner(2).measureTree(root, scan, 4);
    ASSERT_TRUE(measured.root);
    const StorageNode* cache = childNamed(*measured.root, ".cache");
    ASSERT_NE(cache, nullptr);
    EXPECT_GE(cache->sizeBytes, allocatedOf(root / ".cache/mozilla/big.bin"));
    ASSERT_NE(childNamed(*measured.root, "project"), nullptr);
    EXPECT_NE(childNamed(*childNamed(*measured.root, "project"), "node_modules"), nullptr);

    const auto du = ProcessRunner().run("/usr/bin/du", {"-x", "-B1", "-s", root.string()}, 30.0);
    ASSERT_EQ(du.terminationStatus, 0) << du.standardError;
    EXPECT_EQ(measured.totals.allocatedBytes, std::stoll(du.standardOutput));

    // The layout as named leaves the dot-folders and dependency folders out.
    scan.homeLayout = HomeLayout::macOS();
    const auto named = StorageMapScanner(2).measureTree(root, scan, 4);
    ASSERT_TRUE(named.root);
    EXPECT_EQ(childNamed(*named.root, ".cache"), nullptr);
    EXPECT_LT(named.totals.allocatedBytes, measured.totals.allocatedBytes);
}

// A folder of a few thousand files keeps 100 of them in the tree: its treemap's tiles and "Other"
// add up to what du says of the folder, each tile's share is of the folder, and the folder's
// candidate counts every entry it holds.
TEST_F(StorageMapScannerTest, AFolderOfThousandsOfFilesAddsUpToDuInItsTilesAndOther) {
    const fs::path root = temp / "home";
    const fs::path photos = root / "Pictures";
    for (int i = 0; i < 3000; ++i) allocateFile(photos / ("IMG_" + std::to_string(10000 + i) + ".jpg"), 4096);
    allocateFile(photos / "panorama.jpg", 1 << 20);
    fs::create_directories(photos / "Albums");
    auto scan = context();
    scan.homeLayout = HomeLayout::freedesktop(root, {});
    const auto measured = StorageMapScanner(2).measureTree(root, scan, 4);
    ASSERT_TRUE(measured.root);
    const StorageNode* folderNode = childNamed(*measured.root, "Pictures");
    ASSERT_NE(folderNode, nullptr);
    EXPECT_EQ(folderNode->children.size(), 100U);
    EXPECT_EQ(folderNode->entries(), 3002);

    const std::int64_t duBytes = duFigures(photos).allocated;
    ASSERT_GT(duBytes, 0);
    EXPECT_EQ(folderNode->sizeBytes, duBytes);

    const auto tiles = SquarifiedTreemapLayout(SquarifiedTreemapLayout::Options{0.01, 48}).unitTiles(*folderNode);
    std::int64_t tiled = 0;
    const StorageMapTile* other = nullptr;
    for (const auto& tile : tiles) {
        tiled += tile.sizeBytes;
        EXPECT_DOUBLE_EQ(tile.fraction, static_cast<double>(tile.sizeBytes) / static_cast<double>(duBytes)) << tile.displayName;
        if (tile.isAggregate) other = &tile;
    }
    EXPECT_EQ(tiled, duBytes);
    ASSERT_NE(other, nullptr);
    // The panorama is the one child above 1 % of the folder; everything else is "Other".
    EXPECT_EQ(tiles.size(), 2U);
    EXPECT_EQ(other->aggregatedChildCount, 3001);
    EXPECT_EQ(other->sizeBytes, duBytes - allocatedOf(photos / "panorama.jpg"));

    const auto candidates = StorageMapScanner::previewCandidates(*measured.root, root);
    const auto pictures = std::find_if(candidates.begin(), candidates.end(),
                                       [](const ScanCandidate& candidate) { return candidate.path == "~/Pictures"; });
    ASSERT_NE(pictures, candidates.end());
    EXPECT_EQ(pictures->metadata.at("childCount"), "3002");
}

// Every folder node is what du -s -B1 says of that folder: folders' own blocks (large for a folder
// of many entries) count, and so does a hard-linked file in each folder holding a name of it.
TEST_F(StorageMapScannerTest, EveryFolderNodeIsWhatDuSaysOfThatFolder) {
    const fs::path root = temp / "home";
    for (int i = 0; i < 400; ++i) allocateFile(root / "project/node_modules/pkg" / ("module-with-a-long-name-" + std::to_string(i) + ".js"), 100);
    for (int i = 0; i < 30; ++i) allocateFile(root / "project/node_modules" / ("dep" + std::to_string(i)) / "index.js", 5000);
    allocateFile(root / ".cache/thumbs/big.bin", 1 << 20);
    allocateFile(root / "Documents/report.pdf", 3 << 20);
    fs::create_directories(root / "Archive/2026");
    fs::create_hard_link(root / "Documents/report.pdf", root / "Archive/2026/report.pdf");
    fs::create_hard_link(root / "Documents/report.pdf", root / "Archive/2026/report-copy.pdf");
    allocateFile(root / "Archive/old.zip", 200'000);
    auto scan = context();
    scan.homeLayout = HomeLayout::freedesktop(root, {});
    const auto measured = StorageMapScanner(3).measureTree(root, scan, 4);
    ASSERT_TRUE(measured.root);
    std::size_t folders = 0;
    const std::function<void(const StorageNode&)> check = [&](const StorageNode& node) {
        if (!node.isDirectory) return;
        ++folders;
        EXPECT_EQ(node.sizeBytes, duBytes(node.path)) << node.path;
        for (const auto& child : node.children) check(child);
    };
    check(*measured.root);
    EXPECT_GE(folders, 10U);
    EXPECT_EQ(measured.root->sizeBytes, measured.totals.allocatedBytes);
}

// A symbolic link is never followed, but its own entry takes room: its target's length, and
// blocks once that is long. The totals are du's, whatever the link points at.
TEST_F(StorageMapScannerTest, SymbolicLinksCountTheirOwnSizeLikeDu) {
    const fs::path root = temp / "home";
    allocateFile(root / "kept.bin", 8192);
    fs::create_directories(root / "folder");
    fs::create_symlink("kept.bin", root / "short");
    fs::create_symlink(std::string(300, 'x'), root / "dangling-and-long");
    fs::create_symlink(root / "folder", root / "folder/back-to-itself");
    fs::create_directories(root / ".config");
    fs::create_symlink("../kept.bin", root / ".config/hidden");
    auto scan = context();
    scan.homeLayout = HomeLayout::freedesktop(root, {});
    const auto measured = StorageMapScanner(2).measureTree(root, scan, 4);
    ASSERT_TRUE(measured.root);
    const DuFigures du = duFigures(root);
    ASSERT_GE(du.allocated, 0);
    EXPECT_EQ(measured.totals.allocatedBytes, du.allocated);
    EXPECT_EQ(measured.totals.apparentBytes, du.apparent);
    EXPECT_EQ(measured.totals.fileCount, 1);
    const StorageNode* folder = childNamed(*measured.root, "folder");
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->children.empty()); // a link is no node of its own
}

// A folder bind-mounted beside itself, and the root bind-mounted below itself, are each read
// once, where name order meets them first: the totals are du's when du counts each folder once,
// and the tree is the same whatever the thread count.
TEST_F(StorageMapScannerTest, AFolderMountedAgainInsideTheTreeCountsOnce) {
    const fs::path root = temp / "root";
    allocateFile(root / "a/x/data.bin", 65536);
    fs::create_symlink(std::string(200, 'y'), root / "a/link");
    fs::create_directories(root / "b");
    fs::create_directories(root / "c/loop");
    const std::string report = inOwnMountNamespace({{root / "a", root / "b"}, {root, root / "c/loop"}}, [&] {
        std::ostringstream out;
        const auto one = StorageMapScanner(1).measureTree(root, context(), 8);
        const auto eight = StorageMapScanner(8).measureTree(root, context(), 8);
        const DuFigures du = duFigures(root, true);
        if (!one.root || !eight.root) return std::string("no tree");
        std::string names;
        for (const auto& child : one.root->children) names += child.name + ",";
        const StorageNode* c = childNamed(*one.root, "c");
        out << one.totals.allocatedBytes << ' ' << one.totals.apparentBytes << ' ' << one.totals.folderCount << ' '
            << du.allocated << ' ' << du.apparent << ' ' << names << ' ' << (c ? c->children.size() : 99) << ' '
            << (withoutIDs(*one.root) == withoutIDs(*eight.root) && one.totals == eight.totals);
        return out.str();
    });
    if (report.starts_with("refused: ")) GTEST_SKIP() << "this machine lets no test mount a folder (" << report << ")";
    std::istringstream in(report);
    std::int64_t allocated = 0, apparent = 0, folders = 0, duAllocated = 0, duApparent = 0;
    std::string names;
    std::size_t cChildren = 0;
    bool sameWhateverTheThreads = false;
    ASSERT_TRUE(in >> allocated >> apparent >> folders >> duAllocated >> duApparent >> names >> cChildren >>
                sameWhateverTheThreads)
        << report;
    EXPECT_EQ(allocated, duAllocated);
    EXPECT_EQ(apparent, duApparent);
    EXPECT_EQ(folders, 4); // root, a, a/x, c
    EXPECT_EQ(names, "a,c,");
    EXPECT_EQ(cChildren, 0u); // the loop back to the root is left out
    EXPECT_TRUE(sameWhateverTheThreads);
}

TEST_F(StorageMapScannerTest, TheTreeIsTheSameWhateverTheThreadCount) {
    const fs::path root = temp / "root";
    for (int top = 0; top < 6; ++top) {
        for (int middle = 0; middle < 5; ++middle) {
            for (int leaf = 0; leaf < 7; ++leaf) {
                const auto path = root / ("t" + std::to_string(top)) / ("m" + std::to_string(middle)) /
                                  ("l" + std::to_string(leaf)) / "x.bin";
                allocateFile(path, 4096 * ((top * 7 + middle * 3 + leaf) % 5 + 1));
            }
        }
        allocateFile(root / ("file" + std::to_string(top)), 4096 * (top % 2 + 1)); // ties between files and folders
    }
    const auto one = StorageMapScanner(1).buildTree(root, context(), 4);
    const auto eight = StorageMapScanner(8).buildTree(root, context(), 4);
    ASSERT_TRUE(one && eight);
    EXPECT_NE(one->id, eight->id);
    EXPECT_EQ(withoutIDs(*one), withoutIDs(*eight));
}

// A paused build waits at its first check; resumed it builds the whole tree, cancelled while it
// waits it gives none.
TEST_F(StorageMapScannerTest, APausedBuildWaitsForResumeOrCancel) {
    allocateFile(temp / "root/a/x.bin", 8192);
    for (const bool resume : {true, false}) {
        SCOPED_TRACE(resume ? "resumed" : "cancelled");
        auto paused = context();
        paused.cancellationToken = std::make_shared<ScanCancellationToken>();
        paused.cancellationToken->pause();
        auto build = std::async(std::launch::async, [&] { return StorageMapScanner(2).buildTree(temp / "root", paused, 4); });
        if (resume) {
            paused.cancellationToken->resume();
        } else {
            paused.cancellationToken->cancel();
        }
        const auto tree = build.get();
        EXPECT_EQ(tree.has_value(), resume);
        if (tree) {
            EXPECT_EQ(nodeCount(*tree), 3U);
        }
    }
}

TEST_F(StorageMapScannerTest, FoldersThatCannotBeListedKeepTheirOwnSize) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    const fs::path root = temp / "root";
    allocateFile(root / "locked/inside.bin", 1 << 20);
    fs::permissions(root / "locked", fs::perms::none);
    const auto tree = StorageMapScanner(2).buildTree(root, context(), 4);
    fs::permissions(root / "locked", fs::perms::owner_all);
    ASSERT_TRUE(tree);
    const StorageNode* locked = childNamed(*tree, "locked");
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(locked->children.empty());
    EXPECT_EQ(locked->sizeBytes, allocatedOf(root / "locked"));
}

// The map of a tree holding a folder it may not read says so: the notice counts and names it, and
// that folder and every folder above it are marked as not fully read (their sizes are lower bounds).
TEST_F(StorageMapScannerTest, AFolderThatCannotBeReadIsMarkedAndNoticed) {
    const fs::path root = temp / "root";
    allocateFile(root / "open/inside.bin", 1 << 16);
    allocateFile(root / "locked/secret.bin", 3 << 20);
    for (const auto* folder : {"", "open"}) fs::permissions(root / folder, fs::perms::owner_all | fs::perms::group_read |
                                                                            fs::perms::group_exec | fs::perms::others_read |
                                                                            fs::perms::others_exec);
    fs::permissions(root / "open/inside.bin", fs::perms::owner_read | fs::perms::others_read);
    fs::permissions(root / "locked", fs::perms::none);
    const std::string outcome = testing::runUnprivileged(temp.path(), [&] {
        const auto result = StorageMapScanner(2).scan(context(), root);
        std::ostringstream out;
        for (const auto& issue : result.issues) out << issue.message << "|" << issue.recovery << "\n";
        for (const auto& candidate : result.candidates) {
            const auto read = candidate.metadata.find("fullyRead");
            out << candidate.displayName << "=" << (read == candidate.metadata.end() ? "read" : read->second) << "\n";
        }
        return out.str();
    });
    fs::permissions(root / "locked", fs::perms::owner_all);
    EXPECT_EQ(outcome, "Storage Map could not read 1 folder(s) or file(s), the first being " + (root / "locked").string() +
                           "; sizes there are not counted.|Grant Full Disk Access so that results cover them too.\n"
                           "root=false\nopen=read\ninside.bin=read\nlocked=false\n");

    // Everything readable: no notice and no mark.
    const auto readable = StorageMapScanner(2).scan(context(), root);
    EXPECT_TRUE(readable.issues.empty());
    for (const auto& candidate : readable.candidates) EXPECT_EQ(candidate.metadata.count("fullyRead"), 0U) << candidate.displayName;
    StorageNode node;
    node.fullyRead = false;
    EXPECT_EQ(nlohmann::json(node).at("fullyRead"), false);
    EXPECT_EQ(nlohmann::json(node).get<StorageNode>(), node);
    EXPECT_FALSE(nlohmann::json(StorageNode{}).contains("fullyRead"));
}

TEST(StorageMapPreview, RootFirstThenTheLargestByPathWithBlockedSystemNodes) {
    StorageNode tree = folder("/Users/ana", 900,
                                    {folder("/Users/ana/b", 300, {file("/Users/ana/b/x", 300)}),
                                     folder("/Users/ana/a", 300, {file("/Users/ana/a/y", 100)}),
                                     file("/Users/ana2/elsewhere", 50),
                                     folder("/System/Library", 200)});
    // Hand-built, so the flag is set here as the scanner sets it for system locations.
    tree.children.back().selectable = false;
    const auto nodes = StorageMapScanner::largestPreviewNodes(tree, 4);
    std::vector<std::string> paths;
    for (const auto& node : nodes) paths.push_back(node.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/Users/ana", "/Users/ana/a", "/Users/ana/b", "/Users/ana/b/x"}));
    EXPECT_TRUE(StorageMapScanner::largestPreviewNodes(tree, 0).empty());

    const auto candidates = StorageMapScanner::previewCandidates(tree, "/Users/ana");
    ASSERT_EQ(candidates.size(), 7U);
    std::map<std::string, const ScanCandidate*> byName;
    for (const auto& candidate : candidates) byName[candidate.displayName] = &candidate;
    EXPECT_EQ(candidates[0].path, "~");
    EXPECT_EQ(candidates[0].metadata.at("childCount"), "4");
    EXPECT_EQ(candidates[0].reason,
              "Storage Map preview node. Open the map, inspect children, and confirm a final selection before removal.");
    EXPECT_EQ(byName.at("x")->path, "~/b/x");
    // The plain prefix test lets the sibling "ana2" through; its path stays absolute.
    EXPECT_EQ(byName.at("elsewhere")->path, "/Users/ana2/elsewhere");
    EXPECT_EQ(StorageMapScanner::previewCandidates(tree, "/Users/ana/")[0].path, "~");
    const ScanCandidate& system = *byName.at("Library");
    EXPECT_EQ(system.path, "/System/Library");
    EXPECT_EQ(system.safety, SafetyClassification::blocked);
    EXPECT_EQ(system.behavior, RemovalBehavior::unsupported);
    EXPECT_EQ(system.metadata.at("selectable"), "false");
}

TEST_F(StorageMapScannerTest, BuiltNodesInsideSystemLocationsAreNotSelectable) {
    // Built from the file system, a node's flag comes from its path.
    const auto tree = StorageMapScanner(1).buildTree("/usr/bin", context(), 1);
    ASSERT_TRUE(tree);
    EXPECT_FALSE(tree->selectable);
    for (const auto& child : tree->children) EXPECT_FALSE(child.selectable) << child.path;
}

TEST_F(StorageMapScannerTest, ScopesScanEachRootOnceAndKeepEveryIssue) {
    allocateFile(temp / "one/a.bin", 8192);
    allocateFile(temp / "system/Volumes/Backup/x", 10);
    fs::create_directories(temp / "system/Volumes/.hidden");
    StorageMapScanScope scope;
    scope.internalDrives = {temp / "one"};
    scope.externalDrives = {temp / "one/../one/", "/x-storage-map-missing"};
    scope.userSelectedFolders = {temp / "one/a.bin"};
    EXPECT_EQ(scope.allRoots(),
              (std::vector<fs::path>{temp / "one", "/x-storage-map-missing", temp / "one/a.bin"}));

    const auto result = StorageMapScanner(2).scan(context(), scope);
    ASSERT_EQ(result.issues.size(), 1U);
    EXPECT_EQ(result.issues[0].message, "Storage Map could not read /x-storage-map-missing.");
    std::vector<std::string> paths;
    for (const auto& candidate : result.candidates) paths.push_back(candidate.path.value_or(""));
    EXPECT_EQ(paths, (std::vector<std::string>{"~/one", "~/one/a.bin"}));

    EXPECT_EQ(StorageMapScanScope::externalDriveRoots(context()), (std::vector<fs::path>{temp / "system/Volumes/Backup"}));
    auto bare = context();
    bare.systemRoot = temp / "nowhere";
    EXPECT_TRUE(StorageMapScanScope::externalDriveRoots(bare).empty());
}

// Fifty thousand nested folders: measured in full, each counted once, with no recursion over
// the depth and no path rebuilt per level.
TEST_F(StorageMapScannerTest, AFiftyThousandLevelTreeIsMeasuredInFull) {
    constexpr std::int64_t levels = 50'000;
    const testing::NestedFolders chain("d", levels, "leaf.bin", std::string(4096, 'x'));
    ASSERT_TRUE(chain.made());
    const fs::path& root = chain.base();
    const auto measured = StorageMapScanner(2).measureTree(root, context(), 4);
    ASSERT_TRUE(measured.root);
    EXPECT_EQ(measured.totals.folderCount, levels + 1);
    EXPECT_EQ(measured.totals.fileCount, 1);
    EXPECT_GE(measured.root->sizeBytes, 4096);
    EXPECT_EQ(measured.root->children.size(), 1u);
}

} // namespace
} // namespace corvane
